#pragma once

#include "Failure.h"

#include <QString>

namespace dorvina {

// The one exception of the engine layer: every failure of a connection, a statement or a
// field conversion raises it with the engine's message text.
class DbError : public Failure
{
public:
    using Failure::Failure;
};

// The text of a failure that the person at a screen can cause by what they type: said in
// Persian for them, then the engine's own words in parentheses for whoever looks into it.
inline QString userCausedMessage(const QString& persian, const QString& engineText)
{
    return persian + QStringLiteral(" (") + engineText + u')';
}

// A LIKE pattern with an unclosed "[": a search text, glossary word or report keyword holding
// one. The bracket is named, not shown: alone in a right-to-left line it would be mirrored.
inline QString invalidPatternMessage()
{
    return userCausedMessage(
        QStringLiteral(u"عبارت جستجو نادرست است: کروشه‌ای باز شده و بسته نشده است"),
        QStringLiteral("Invalid pattern string"));
}

// A statement deeper than the engine allows: a search over a very long list of terms.
inline QString tooManyTermsMessage(const QString& engineText)
{
    return userCausedMessage(QStringLiteral(u"فهرست عبارت‌های جستجو بیش از اندازه بلند است؛ "
                                            u"عبارت‌های کمتری را جستجو کنید"),
                             engineText);
}

} // namespace dorvina
