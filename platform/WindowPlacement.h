#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace dorvina {

// Where windows go. The sizes and places the screens ask for were chosen for one display; on
// a smaller display or work area a window keeps them where they fit and is otherwise moved in
// and shrunk, so that no part of a window the program opens is out of reach.

// `wanted` moved inside `bounds` and, where it is larger, shrunk to it.
QRect fitInside(const QRect& wanted, const QRect& bounds);

// The visible part of a work area, in its children's coordinates.
QRect workAreaRect(const QMdiArea* area);

// Shows a child of a work area: `size` (or the least that shows all of its frame), at
// `topLeft` when given, otherwise where the work area
// places new children; then moved and shrunk into the visible work area. A child whose
// window was never shown before opens in the normal state even beside a maximised sibling.
void showChildInside(QMdiSubWindow* child, QSize size, std::optional<QPoint> topLeft = {});

// Moves and shrinks `child` into the visible work area (a maximised or minimised child is
// left as it is).
void keepChildInside(QMdiSubWindow* child);

// Brings an existing child to the front: a minimised one is restored, a maximised one stays
// maximised, a normal one keeps its geometry.
void bringChildForward(QMdiSubWindow* child);

// Cascade in which every child stays whole inside the visible work area: each child keeps its
// size where that fits; the steps start again at the corner when the next would run out.
// Right to left, the cascade runs from the top right corner.
void cascadeChildren(QMdiArea* area);

// Minimised children in rows along the bottom of the work area, from the right in a
// right-to-left area, wrapping upwards when a row is full.
void arrangeMinimizedChildren(QMdiArea* area);

// A top-level window: shrunk (frame included) to the available area of its screen where it is
// larger, and centred on it.
void centreOnScreen(QWidget* window);

} // namespace dorvina
