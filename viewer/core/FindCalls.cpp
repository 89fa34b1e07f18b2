/*
 * Turns a find-bar term into a javascript: address that calls the page's find script.
 * scriptStringLiteral escapes the term into a double-quoted literal, scriptCallAddress wraps it as
 * function(literal) under the javascript scheme and percent-encodes the result, and the two find
 * functions pick the script function. Only find next first passes the term through findNextTerm's
 * windows-1256 round trip with keheh folding, and only find next turns an empty term into an empty
 * address.
 */
#include "FindCalls.h"

#include "Codec1256.h"
#include "SoftwareControls.h"

#include <QUrl>

namespace dorvina::findcalls {

namespace {

void appendUnicodeEscape(QString& out, char16_t c)
{
    out += QStringLiteral("\\u");
    out += QString::number(c, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

} // namespace

QString scriptStringLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    // A continue inside the switch moves on to the next character of this loop, so the named
    // escapes skip the checks below.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\\':
            out += QStringLiteral("\\\\");
            continue;
        case u'"':
            out += QStringLiteral("\\\"");
            continue;
        case u'\'':
            out += QStringLiteral("\\'");
            continue;
        case u'\n':
            out += QStringLiteral("\\n");
            continue;
        case u'\r':
            out += QStringLiteral("\\r");
            continue;
        case u'\t':
            out += QStringLiteral("\\t");
            continue;
        default:
            break;
        }
        bool escape = c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || c == u'<';
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += text.at(i);
                out += text.at(++i);
                continue;
            }
            escape = true;
        } else if (QChar::isLowSurrogate(c)) {
            escape = true;
        }
        if (escape)
            appendUnicodeEscape(out, c);
        else
            out += QChar(c);
    }
    out += QLatin1Char('"');
    return out;
}

QString scriptCallAddress(const QString& function, const QString& argument)
{
    QUrl url;
    url.setScheme(QStringLiteral("javascript"));
    // Decoded mode: every character is literal, a '%' becomes "%25" in the address.
    url.setPath(function + QLatin1Char('(') + scriptStringLiteral(argument) + QLatin1Char(')'),
                QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

QString findNextTerm(const QString& term)
{
    // The term goes to windows-1256 bytes, is folded there and comes back as Unicode, so find next
    // searches the folded form while find previous sends the term as typed.
    return cp1256::toUnicode(TSoftwareControls::FoldKeheh(cp1256::fromUnicode(term)));
}

QString findNextAddress(const QString& term)
{
    if (term.isEmpty())
        return QString();
    return scriptCallAddress(QStringLiteral("findString"), findNextTerm(term));
}

QString findPreviousAddress(const QString& term)
{
    return scriptCallAddress(QStringLiteral("findStringprv"), term);
}

} // namespace dorvina::findcalls
