#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace dorvina {

// Makes the toolkit's own file dialog (never the desktop's) read as Persian, right to left,
// with its words from the toolkit's Persian translations (installProgramLook) and its own
// Persian for the columns the translations no longer reach: the size, kind and date of each
// entry. Each name is drawn in its own direction (a Latin name such as "01-start.png" left to
// right, not turned around by the dialog's direction), paths and patterns left to right, while
// the model and the chosen name keep the file's name as it is.
void makeFileDialogPersian(QFileDialog& dialog);

// Asks for a file to save to in that dialog, starting at `suggested`; empty when the user
// cancels. `filters` as QFileDialog takes them ("PNG (*.png);;SVG (*.svg)").
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filters);

} // namespace dorvina
