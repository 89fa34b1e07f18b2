#include "FontSettings.h"

#include "Codec1256.h"
#include "SoftwareControls.h"

#include <QFontDialog>

#include <cmath>

namespace dorvina {

std::optional<QFont> DialogFontChooser::chooseFont(const QFont& initial)
{
    QFontDialog dialog(initial, m_parent);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(QStringLiteral("تنظیم قلم متن و چاپ مصوبات"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

TDisplayFontChoice::TDisplayFontChoice(FontChooser& chooser) : m_chooser(&chooser)
{
    m_font = QFont(QStringLiteral("Tahoma"));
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
