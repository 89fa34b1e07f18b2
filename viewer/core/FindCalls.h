#pragma once

#include <QString>

// The calls the find bar sends to the find script of the shown page (findString and
// findStringprv), as javascript: addresses for TEmbeddedWB::Navigate.
//
// Contract: the term always travels as a JavaScript string literal whose value is exactly the
// term, never as raw text between quotes. A quote, a backslash, a line break or "</" in a
// term can neither end the literal nor run as script, so such a term looks for exactly that
// text. The address is percent-encoded (a '%' of the term included) and Navigate decodes it
// back to the very call before running it in the page.
namespace dorvina::findcalls {

// A double-quoted JavaScript string literal whose value is `text`. Escaped:
// backslash, both quotes, every control character, U+2028 and U+2029, '<' (so that "</" and
// "<!--" never appear), and unpaired surrogates (kept as \u escapes instead of being lost).
QString scriptStringLiteral(const QString& text);

// "javascript:" + function + "(" + the literal of argument + ")", percent-encoded.
QString scriptCallAddress(const QString& function, const QString& argument);

// What find next looks for: the term in windows-1256, the Persian keheh folded into the
// Arabic kaf, back in Unicode.
QString findNextTerm(const QString& term);

// Find next: findString with findNextTerm(term); empty (nothing to send) for an empty term.
QString findNextAddress(const QString& term);

// Find previous: findStringprv with the term exactly as typed, an empty one included.
QString findPreviousAddress(const QString& term);

} // namespace dorvina::findcalls
