/*
 * Parses "key=value;" text into an ordered list of pairs, keeping the pairs' order and any
 * duplicate keys. Lookups compare keys without regard to case and take the first match. setValue
 * replaces the first match or appends a new pair. toString writes the pairs back, quoting any
 * value the parser would not otherwise read back unchanged.
 */
#include "ConnectionString.h"

namespace dorvina {

ConnectionString::ConnectionString(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        // Text after the last '=' with no '=' of its own is dropped.
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        QString value;
        qsizetype j = eq + 1;
        // Quoted form: a doubled quote adds one quote, and the value ends at the first lone quote.
        // For example, a="x;""y" gives the value x;"y.
        if (j < n && text[j] == u'"') {
            ++j;
            while (j < n) {
                if (text[j] == u'"') {
                    if (j + 1 < n && text[j + 1] == u'"') {
                        value += u'"';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            // Anything between the closing quote and the next ';' is skipped, so in a="v" junk;b=1
            // the key a gets v.
            while (j < n && text[j] != u';')
                ++j;
        } else {
            const qsizetype semi = text.indexOf(u';', j);
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(j, end - j).trimmed();
            j = end;
        }
        // An empty key, as in "=x;", is dropped, but parsing still moves past its value.
        if (!key.isEmpty())
            m_pairs.append({key, value});
        // j is at the ';' or at the end, so this continues just after the separator or ends the
        // loop.
        i = j + 1;
    }
}

QString ConnectionString::value(const QString& key) const
{
    // With duplicate keys, the first pair wins, both here and in setValue.
    for (const auto& [k, v] : m_pairs)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool ConnectionString::contains(const QString& key) const
{
    for (const auto& pair : m_pairs)
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::setValue(const QString& key, const QString& value)
{
    for (auto& pair : m_pairs) {
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0) {
            pair.second = value;
            return;
        }
    }
    m_pairs.append({key, value});
}

QString ConnectionString::toString() const
{
    QString out;
    for (const auto& [k, v] : m_pairs) {
        // The value is quoted when it is empty (so it is written as "" and not lost), holds ';' or
        // '"', or has edge blanks the parser would trim. For example, a value of  a"b is written
        // as " a""b".
        const bool quote = v.isEmpty() || v.contains(u';') || v.contains(u'"') || v != v.trimmed();
        out += k + u'=';
        out += quote ? u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"' : v;
        out += u';';
    }
    return out;
}

} // namespace dorvina
