#include "FontSettings.h"

#include "Codec1256.h"
#include "Fonts.h"
#include "SoftwareControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace dorvina {

namespace {

// The toolkit's dialog offers more than a name, a style and a size: underline and strike-out
// (which are not stored) and a writing system. The dialog lists the fonts that write Persian
// and hides the rest; its own widgets have no names, so they are found by kind.
void offerNameStyleAndSizeOnly(QFontDialog& dialog)
{
    if (auto* writingSystems = dialog.findChild<QComboBox*>()) {
        // Its entries are the writing systems in their order, "Any" first.
        const int arabic =
            writingSystems->findText(QFontDatabase::writingSystemName(QFontDatabase::Arabic));
        if (arabic == int(QFontDatabase::Arabic)) {
            writingSystems->setCurrentIndex(arabic);
            emit writingSystems->activated(arabic);
        }
        writingSystems->hide();
        for (auto* label : dialog.findChildren<QLabel*>())
            if (label->buddy() == writingSystems)
                label->hide();
    }
    for (auto* box : dialog.findChildren<QGroupBox*>())
        if (box->findChild<QCheckBox*>())
            box->hide();
}

// The sample takes the whole width below the lists, the room of what was hidden, and is tall
// enough for its line; the buttons carry their captions alone, as the program's message boxes
// do (the style's pictures would sit on the Persian captions).
void arrangeSampleAndButtons(QFontDialog& dialog, QLineEdit* sample)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* box = sample ? qobject_cast<QGroupBox*>(sample->parentWidget()) : nullptr;
    if (grid && box && grid->indexOf(box) >= 0) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
        grid->removeWidget(box);
        grid->addWidget(box, row, 0, rows, grid->columnCount());
    }
    if (sample)
        sample->setMinimumHeight(dialog.fontMetrics().height() * 3);
    for (auto* button : dialog.findChildren<QAbstractButton*>())
        button->setIcon(QIcon());
}

} // namespace

std::optional<QFont> DialogFontChooser::chooseFont(const QFont& initial)
{
    QFontDialog dialog(m_parent);
    // A desktop's own dialog would show none of the choices below.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(QStringLiteral("تنظیم قلم متن و چاپ مصوبات"));
    offerNameStyleAndSizeOnly(dialog);
    dialog.setCurrentFont(initial);
    auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    if (sample)
        sample->setText(QStringLiteral("متن نمونهٔ مصوبات ۱۲۳۴"));
    arrangeSampleAndButtons(dialog, sample);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

TDisplayFontChoice::TDisplayFontChoice(FontChooser& chooser) : m_chooser(&chooser)
{
    // Tahoma where it is installed; elsewhere the Persian font that pages naming Tahoma show.
    const QString family = persianFamilyFor(QStringLiteral("Tahoma"));
    m_font = QFont(family.isEmpty() ? QStringLiteral("Tahoma") : family);
    m_font.setPixelSize(11);
    m_font.setBold(false);
    m_font.setItalic(false);
}

int TDisplayFontChoice::wholePoints(const QFont& font)
{
    if (font.pointSizeF() > 0)
        return int(std::lround(font.pointSizeF()));
    return int(std::lround(font.pixelSize() * 72.0 / 96.0));
}

bool TDisplayFontChoice::ChooseDisplayFont()
{
    const std::optional<QFont> chosen = m_chooser->chooseFont(m_font);
    if (!chosen)
        return false;
    m_font = *chosen;
    const QByteArray bold = chosen->bold() ? "true" : "false";
    const QByteArray italic = chosen->italic() ? "true" : "false";
    SoftwareControls().UpdateRows(
        "fontsettings",
        "Fontname=" + quoted(cp1256::fromUnicode(chosen->family()))
            + ",FontSize=" + QByteArray::number(wholePoints(*chosen)) + ", IsBold=" + bold
            + ",IsItalic=" + italic,
        "Id=1");
    return true;
}

} // namespace dorvina
