#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dorvina {

// The glossary's statements.

// All terms, ordered by word.
QString allTermsStatement();
// The seven lines that list every entry whose word holds t (single-byte text, unchanged).
QStringList narrowingStatement(const QByteArray& t);
// A word selected in a rule, as the lookup uses it: blanks and control characters removed from
// both ends, then the basic LIKE pattern (single-byte text in, single-byte out).
QByteArray lookupPattern(const QByteArray& selectedWord);

} // namespace dorvina
