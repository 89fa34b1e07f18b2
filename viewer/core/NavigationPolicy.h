#pragma once

#include <QUrl>

namespace dorvina {

// Who asks the browser to go to an address.
enum class NavigationCause {
    Program, // the program loads an address or a document of its own
    History, // back, forward or reload
    Page,    // the page itself: a followed link, a sent form, a refresh or redirect, a frame
};

// Whether the embedded browser goes to `target`.
//
// Contract: a "javascript:" address is never a navigation (the program runs its own calls in
// the page directly). The program and the history go anywhere else. A page the program
// generated (a rule, a selection, a printable table; `fromGenerated`) holds text from outside
// and leads nowhere. Any other page (a fixed page, a web page) leads on, except that a file
// is reached only from a file page and only inside that page's folder, and that no page
// leads to a data: address.
bool navigationAllowed(const QUrl& target, NavigationCause cause, bool fromGenerated,
                       const QUrl& current);

} // namespace dorvina
