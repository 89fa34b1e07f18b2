#pragma once

class QWidget;

namespace dorvina {

// Shows `window` and has it drawn on the screen before returning, for a start that goes on
// working on this thread: only what the window system and the embedded browser post runs
// meanwhile (no input), for at most a moment when the window system is slow to show it.
void showAndPaintNow(QWidget* window);

} // namespace dorvina
