#pragma once

class QWidget;
class QMdiSubWindow;
class QMdiArea;

namespace dorvina {

// The form that holds a frame: the multiple-document child window it sits in, if any.
// A frame's host is a multiple-document child when the window that holds it is one.
QMdiSubWindow* hostMdiChild(const QWidget* frame);
inline bool hostIsMdiChild(const QWidget* frame) { return hostMdiChild(frame) != nullptr; }

// The work area that holds the frame's child window, or null.
QMdiArea* hostMdiArea(const QWidget* frame);

} // namespace dorvina
