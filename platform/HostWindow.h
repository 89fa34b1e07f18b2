#pragma once

class QWidget;
class QMdiSubWindow;
class QMdiArea;
class QObject;

namespace dorvina {

// The form that holds a frame: the multiple-document child window it sits in, if any.
// A frame's host is a multiple-document child when the window that holds it is one.
QMdiSubWindow* hostMdiChild(const QWidget* frame);
inline bool hostIsMdiChild(const QWidget* frame)
{
    return hostMdiChild(frame) != nullptr;
}

// The work area that holds the frame's child window, or null.
QMdiArea* hostMdiArea(const QWidget* frame);

} // namespace dorvina

namespace dorvina {

// Makes `owner` own the child window: when the owner goes, the window is closed and freed
// with it (a list and the rule windows it opened; a search panel and its result windows).
void ownChildWindow(QObject* owner, QWidget* childWindow);

} // namespace dorvina
