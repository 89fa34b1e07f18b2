/*
 * Builds a one-line find bar: a caption, a term field, a large find button, and a small next
 * button stacked over a small previous button, plus three push buttons that are never shown. The
 * find and next buttons both lead to TntButton1Click and the previous button leads to
 * TntButton3Click. Each handler asks findcalls for an address built from the typed term and passes
 * it to TargetBrowser's Navigate. Enter in the term field is caught by the event filter and
 * becomes a click on the hidden TntButton1, so it takes the same path. While the host has not set
 * TargetBrowser, or that browser has been destroyed, the buttons do nothing.
 */
#include "SearchInsideRule.h"

#include "EmbeddedBrowser.h"
#include "FindCalls.h"
#include "MessageBoxes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorvina {
namespace {

const QString captionText = QStringLiteral("جستجوی");
const QString findHint = QStringLiteral("جستجو");
const QString nextHint = QStringLiteral("بعدی");
const QString previousHint = QStringLiteral("قبلی");

// The bar's height is fixed at 45 and its width only has a minimum of 218, so the layout's final
// stretch takes any extra width.
constexpr int barWidth = 218;
constexpr int barHeight = 45;
constexpr int termWidth = 111;

// The button is 4 px larger than its icon on each side: 32 gives a 36×36 find button and 16 gives
// 20×20 step buttons. Two step buttons with 1 px spacing fill 20+1+20 = 41 px, which is the 45 px
// bar less its 2 px top and bottom margins.
QToolButton* pictureButton(QWidget* parent, const char* name, const QIcon& icon, int side,
                           const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setIconSize(QSize(side, side));
    button->setFixedSize(side + 4, side + 4);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(hint);
    return button;
}

QPushButton* hiddenButton(QWidget* parent, const char* name, const QString& caption, bool enabled)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setEnabled(enabled);
    button->hide();
    return button;
}

} // namespace

TSearchInsideRuleForDownsideOfPage::TSearchInsideRuleForDownsideOfPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TSearchInsideRuleForDownsideOfPage"));
    // Right to left, so the layout fills from the right edge: the caption sits rightmost, then the
    // term field, then the buttons.
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(barHeight);
    setMinimumWidth(barWidth);
    resize(barWidth, barHeight);

    TntLabel1 = new QLabel(captionText, this);
    TntLabel1->setObjectName(QStringLiteral("TntLabel1"));

    SearchTerm = new QLineEdit(this);
    SearchTerm->setObjectName(QStringLiteral("SearchTerm"));
    SearchTerm->setFixedWidth(termWidth);
    // The bar watches the field's key presses in eventFilter before the line edit handles them.
    SearchTerm->installEventFilter(this);

    TntImage2 =
        pictureButton(this, "TntImage2",
                      QIcon::fromTheme(QStringLiteral("edit-find"),
                                       style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                      32, findHint);
    TntImage4 = pictureButton(
        this, "TntImage4",
        QIcon::fromTheme(QStringLiteral("go-down"), style()->standardIcon(QStyle::SP_ArrowDown)),
        16, nextHint);
    TntImage3 = pictureButton(
        this, "TntImage3",
        QIcon::fromTheme(QStringLiteral("go-up"), style()->standardIcon(QStyle::SP_ArrowUp)), 16,
        previousHint);

    // Never shown: the first one receives the Enter key; the other two are never usable.
    TntButton1 = hiddenButton(this, "TntButton1", findHint, true);
    TntButton3 = hiddenButton(this, "TntButton3", previousHint, false);
    TntButton4 = hiddenButton(this, "TntButton4", nextHint, false);

    auto* steps = new QVBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(1);
    steps->addWidget(TntImage4);
    steps->addWidget(TntImage3);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(TntLabel1);
    layout->addWidget(SearchTerm);
    layout->addWidget(TntImage2);
    layout->addLayout(steps);
    layout->addStretch(1);

    // Enter, the find button and the next button all end in the same handler, so all three search
    // forward.
    connect(TntButton1, &QPushButton::clicked, this, [this] { TntButton1Click(); });
    connect(TntImage2, &QToolButton::clicked, this, [this] { TntButton1Click(); });
    connect(TntImage4, &QToolButton::clicked, this, [this] { TntButton1Click(); });
    connect(TntButton4, &QPushButton::clicked, this, [this] { TntButton1Click(); });
    connect(TntButton3, &QPushButton::clicked, this, [this] { TntButton3Click(); });
    connect(TntImage3, &QToolButton::clicked, this, [this] { TntButton3Click(); });
}

void TSearchInsideRuleForDownsideOfPage::TntButton1Click()
{
    guarded([&] {
        // An empty address or a missing browser leaves the page as it is. TargetBrowser is a
        // QPointer, so it reads as null once the browser is destroyed.
        const QString address = findcalls::findNextAddress(SearchTerm->text());
        if (address.isEmpty() || !TargetBrowser)
            return;
        TargetBrowser->Navigate(address);
    });
}

void TSearchInsideRuleForDownsideOfPage::TntButton3Click()
{
    guarded([&] {
        if (TargetBrowser)
            TargetBrowser->Navigate(findcalls::findPreviousAddress(SearchTerm->text()));
    });
}

// Only 13, the carriage return, acts; any other character is ignored. click() still emits clicked
// on the hidden button because that button is enabled.
void TSearchInsideRuleForDownsideOfPage::SearchTermKeyPress(int character)
{
    if (character == 13)
        TntButton1->click();
}

bool TSearchInsideRuleForDownsideOfPage::eventFilter(QObject* watched, QEvent* event)
{
    // Both the main Return key and the keypad Enter count. Returning true consumes the key, so the
    // line edit never receives it; every other key goes on to the base filter.
    if (watched == SearchTerm && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SearchTermKeyPress(13);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dorvina
