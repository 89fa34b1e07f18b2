#pragma once

#include <QString>

namespace dorvina {

// The in-page find script put in front of every rule page: one script element that defines the
// page functions findString(str) and findStringprv(str) called by the find bar, and the globals
// they keep (TRange, strFound, bookmark, finds).
//
// The functions are written against a text-range interface (createTextRange on the body,
// getBookmark, moveToBookmark, collapse, findText, select). Where the browser has none, the
// script installs its own over the text of the body, so the same page works in Chromium.
//
// The text is ASCII apart from the Persian not-found message, whose letters all exist in
// windows-1256, the code page of the rule pages.
QString findScript();

} // namespace dorvina
