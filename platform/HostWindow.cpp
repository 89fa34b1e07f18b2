/*
 * Finds the multiple-document child window and area that hold a frame by walking up its parents.
 * It also ties a child window's lifetime to an owner.
 */
#include "HostWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace dorvina {

QMdiSubWindow* hostMdiChild(const QWidget* frame)
{
    // The walk starts above the frame and stops at the first top-level window.
    for (QWidget* w = frame ? frame->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            return child;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

QMdiArea* hostMdiArea(const QWidget* frame)
{
    QMdiSubWindow* child = hostMdiChild(frame);
    return child ? child->mdiArea() : nullptr;
}

} // namespace dorvina

#include <QPointer>

namespace dorvina {

void ownChildWindow(QObject* owner, QWidget* childWindow)
{
    QPointer<QWidget> child(childWindow);
    // The QPointer skips deleting a window that is already gone.
    QObject::connect(owner, &QObject::destroyed, childWindow, [child] {
        if (child)
            child->deleteLater();
    });
}

} // namespace dorvina
