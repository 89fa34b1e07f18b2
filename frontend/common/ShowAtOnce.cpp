#include "ShowAtOnce.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace dorvina {

namespace {

// How long the window may take to come on the screen before the start goes on without it.
constexpr int kExposeWaitMs = 300;

} // namespace

void showAndPaintNow(QWidget* window)
{
    window->show();
    QElapsedTimer waited;
    waited.start();
    QWindow* native = window->windowHandle();
    while (native && !native->isExposed() && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (native && native->isExposed())
        window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace dorvina
