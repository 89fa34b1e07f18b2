#include "WindowPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace dorvina {

QRect fitInside(const QRect& wanted, const QRect& bounds)
{
    const int w = std::min(wanted.width(), bounds.width());
    const int h = std::min(wanted.height(), bounds.height());
    const int x = std::clamp(wanted.x(), bounds.left(), bounds.left() + bounds.width() - w);
    const int y = std::clamp(wanted.y(), bounds.top(), bounds.top() + bounds.height() - h);
    return QRect(x, y, w, h);
}

QRect workAreaRect(const QMdiArea* area)
{
    return area->viewport()->rect();
}

void keepChildInside(QMdiSubWindow* child)
{
    QMdiArea* area = child->mdiArea();
    // Before the work area is laid out its size means nothing.
    if (!area || !area->isVisible() || child->isMaximized() || child->isMinimized())
        return;
    const QRect bounds = workAreaRect(area);
    if (bounds.width() < 50 || bounds.height() < 50)
        return;
    const QRect fitted = fitInside(child->geometry(), bounds);
    if (fitted != child->geometry())
        child->setGeometry(fitted);
}

void showChildInside(QMdiSubWindow* child, QSize size, std::optional<QPoint> topLeft)
{
    if (QMdiArea* area = child->mdiArea())
        // A new child opens in its own size and state: activating it beside a maximised
        // sibling must not maximise it and hide its title bar.
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    // The size asked for is the window's; a frame that cannot be smaller than that gets room
    // for its title bar and borders as well, or its bottom would be cut.
    child->resize(size.expandedTo(child->minimumSizeHint()));
    if (topLeft)
        child->move(*topLeft);
    child->showNormal();
    keepChildInside(child);
}

void bringChildForward(QMdiSubWindow* child)
{
    if (child->isMinimized())
        child->showNormal();
    else
        child->show();
    if (QMdiArea* area = child->mdiArea())
        area->setActiveSubWindow(child);
    child->raise();
    keepChildInside(child);
}

void cascadeChildren(QMdiArea* area)
{
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* c : area->subWindowList(QMdiArea::StackingOrder))
        if (c->isVisible() && !c->isMinimized())
            children << c;
    if (children.isEmpty())
        return;
    // The active child takes the last step, so it ends in front and stays the one typed into.
    QMdiSubWindow* active = area->activeSubWindow();
    if (children.removeOne(active))
        children << active;
    const QRect bounds = workAreaRect(area);
    const int step =
        std::max(16, area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, area) + 4);
    const bool rtl = area->layoutDirection() == Qt::RightToLeft;
    // The whole staircase fits when each child leaves room for the steps after it; a child is
    // not made smaller than a usable window for that: the steps start again instead.
    const int steps = int(children.size()) - 1;
    const QSize room(std::max(bounds.width() - steps * step, std::min(bounds.width(), 320)),
                     std::max(bounds.height() - steps * step, std::min(bounds.height(), 240)));
    int k = 0;
    for (QMdiSubWindow* child : children) {
        if (child->isMaximized())
            child->showNormal();
        const QSize size = child->size().boundedTo(room);
        auto place = [&](int n) {
            const int x = rtl ? bounds.right() + 1 - size.width() - n * step : n * step;
            return QRect(QPoint(x, bounds.top() + n * step), size);
        };
        QRect rect = place(k);
        if (!bounds.contains(rect)) {
            k = 0;
            rect = place(0);
        }
        child->setGeometry(fitInside(rect, bounds));
        child->raise();
        ++k;
    }
    if (active && children.contains(active))
        area->setActiveSubWindow(active);
}

void arrangeMinimizedChildren(QMdiArea* area)
{
    const QRect bounds = workAreaRect(area);
    const bool rtl = area->layoutDirection() == Qt::RightToLeft;
    int used = 0;
    int bottom = bounds.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* c : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!c->isMinimized())
            continue;
        const QSize size = c->size().boundedTo(bounds.size());
        if (used > 0 && used + size.width() > bounds.width()) {
            bottom -= rowHeight;
            used = 0;
            rowHeight = 0;
        }
        const int x = rtl ? bounds.right() + 1 - used - size.width() : bounds.left() + used;
        c->move(x, std::max(bounds.top(), bottom - size.height()));
        used += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame is known once the window is shown; before that a usual title bar is assumed.
    QMargins frame(0, 0, 0, 0);
    if (window->isVisible()) {
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    } else if (!(window->windowFlags() & Qt::FramelessWindowHint)) {
        frame = QMargins(2, 30, 2, 2);
    }
    const QSize inside = available.size().shrunkBy(frame);
    const QSize size = window->size().boundedTo(inside);
    if (size != window->size())
        window->resize(size);
    const QSize outer = size.grownBy(frame);
    window->move(available.x() + (available.width() - outer.width()) / 2,
                 available.y() + (available.height() - outer.height()) / 2);
}

} // namespace dorvina
