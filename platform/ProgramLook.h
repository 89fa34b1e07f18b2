#pragma once

#include <QIcon>

class QApplication;

namespace dorvina {

// The program's own icon (drawn in SVG), for every window, the about box and the desktop
// entry.
QIcon programIcon();

// A picture for a command: the desktop's icon theme's `themeName` where the theme has one,
// otherwise the program's own drawing `ownName` (a file of the program's art, without
// ".svg").
QIcon commandIcon(const QString& themeName, const QString& ownName);

// What every edition sets up on its application before the first window: the program's icon
// on every window, and the Persian translations of the toolkit's own dialogs and buttons
// (message boxes, print preview, file and font dialogs) when the system has them.
void installProgramLook(QApplication& app);

} // namespace dorvina
