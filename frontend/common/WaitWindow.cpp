#include "WaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace dorvina {

TWait::TWait(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("لطفاً چند لحظه صبر کنيد..."));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("background: white; border: 2px solid #c0c0c0;"));
    setFixedSize(150, 189);
    setWindowOpacity(201 / 255.0);
    TntImage1 = new QLabel(this);
    TntImage1->setAlignment(Qt::AlignCenter);
    TntImage1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(96, 96));
    TntLabel1 = new QLabel(QStringLiteral("فراخوانی اطلاعات"), this);
    TntLabel1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TntImage1, 1);
    layout->addWidget(TntLabel1);
    installWaitPresenter(this);
}

TWait::~TWait()
{
    if (&waitPresenter() == this)
        installWaitPresenter(nullptr);
}

void TWait::showWait(QObject* control, const QString& message)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowOpacity(200 / 255.0);
    TntLabel1->setText(message);
    show();
    raise();
    // The caller blocks the message loop next: paint now, without running anything else.
    QCoreApplication::sendPostedEvents(this);
    repaint();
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
