/*
 * Draws the wait panel: a BusyIndicator ring whose lead dot advances every 80 ms while it is
 * shown, beside a bold message. TWait installs itself as the wait presenter when built and
 * uninstalls on destruction only if still installed. showWait sizes, centres and repaints the
 * panel synchronously, since callers block the loop next; hideWait hides it and unsets the busy
 * cursor.
 */
#include "WaitWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace dorvina {

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent)
{
    // Fixed at the 40x40 size hint, so the dots sit on a radius of 15 pixels (20 minus 5).
    setFixedSize(sizeHint());
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The phase wraps after 12 ticks, one full turn in about 960 ms.
        m_phase = (m_phase + 1) % kDots;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    const double radius = width() / 2.0 - 5;
    for (int dot = 0; dot < kDots; ++dot) {
        // The bright dot leads; the ones behind it fade, so the ring reads as turning.
        const int behind = (m_phase - dot + kDots) % kDots;
        QColor colour(0x1f, 0x5f, 0xa8);
        colour.setAlphaF(std::max(0.15, 1.0 - behind * 0.12));
        painter.setBrush(colour);
        // Subtracting a quarter turn puts dot 0 at the top; since y grows downwards, the dots run
        // clockwise on screen.
        const double angle = 2 * M_PI * dot / kDots - M_PI / 2;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        painter.drawEllipse(at, 3.2, 3.2);
    }
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    // The timer runs only while shown, so the phase stays put while hidden.
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

TWait::TWait(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("waitPanel"));
    setWindowTitle(QStringLiteral("لطفاً چند لحظه صبر کنيد..."));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_StyledBackground);
    // One panel: a light face, a firm frame and an accent edge on the reading side.
    setStyleSheet(QStringLiteral(
        "#waitPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff,"
        " stop:1 #e9f0f8); border: 1px solid #5b7fae; border-right: 5px solid #1f5fa8; }"
        "#waitPanel QLabel { color: #1b2b40; background: transparent; border: none; }"));
    setWindowOpacity(201 / 255.0);
    TntImage1 = new BusyIndicator(this);
    TntLabel1 = new QLabel(QStringLiteral("فراخوانی اطلاعات"), this);
    TntLabel1->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont font = TntLabel1->font();
    font.setPixelSize(16);
    font.setBold(true);
    TntLabel1->setFont(font);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(22, 14, 18, 14);
    layout->setSpacing(16);
    layout->addWidget(TntImage1, 0, Qt::AlignVCenter);
    layout->addWidget(TntLabel1, 1);
    setFixedSize(300, 76);
    // Each new panel replaces whatever wait presenter was installed before.
    installWaitPresenter(this);
}

TWait::~TWait()
{
    // This leaves the presenter alone when a later panel has already taken its place.
    if (&waitPresenter() == this)
        installWaitPresenter(nullptr);
}

void TWait::showWait(QObject* control, const QString& message)
{
    TntLabel1->setText(message);
    // A long message widens the panel rather than being cut.
    const int wanted = TntLabel1->fontMetrics().horizontalAdvance(message) + 110;
    // A 400-pixel message wants 510; widths are clamped to the range 300 to 640.
    setFixedWidth(std::clamp(wanted, 300, 640));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowOpacity(200 / 255.0);
    show();
    raise();
    // The caller blocks the message loop next: paint now, without running anything else.
    QCoreApplication::sendPostedEvents(this);
    repaint();
    // A null or non-widget control leaves the cursor unchanged.
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setCursor(Qt::WaitCursor);
}

void TWait::hideWait(QObject* control)
{
    hide();
    // The busy cursor goes with the wait window.
    if (auto* widget = qobject_cast<QWidget*>(control))
        widget->unsetCursor();
}

} // namespace dorvina
