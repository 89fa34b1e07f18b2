#pragma once

#include <QByteArray>

// Preparing a user's search text for matching stored Persian text. All routines work on
// windows-1256 text (see Codec1256.h): callers convert before and after.
namespace dorvina::normalize {

// Replaces every occurrence of Find in S by Replace, going through a marker text so that a
// Replace holding Find does not run on. An empty Find changes nothing.
QByteArray MarkerReplace(QByteArray s, const QByteArray& find, const QByteArray& replace);

// Rewrites the Persian keheh as the Arabic kaf.
QByteArray FoldKeheh(const QByteArray& s);

// LIKE pattern matching either kaf, the yeh and either word joint (space or ZWNJ).
QByteArray BasicLikePattern(const QByteArray& s);

// LIKE pattern that also matches the heh, hamza, waw and alef families.
QByteArray SimilarLikePattern(const QByteArray& s);

} // namespace dorvina::normalize
