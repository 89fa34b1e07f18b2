#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace dorvina {

// Programs started from the desktop menu (or the launchers on the path) give the switch
// kUserDataSwitch: they then work in the user's own data folder, $XDG_DATA_HOME/dorvina
// (~/.local/share/dorvina), which is made private (mode 0700) when it is made. A folder
// without a rules database first gets the demonstration database, built under the wait
// window, which stays up until the program's main window is drawn. Without the switch a
// program works in its working folder, as always.
inline constexpr char kUserDataSwitch[] = "--user-data";

// The user's data folder.
QString userDataFolder();

// How the database is built, for tests: the default writes the 5,000-rule demonstration
// corpus to the given file name (whole or not at all).
using DatabaseBuilder = std::function<void(const QString& fileName)>;

// Makes `folder` the working folder, creating it and its database as described above; two
// programs starting at once build the database once, and the second opens it when it is
// whole. Returns the message to show and exit with (Persian), or an empty text when the
// program may go on.
QString enterDataFolder(const QString& folder, const DatabaseBuilder& build = {});

// For the editions' main(): when `arguments` hold the switch, enters the user's data folder;
// on failure shows the message and returns false (the program then exits). After a build of
// the database the wait window stays up, until endStartupWait.
bool enterUserDataFolderIfAsked(const QStringList& arguments);

// Takes down the start's wait window, if one is still up: the editions call it once their main
// window has been drawn (and when the start fails).
void endStartupWait();

} // namespace dorvina
