#pragma once

#include <QString>

namespace dorvina {

// The in-page find script put in front of every rule page: one script element that defines the
// page functions findString(str) and findStringprv(str) called by the find bar, and the globals
// they keep (TRange, strFound, bookmark, finds, and pageBody, the document's body whatever the
// page's elements are named). A match found is selected and drawn dark on orange (markFound),
// whether or not the page has the focus, until the reader presses a mouse button in the page.
//
// The functions are written against a text-range interface (createTextRange on the body,
// getBookmark, moveToBookmark, collapse, findText, select). Where the browser has none, the
// script installs its own over the text of the body, so the same page works in Chromium.
//
// The text is ASCII apart from the Persian not-found message, whose letters all exist in
// windows-1256, the code page of the rule pages.
QString findScript();

// The content security policy of every page the program generates and of the fixed pages.
// A page's text may come from a file someone else wrote, so the page is inert: no script runs
// but the find script above (admitted by the digest of its exact text, so a page may carry it
// without carrying any other script), no event handler or "javascript:" address runs, and
// nothing is fetched (no frame, object, style sheet, font or media file, no image other than
// an inline data: one, no form is sent). Inline styles stay. Scripts the program runs in a
// page itself (the find bar's calls, reading the selection) are not the page's and still run.
QString pagePolicy();

// The policy as the meta element that must open the page's head, before anything a page's
// text can hold, since a policy given later in a document does not bind what came before.
QString pagePolicyElement();

} // namespace dorvina
