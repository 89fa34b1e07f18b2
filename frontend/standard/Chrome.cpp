/*
 * Draws the frameless window of the standard edition. TMCIForm is the fixed-size top-level window,
 * TFrame4 is its 960x720 chrome made of SVG pictures, and TTntImage paints one art file and
 * reports enter, leave and click. Most buttons come in pairs: a plain picture whose entering shows
 * its "Glowed" twin, and the twin that takes the click and runs an entry of the shared
 * chromeActions table when that entry is set. The top row's twins hide on leave, and an 80 ms
 * watch hides any lit twin no longer under the pointer; the column's twins stay lit. The frame
 * also drags the window by its background, minimises every TMCIForm and refreshes the version
 * label one second after creation.
 */
#include "Chrome.h"

#include "Codec1256.h"
#include "FadeInFrame.h"
#include "MessageBoxes.h"
#include "SoftwareControls.h"
#include "Version.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QWindow>

namespace dorvina {

namespace {

// How long a window manager has to take a minimised window off the screen.
constexpr int kMinimiseSettleMs = 600;

// Maps an art name to a resource path, for example "Back" to ":/chrome/Back.svg".
QString artFile(const QString& art)
{
    return QStringLiteral(":/chrome/%1.svg").arg(art);
}

} // namespace

// ---- Pictures ---------------------------------------------------------------------------------

TTntImage::TTntImage(const QString& name, const QRect& place, const QString& art, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    setGeometry(place);
    setAttribute(Qt::WA_TranslucentBackground);
    setArt(art);
}

void TTntImage::setArt(const QString& art)
{
    // The old renderer is freed first; an empty name leaves none, so the picture paints nothing
    // and hasPicture is false.
    delete m_renderer;
    m_renderer = art.isEmpty() ? nullptr : new QSvgRenderer(artFile(art), this);
    update();
}

bool TTntImage::hasPicture() const
{
    // A missing or unreadable file yields a renderer that is not valid, which counts as no
    // picture.
    return m_renderer && m_renderer->isValid();
}

void TTntImage::paintEvent(QPaintEvent*)
{
    if (!hasPicture())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The art is stretched over the widget's whole rectangle.
    m_renderer->render(&painter, QRectF(rect()));
}

void TTntImage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit entered();
}

void TTntImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit left();
}

void TTntImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only when the left button is released inside the picture, so sliding off
    // before release cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

ChromeActions& chromeActions()
{
    // A function-local static: one table for the whole program, created on first use and filled in
    // by whoever sets its entries.
    static ChromeActions actions;
    return actions;
}

// ---- The chrome -------------------------------------------------------------------------------

TTntImage* TFrame4::add(const QString& name, const QRect& place, const QString& art)
{
    auto* picture = new TTntImage(name, place, art, this);
    // Every picture made through add gets the hand cursor; the background is made directly and
    // keeps the default.
    picture->setCursor(Qt::PointingHandCursor);
    return picture;
}

TFrame4::TFrame4(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrame41"));
    setFixedSize(960, 720);
    setLayoutDirection(Qt::RightToLeft);

    // Creation order is stacking order: later pictures lie above earlier ones.
    auto* background = new TTntImage(QStringLiteral("TntImage1"), QRect(0, 0, 960, 720),
                                     QStringLiteral("background"), this);
    // The background lets the frame take the press that starts dragging the window.
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Pictures added with no art paint nothing: they are hover areas that light the twin with
    // "Glowed" added to their name.
    add(QStringLiteral("GhanooneAsasi"), QRect(798, 385, 141, 19), {});
    add(QStringLiteral("Cheshmandaz"), QRect(793, 245, 146, 19), {});
    add(QStringLiteral("Siasat"), QRect(815, 270, 123, 18), {});
    add(QStringLiteral("SiasatGlowed"), QRect(784, 268, 158, 22), QStringLiteral("SiasatGlowed"));
    add(QStringLiteral("CheshmandazGlowed"), QRect(784, 244, 158, 22),
        QStringLiteral("CheshmandazGlowed"));
    add(QStringLiteral("GhanooneAsasiGlowed"), QRect(784, 383, 158, 22),
        QStringLiteral("GhanooneAsasiGlowed"));
    add(QStringLiteral("ExitApp"), QRect(24, 52, 73, 69), {});
    add(QStringLiteral("ExitAppGlowed"), QRect(20, 52, 87, 72), QStringLiteral("ExitAppGlowed"));
    add(QStringLiteral("Help"), QRect(536, 56, 64, 64), {});
    add(QStringLiteral("Settings"), QRect(615, 52, 69, 72), QStringLiteral("Settings"));
    add(QStringLiteral("RS"), QRect(809, 293, 130, 18), {});
    add(QStringLiteral("RSGlowed"), QRect(784, 291, 158, 22), QStringLiteral("RSGlowed"));
    add(QStringLiteral("ADM"), QRect(815, 361, 121, 20), {});
    add(QStringLiteral("ADMGlowed"), QRect(784, 360, 158, 21), QStringLiteral("ADMGlowed"));
    add(QStringLiteral("Sabad"), QRect(811, 339, 130, 18), {});
    add(QStringLiteral("SabadGlowed"), QRect(784, 338, 158, 21), QStringLiteral("SabadGlowed"));
    // AboutTarvand carries the glowed art itself and shares its twin's rectangle.
    add(QStringLiteral("AboutTarvand"), QRect(784, 196, 158, 23),
        QStringLiteral("AboutTarvandGlowed"));
    add(QStringLiteral("AboutTarvandGlowed"), QRect(784, 196, 158, 23),
        QStringLiteral("AboutTarvandGlowed"));

    TntSpeedButton1 = new QToolButton(this);
    TntSpeedButton1->setObjectName(QStringLiteral("TntSpeedButton1"));
    TntSpeedButton1->setGeometry(938, 3, 17, 17);
    TntSpeedButton1->setAutoRaise(true);
    // The button is its glyph only: the style's hover panel would cover it with a pale box.
    // Under the pointer the glyph's own lit drawing shows instead.
    TntSpeedButton1->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    QIcon minimise;
    // The Normal image is the resting glyph; the Active one is drawn while the pointer is over the
    // raised button.
    minimise.addFile(artFile(QStringLiteral("minimise")), QSize(17, 17), QIcon::Normal);
    minimise.addFile(artFile(QStringLiteral("minimiseGlowed")), QSize(17, 17), QIcon::Active);
    TntSpeedButton1->setIcon(minimise);
    TntSpeedButton1->setIconSize(QSize(17, 17));
    TntSpeedButton1->setCursor(Qt::PointingHandCursor);
    TntSpeedButton1->setToolTip(QStringLiteral("کوچک کردن"));
    connect(TntSpeedButton1, &QToolButton::clicked, this, [] {
        // The whole program goes down to the task bar: every window of it that is shown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMCIForm*>(w) && w->isVisible())
                w->showMinimized();
        // A desktop without a window manager leaves the windows on the screen, where they
        // would stay counted as minimised and their pages undrawn: they come back to normal.
        QTimer::singleShot(kMinimiseSettleMs, qApp, [] {
            // Only the minimised flag is cleared, so any other window-state flags stay set.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TMCIForm*>(w) && w->isMinimized() && w->windowHandle()
                    && w->windowHandle()->isExposed())
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        });
    });

    TTntImage* back = add(QStringLiteral("Back"), QRect(108, 52, 88, 72), QStringLiteral("Back"));
    // Back keeps the arrow cursor; the pointing hand is on its BackGlowed twin.
    back->setCursor(Qt::ArrowCursor);
    add(QStringLiteral("BackGlowed"), QRect(108, 52, 88, 72), QStringLiteral("BackGlowed"));
    add(QStringLiteral("Tarvand"), QRect(446, 55, 67, 66), {});
    add(QStringLiteral("SettingsGlowed"), QRect(615, 52, 69, 72),
        QStringLiteral("SettingsGlowed"));
    add(QStringLiteral("HelpGlowed"), QRect(536, 52, 66, 72), QStringLiteral("HelpGlowed"));
    add(QStringLiteral("TarvandGlowed"), QRect(439, 52, 83, 72), QStringLiteral("TarvandGlowed"));
    add(QStringLiteral("Reports"), QRect(811, 315, 130, 18), {});
    add(QStringLiteral("ReportsGlowed"), QRect(784, 314, 158, 22),
        QStringLiteral("ReportsGlowed"));

    TntLabel4 = new QLabel(QStringLiteral("نسخه ") + QLatin1String(kVersion), this);
    TntLabel4->setObjectName(QStringLiteral("TntLabel4"));
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(11);
    TntLabel4->setFont(labelFont);
    TntLabel4->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    TntLabel4->move(815, 692);
    TntLabel4->resize(135, 16);

    add(QStringLiteral("GhAI"), QRect(784, 221, 158, 21), QStringLiteral("GhAIGlowed"));
    add(QStringLiteral("GhAIGlowed"), QRect(784, 221, 158, 21), QStringLiteral("GhAIGlowed"));

    // The fade control sits at 8,8 inside the chrome; StartFadeIn starts its timer.
    TFadeInControl1 = new TFadeInControl(this);
    TFadeInControl1->move(8, 8);

    // Hints; the hidden top-row twins; every plain picture hands its entering to the exchange.
    picture(QStringLiteral("ExitAppGlowed"))->setToolTip(QStringLiteral("خروج از نرم افزار"));
    picture(QStringLiteral("SettingsGlowed"))->setToolTip(QStringLiteral("انتخاب قلم"));
    picture(QStringLiteral("HelpGlowed"))->setToolTip(QStringLiteral("راهنما"));
    picture(QStringLiteral("TarvandGlowed"))->setToolTip(QStringLiteral("سايت قوانین"));
    for (const char* hidden :
         {"ExitAppGlowed", "Settings", "BackGlowed", "SettingsGlowed", "HelpGlowed", "TarvandGlowed"})
        picture(QLatin1String(hidden))->hide();
    // Only the top row's twins hand their leaving on: the column keeps its lit pictures.
    for (TTntImage* p : findChildren<TTntImage*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (p->objectName() == QLatin1String("TntImage1"))
            continue;
        // Top-row twins hide on leave; other pictures without "Glow" in their name light their
        // twin on enter; the column's glowed pictures connect to neither.
        if (hoverTwins().contains(p->objectName()))
            connect(p, &TTntImage::left, this, [this, p] { SiasatGlowedMouseLeave(p); });
        else if (!p->objectName().contains(QLatin1String("Glow")))
            connect(p, &TTntImage::entered, this, [this, p] { SiasatMouseEnter(p); });
    }
    // Polls the pointer every 80 ms while a top-row twin is lit.
    m_glowWatch.setInterval(80);
    connect(&m_glowWatch, &QTimer::timeout, this, &TFrame4::releaseStaleGlows);

    // Binds a click to a pointer to a member of ChromeActions, read at click time, so entries set
    // after construction still apply; an empty entry does nothing.
    const auto bind = [this](const char* name, std::function<void()> ChromeActions::*action) {
        connect(picture(QLatin1String(name)), &TTntImage::clicked, this, [action] {
            guarded([action] {
                if (const auto& run = chromeActions().*action)
                    run();
            });
        });
    };
    bind("ExitAppGlowed", &ChromeActions::exitApp);
    bind("TarvandGlowed", &ChromeActions::lawSite);
    bind("HelpGlowed", &ChromeActions::help);
    bind("AboutTarvandGlowed", &ChromeActions::aboutMaker);
    bind("GhAIGlowed", &ChromeActions::constitution);
    bind("CheshmandazGlowed", &ChromeActions::vision);
    bind("SiasatGlowed", &ChromeActions::policies);
    // The plain Siasat area runs the same action as its twin.
    bind("Siasat", &ChromeActions::policies);
    bind("RSGlowed", &ChromeActions::search);
    bind("ReportsGlowed", &ChromeActions::reports);
    bind("SabadGlowed", &ChromeActions::basket);
    bind("ADMGlowed", &ChromeActions::internalRegulations);
    bind("GhanooneAsasiGlowed", &ChromeActions::otherConstitutions);
    connect(picture(QStringLiteral("BackGlowed")), &TTntImage::clicked, this, [this] {
        // Back hides the top-level window only when the frame sits inside another window.
        if (QWidget* w = window(); w && w != this)
            w->hide();
    });
    connect(picture(QStringLiteral("SettingsGlowed")), &TTntImage::clicked, this, [this] {
        // No effect until enableSettings supplies a handler.
        if (settingsClick)
            guarded([this] { settingsClick(); });
    });

    // One second after creation, Timer1Timer replaces the compiled version in the label.
    Timer1.setInterval(1000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    Timer1.start();
}

TTntImage* TFrame4::picture(const QString& name) const
{
    // Looks only among direct children, where every picture of the chrome lives.
    return findChild<TTntImage*>(name, Qt::FindDirectChildrenOnly);
}

void TFrame4::SiasatMouseEnter(QObject* sender)
{
    auto* p = qobject_cast<TTntImage*>(sender);
    // Glowed pictures are ignored; the twin is found by appending "Glowed", so "Help" lights
    // "HelpGlowed".
    if (!p || p->objectName().contains(QLatin1String("Glow")))
        return;
    TTntImage* twin = picture(p->objectName() + QLatin1String("Glowed"));
    if (!twin)
        return;
    // One button is lit at a time: the one under the pointer.
    for (const QString& name : hoverTwins())
        if (TTntImage* other = picture(name); other && other != twin)
            other->hide();
    twin->show();
    // The watch runs only for top-row twins, since only they must go out when the pointer leaves.
    if (hoverTwins().contains(twin->objectName()))
        m_glowWatch.start();
}

void TFrame4::SiasatGlowedMouseLeave(QObject* sender)
{
    auto* p = qobject_cast<TTntImage*>(sender);
    if (!p || !hoverTwins().contains(p->objectName()))
        return;
    if (TTntImage* self = picture(p->objectName()))
        self->hide();
}

const QStringList& TFrame4::hoverTwins()
{
    static const QStringList names{QStringLiteral("ExitAppGlowed"), QStringLiteral("BackGlowed"),
                                   QStringLiteral("TarvandGlowed"), QStringLiteral("HelpGlowed"),
                                   QStringLiteral("SettingsGlowed")};
    return names;
}

void TFrame4::releaseStaleGlows()
{
    const QWidget* top = window();
    // With the window hidden or minimised nothing counts as under the pointer, so every lit twin
    // is hidden.
    const bool shown = top->isVisible() && !top->isMinimized();
    const QWidget* underPointer = shown ? QApplication::widgetAt(QCursor::pos()) : nullptr;
    bool lit = false;
    for (const QString& name : hoverTwins()) {
        TTntImage* twin = picture(name);
        if (!twin || twin->isHidden())
            continue;
        if (underPointer == twin)
            lit = true;
        else
            twin->hide();
    }
    // The watch stops once no twin is lit, and restarts with the next entering.
    if (!lit)
        m_glowWatch.stop();
}

void TFrame4::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding the frame puts out every top-row twin, so none is still lit when it shows again.
    for (const QString& name : hoverTwins())
        if (TTntImage* twin = picture(name))
            twin->hide();
    m_glowWatch.stop();
}

void TFrame4::enableSettings(std::function<void()> handler)
{
    settingsClick = std::move(handler);
    // Shows the Settings picture hidden in the constructor; entering it lights SettingsGlowed,
    // whose click runs the handler.
    picture(QStringLiteral("Settings"))->show();
}

void TFrame4::Timer1Timer()
{
    Timer1.stop();
    // The same Config read as the main window's version, decoded through cp1256::toUnicode.
    TntLabel4->setText(QStringLiteral("نسخه ")
                       + cp1256::toUnicode(SoftwareControls().ReadValue("Config", "AppVersion",
                                                                        "Id>0")));
}

void TFrame4::mousePressEvent(QMouseEvent* event)
{
    // A window without a title bar moves by its background.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Keeps the pointer's offset from the window's top-left corner, so the window moves
        // without jumping under the pointer.
        m_dragFrom = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void TFrame4::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging ends on any move without the left button, or when the frame is itself the top-level
    // window.
    if (m_dragging && (event->buttons() & Qt::LeftButton) && window() != this)
        window()->move(event->globalPosition().toPoint() - m_dragFrom);
    else
        m_dragging = false;
    QWidget::mouseMoveEvent(event);
}

// ---- The window -------------------------------------------------------------------------------

TMCIForm::TMCIForm(const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(caption);
    setLayoutDirection(Qt::RightToLeft);
    // The client size plus one border on each side.
    setFixedSize(kClient.width() + 2 * kBorder, kClient.height() + 2 * kBorder);
    TFrame41 = new TFrame4(this);
    TFrame41->move(kBorder, kBorder);
    centreOnScreen(this);
}

void TMCIForm::setContent(QWidget* content, const QPoint& place)
{
    m_content = content;
    content->setParent(this);
    // place is given relative to the client area, inside the border.
    content->move(place + QPoint(kBorder, kBorder));
    // Raised above the chrome, which was created earlier and so lies below.
    content->raise();
}

void TMCIForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The fade starts again on every show.
    StartFadeIn(this);
}

void TMCIForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window keeps its opacity: only leaving the screen resets it.
    if (!isMinimized())
        ResetFade(this);
}

void TMCIForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // FormActivate, when set, runs each time this window becomes the active one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FormActivate)
        guarded([this] { FormActivate(); });
}

void TMCIForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole window, so the border around the chrome shows this colour.
    painter.fillRect(rect(), QColor(0x12, 0x35, 0x5B));
}

void StartFadeIn(QWidget* window)
{
    // Finds the chrome by the object name its constructor sets; a window without one is left as it
    // is.
    if (auto* chrome = window->findChild<TFrame4*>(QStringLiteral("TFrame41")))
        chrome->TFadeInControl1->Timer1.start();
}

void ResetFade(QWidget* window)
{
    // Sets the window's alpha to zero, ready for the next fade-in.
    TFadeInControl::setAlphaValue(window, 0);
}

} // namespace dorvina
