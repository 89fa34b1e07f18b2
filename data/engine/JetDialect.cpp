#include "JetDialect.h"

#include "DbError.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace dorvina::jet {
namespace {

struct Token
{
    enum Kind { Space, Word, Number, Text, Name, Punct } kind;
    QString text; // Text: the SQLite literal, quotes included; Name: the bracketed name
    QString lower() const { return text.toLower(); }
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            out.push_back({Token::Space, sql.mid(i, j - i)});
            i = j;
        } else if (c == u'\'' || c == u'"') {
            // Both quote kinds make a text; the quote doubled inside stands for itself.
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += sql[j++];
            }
            if (!closed)
                throw DbError(QStringLiteral("Syntax error in string in query expression '%1'.")
                                  .arg(sql.mid(i)));
            value.replace(u'\'', QStringLiteral("''"));
            out.push_back({Token::Text, u'\'' + value + u'\''});
            i = j;
        } else if (c == u'[') {
            const qsizetype close = sql.indexOf(u']', i + 1);
            if (close < 0)
                throw DbError(QStringLiteral("Invalid bracketing of name '%1'.").arg(sql.mid(i)));
            out.push_back({Token::Name, sql.mid(i, close - i + 1)});
            i = close + 1;
        } else if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                ++j;
            if (j < n && isWordChar(sql[j])) { // "1abc" is a name, as odd as that is
                while (j < n && isWordChar(sql[j]))
                    ++j;
                out.push_back({Token::Word, sql.mid(i, j - i)});
            } else {
                out.push_back({Token::Number, sql.mid(i, j - i)});
            }
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            out.push_back({Token::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="),
                                                QStringLiteral(">="), QStringLiteral("!="),
                                                QStringLiteral("||")};
            const QString two = sql.mid(i, 2);
            if (twoChar.contains(two)) {
                out.push_back({Token::Punct, two});
                i += 2;
            } else {
                out.push_back({Token::Punct, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, const char* p)
{
    return t.kind == Token::Punct && t.text == QLatin1String(p);
}

bool isCompound(const Token& t)
{
    return isWord(t, "union") || isWord(t, "intersect") || isWord(t, "except");
}

// Index of the next token that is not a space, or tokens.size().
size_t nextSolid(const std::vector<Token>& tokens, size_t i)
{
    while (i < tokens.size() && tokens[i].kind == Token::Space)
        ++i;
    return i;
}

// A stored query that stands in for a table may be addressed by that table's name in the
// statements that read it (the chart filter names "rules.title" on RuleNamesWithYear).
struct StandIn
{
    const char* view;
    const char* table;
};
constexpr StandIn kStandIns[] = {{"rulenameswithyear", "rules"}};

void rewriteStandInQualifiers(std::vector<Token>& tokens)
{
    QHash<QString, QString> sources; // lower-case name to the name as spelled
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isWord(tokens[i], "from") || isWord(tokens[i], "join") || isPunct(tokens[i], ",")) {
            const size_t j = nextSolid(tokens, i + 1);
            if (j < tokens.size() && (tokens[j].kind == Token::Word))
                sources.insert(tokens[j].lower(), tokens[j].text);
        }
    }
    for (const StandIn& s : kStandIns) {
        const QString table = QLatin1String(s.table);
        const QString view = sources.value(QLatin1String(s.view));
        if (view.isEmpty() || sources.contains(table))
            continue;
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i].kind == Token::Word && tokens[i].lower() == table
                && isPunct(tokens[i + 1], ".") && (i == 0 || !isPunct(tokens[i - 1], ".")))
                tokens[i].text = view;
        }
    }
}

void append(QString& out, const Token& token)
{
    // SQLite reads "--" and "/*" as comments; the source dialect has none.
    if (token.kind == Token::Punct
        && ((out.endsWith(u'-') && token.text == u'-')
            || (out.endsWith(u'/') && token.text == u'*')))
        out += u' ';
    out += token.text;
}

// Sub-statements may nest this deep; SQLite refuses far less, and a limit keeps the
// translation's recursion within any stack.
constexpr int kMaxNesting = 200;

// Translates whole select statements (and the parenthesised sub-statements inside them) in one
// pass over the tokens; "top n" becomes "LIMIT n" at the end of its select, in every member of
// a compound statement.
class Translator
{
public:
    explicit Translator(const std::vector<Token>& tokens) : m_tokens(tokens)
    {
        // The ")" that closes each "(", found once, so that skipping a parenthesised part
        // costs nothing whatever the nesting.
        m_close.assign(tokens.size(), tokens.size());
        std::vector<size_t> open;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (isPunct(tokens[i], "(")) {
                open.push_back(i);
                if (open.size() > size_t(kMaxNesting))
                    throw DbError(QStringLiteral("Query is too complex: parentheses nested "
                                                 "more than %1 deep.")
                                      .arg(kMaxNesting));
            } else if (isPunct(tokens[i], ")") && !open.empty()) {
                m_close[open.back()] = i;
                open.pop_back();
            }
        }
    }

    QString run()
    {
        range(0, m_tokens.size());
        return m_out.trimmed();
    }

private:
    // The end of the select member that starts at `start`: the first compound keyword or
    // unbalanced ")" at this level, or `to`.
    size_t memberEnd(size_t start, size_t to) const
    {
        for (size_t i = start; i < to; ++i) {
            if (isPunct(m_tokens[i], "(")) {
                i = std::min(m_close[i], to);
                if (i == to)
                    return to;
            } else if (isPunct(m_tokens[i], ")")) {
                return i;
            } else if (i > start && isCompound(m_tokens[i])) {
                return i;
            }
        }
        return to;
    }

    void range(size_t from, size_t to)
    {
        const bool compound = [&] {
            const size_t end = memberEnd(from, to);
            return end < to && isCompound(m_tokens[end]);
        }();
        size_t start = from;
        while (start < to) {
            const size_t end = memberEnd(start, to);
            size_t b = start;
            if (b > from) {
                // The compound keyword (and "all") as it stands; the member follows.
                append(m_out, m_tokens[b++]);
                const size_t s = nextSolid(m_tokens, b);
                if (s < end && isWord(m_tokens[s], "all")) {
                    for (; b <= s; ++b)
                        append(m_out, m_tokens[b]);
                }
            }
            member(b, end, compound, end >= to || !isCompound(m_tokens[end]));
            start = end;
            if (end >= to || !isCompound(m_tokens[end]))
                break;
        }
        for (; start < to; ++start)
            append(m_out, m_tokens[start]);
    }

    // The "order by" of the member from `from` to `to` at its own level, or `to`.
    size_t orderBy(size_t from, size_t to) const
    {
        for (size_t i = from; i < to; ++i) {
            if (isPunct(m_tokens[i], "(")) {
                i = std::min(m_close[i], to);
            } else if (isWord(m_tokens[i], "order")) {
                const size_t by = nextSolid(m_tokens, i + 1);
                if (by < to && isWord(m_tokens[by], "by"))
                    return i;
            }
        }
        return to;
    }

    // `last`: the member closes a compound statement, whose ORDER BY, written at its end,
    // sorts the whole compound and not just this member.
    void member(size_t from, size_t to, bool inCompound, bool last = false)
    {
        // "select [distinct|all|distinctrow] top n" at the start of the member.
        size_t distinctRow = to, top = to, count = to;
        const size_t i = nextSolid(m_tokens, from);
        if (i < to && isWord(m_tokens[i], "select")) {
            size_t j = nextSolid(m_tokens, i + 1);
            if (j < to
                && (isWord(m_tokens[j], "distinct") || isWord(m_tokens[j], "all")
                    || isWord(m_tokens[j], "distinctrow"))) {
                if (isWord(m_tokens[j], "distinctrow"))
                    distinctRow = j;
                j = nextSolid(m_tokens, j + 1);
            }
            if (j < to && isWord(m_tokens[j], "top")) {
                const size_t k = nextSolid(m_tokens, j + 1);
                if (k >= to || m_tokens[k].kind != Token::Number)
                    throw DbError(QStringLiteral("Syntax error in query: TOP needs a number."));
                const size_t after = nextSolid(m_tokens, k + 1);
                if (after < to && isWord(m_tokens[after], "percent"))
                    throw DbError(QStringLiteral("TOP n PERCENT is not supported."));
                top = j;
                count = k;
            }
        }
        // A member of a compound statement takes its limit inside a sub-select of its own; the
        // last member's ORDER BY stays outside it, for the compound. The member's TOP then
        // takes its rows in the member's own order (none), as the source engine does.
        const size_t end = count < to && inCompound && last ? orderBy(from, to) : to;
        if (count < to && inCompound)
            m_out += QStringLiteral(" SELECT * FROM (");
        // The tokens from `first` to `last`, sub-statements translated.
        const auto copy = [&](size_t first, size_t last) {
            for (size_t pos = first; pos < last; ++pos) {
                if (pos == top || pos == count)
                    continue;
                if (pos == distinctRow) {
                    append(m_out, {Token::Word, QStringLiteral("DISTINCT")});
                    continue;
                }
                if (isPunct(m_tokens[pos], "(")) {
                    const size_t inner = nextSolid(m_tokens, pos + 1);
                    if (inner < last && isWord(m_tokens[inner], "select")) {
                        const size_t close = std::min(m_close[pos], last);
                        m_out += u'(';
                        range(pos + 1, close);
                        if (close < last)
                            m_out += u')';
                        pos = close;
                        continue;
                    }
                }
                append(m_out, m_tokens[pos]);
            }
        };
        const qsizetype bodyStart = m_out.size();
        copy(from, end);
        if (count >= to)
            return;
        if (inCompound) {
            m_out += QStringLiteral(" LIMIT ") + m_tokens[count].text + QStringLiteral(") ");
            copy(end, to);
        } else {
            // The select stands trimmed, with the limit closing it.
            qsizetype end = m_out.size();
            while (end > bodyStart && m_out[end - 1].isSpace())
                --end;
            m_out.truncate(end);
            qsizetype lead = bodyStart;
            while (lead < m_out.size() && m_out[lead].isSpace())
                ++lead;
            m_out.remove(bodyStart, lead - bodyStart);
            m_out += QStringLiteral(" LIMIT ") + m_tokens[count].text;
        }
    }

    const std::vector<Token>& m_tokens;
    std::vector<size_t> m_close;
    QString m_out;
};

} // namespace

QString translate(const QString& statement)
{
    std::vector<Token> tokens = tokenize(statement);

    // An optional ";" may close the statement; nothing but blanks may follow it.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isPunct(tokens[i], ";")) {
            if (nextSolid(tokens, i + 1) != tokens.size())
                throw DbError(QStringLiteral("Characters found after end of SQL statement."));
            tokens.resize(i);
            break;
        }
    }

    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind != Token::Word)
            continue;
        const bool qualified = (i > 0 && isPunct(tokens[i - 1], "."))
                               || (i + 1 < tokens.size() && isPunct(tokens[i + 1], "."));
        if (qualified)
            continue;
        const size_t next = nextSolid(tokens, i + 1);
        const bool call = next < tokens.size() && isPunct(tokens[next], "(");
        if (!call && isWord(t, "true"))
            t = {Token::Number, QStringLiteral("1")};
        else if (!call && isWord(t, "false"))
            t = {Token::Number, QStringLiteral("0")};
    }
    rewriteStandInQualifiers(tokens);
    return Translator(tokens).run();
}

} // namespace dorvina::jet
