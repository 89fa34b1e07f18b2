#pragma once

namespace dorvina {

// The families the screens name (Tahoma, Mitra, ...) fall back to an installed Persian font;
// the application font is right to left Persian. Call once after the application exists.
void installPersianFonts();

} // namespace dorvina
