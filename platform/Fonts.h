#pragma once

#include <QString>

namespace dorvina {

// The families the screens name (Tahoma, Mitra, ...) fall back to an installed Persian font;
// the application font is right to left Persian. Call once after the application exists.
void installPersianFonts();

// The installed family that stands for `named` in Persian text: `named` itself when it is
// installed and writes Arabic script, otherwise the best installed Persian family (the one the
// browser's font configuration puts first for the families pages name). Empty only when no
// installed family writes Arabic script at all.
QString persianFamilyFor(const QString& named);

// Points the embedded browser's font configuration at the fonts.conf in `folder` (by default
// the program's own folder), which lets the families pages name fall back to a Persian font.
// Call before the application is created; a FONTCONFIG_FILE the user has set is kept. True
// when the file is in use.
bool usePageFontAliases(const QString& folder = QString());

} // namespace dorvina
