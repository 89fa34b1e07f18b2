#include "JetDialect.h"

#include "DbError.h"

#include <QHash>

#include <vector>

namespace dorvina::jet {
namespace {

// One lexical piece. Its text is exactly what gets written out, so a rewrite changes only text,
// and space tokens carry the original layout through.
struct Token
{
    // The kind decides matching: keywords are Word tokens compared case-insensitively by isWord,
    // and operators are Punct tokens compared exactly by isPunct.
    enum Kind { Space, Word, Number, Text, Name, Punct } kind;
    QString text; // Text: the SQLite literal, quotes included; Name: the bracketed name
    QString lower() const { return text.toLower(); }
};

bool isWordChar(QChar c)
{
    // "_" and "$" count as word characters, so names holding them stay one Word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A whitespace run becomes one Space token, kept so the output keeps its layout and
        // skipped by nextSolid when looking for keywords.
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
                // A doubled quote of the opening kind stands for one quote: "it""s" gives the
                // value it"s.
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
            // An unclosed quote raises, naming the rest of the statement from the quote on.
            if (!closed)
                throw DbError(QStringLiteral("Syntax error in string in query expression '%1'.")
                                  .arg(sql.mid(i)));
            // Single quotes are doubled because every text is re-emitted in single quotes: "a'b"
            // becomes the literal 'a''b'.
            value.replace(u'\'', QStringLiteral("''"));
            out.push_back({Token::Text, u'\'' + value + u'\''});
            i = j;
        } else if (c == u'[') {
            // A bracketed name is kept whole, brackets included, up to the first "]"; without one
            // the statement is refused.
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
            // Two-character operators are checked first so "<>" stays one Punct; any other
            // character becomes a one-character Punct.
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
    // Collects the first word after each from, join or comma. In "select rules.title from
    // RuleNamesWithYear" the sources hold rulenameswithyear.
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
        // Skipped when the view is not named, or when the real table is itself a source, since the
        // qualifier then already names a real source.
        if (view.isEmpty() || sources.contains(table))
            continue;
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            // Only a leading qualifier (followed by "." but not preceded by one) is renamed.
            // "rules.title" becomes "RuleNamesWithYear.title", spelled as in the from clause.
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

QString join(const std::vector<Token>& tokens, size_t from, size_t to)
{
    QString out;
    for (size_t i = from; i < to; ++i)
        append(out, tokens[i]);
    return out;
}

// Translates tokens[from, to) which hold whole select statements (and the parenthesised
// sub-statements inside them); "top n" becomes "LIMIT n" at the end of its select.
QString translateRange(const std::vector<Token>& tokens, size_t from, size_t to);

// Finds the end of the select member that starts at `start`: the first compound keyword or
// unbalanced ")" at the same depth, or `to`.
size_t memberEnd(const std::vector<Token>& tokens, size_t start, size_t to)
{
    // The depth counter keeps compound keywords inside sub-selects from splitting the outer
    // statement.
    int depth = 0;
    for (size_t i = start; i < to; ++i) {
        if (isPunct(tokens[i], "("))
            ++depth;
        else if (isPunct(tokens[i], ")")) {
            // A ")" at depth zero closes the enclosing sub-select, so the member ends just before
            // it.
            if (depth == 0)
                return i;
            --depth;
        } else if (depth == 0 && i > start && isCompound(tokens[i]))
            return i;
    }
    return to;
}

QString translateMember(const std::vector<Token>& tokens, size_t from, size_t to, bool inCompound)
{
    // Look for "select [distinct|all|distinctrow] top n" at the start of this member.
    size_t i = nextSolid(tokens, from);
    QString limit;
    // A copy is edited so the caller's tokens stay intact; copy indices are the token indices
    // minus from.
    std::vector<Token> copy(tokens.begin() + from, tokens.begin() + to);
    if (i < to && isWord(tokens[i], "select")) {
        size_t j = nextSolid(tokens, i + 1);
        if (j < to
            && (isWord(tokens[j], "distinct") || isWord(tokens[j], "all")
                || isWord(tokens[j], "distinctrow"))) {
            // SQLite has no DISTINCTROW; it is written as DISTINCT.
            if (isWord(tokens[j], "distinctrow"))
                copy[j - from].text = QStringLiteral("DISTINCT");
            j = nextSolid(tokens, j + 1);
        }
        if (j < to && isWord(tokens[j], "top")) {
            const size_t k = nextSolid(tokens, j + 1);
            // A TOP without a number, or with PERCENT after it, is refused.
            if (k >= to || tokens[k].kind != Token::Number)
                throw DbError(QStringLiteral("Syntax error in query: TOP needs a number."));
            const size_t after = nextSolid(tokens, k + 1);
            if (after < to && isWord(tokens[after], "percent"))
                throw DbError(QStringLiteral("TOP n PERCENT is not supported."));
            limit = tokens[k].text;
            // TOP and its number are blanked, not removed, so their spaces remain. "select top 5 *
            // from t" becomes "select   * from t" here and "select   * from t LIMIT 5" at the end.
            copy[j - from].text.clear();
            copy[k - from].text.clear();
        }
    }
    // Sub-statements in parentheses are members of their own.
    QString body;
    size_t pos = 0;
    while (pos < copy.size()) {
        if (isPunct(copy[pos], "(")) {
            const size_t inner = nextSolid(copy, pos + 1);
            if (inner < copy.size() && isWord(copy[inner], "select")) {
                // Finds the ")" matching the one at pos; when none matches it returns copy.size(),
                // and the sub-select runs to the end with no ")" written.
                const size_t close = [&] {
                    int depth = 0;
                    for (size_t q = pos; q < copy.size(); ++q) {
                        if (isPunct(copy[q], "("))
                            ++depth;
                        else if (isPunct(copy[q], ")") && --depth == 0)
                            return q;
                    }
                    return copy.size();
                }();
                // The inner tokens are translated as a range of their own, so a TOP inside a
                // sub-select gets its own LIMIT there.
                body += u'(' + translateRange(copy, pos + 1, close);
                if (close < copy.size())
                    body += u')';
                pos = close + 1;
                continue;
            }
        }
        append(body, copy[pos]);
        ++pos;
    }
    if (limit.isEmpty())
        return body;
    // In SQLite a LIMIT may only follow the last member of a compound and then applies to all of
    // it. A member with TOP is therefore wrapped in a sub-select that carries its own LIMIT.
    if (inCompound)
        return QStringLiteral("SELECT * FROM (") + body + QStringLiteral(" LIMIT ") + limit
               + QStringLiteral(") ");
    return body.trimmed() + QStringLiteral(" LIMIT ") + limit;
}

QString translateRange(const std::vector<Token>& tokens, size_t from, size_t to)
{
    // Half-open ranges; each member after the first begins with its compound keyword.
    std::vector<std::pair<size_t, size_t>> members;
    size_t start = from;
    while (start < to) {
        const size_t end = memberEnd(tokens, start, to);
        members.emplace_back(start, end);
        // A member ending at ")" ends the list; that ")" and what follows are copied unchanged by
        // the join after the loop.
        if (end >= to || !isCompound(tokens[end]))
            break;
        start = end; // the compound keyword leads the next member
    }
    QString out;
    const bool compound = members.size() > 1;
    for (size_t m = 0; m < members.size(); ++m) {
        auto [b, e] = members[m];
        if (m > 0) {
            // Copy the compound keyword (and "all") as it stands.
            size_t k = b;
            // The keyword and an optional "all" are copied verbatim, so translateMember sees the
            // member from its select onward.
            out += tokens[k].text;
            ++k;
            const size_t s = nextSolid(tokens, k);
            if (s < e && isWord(tokens[s], "all")) {
                out += join(tokens, k, s + 1);
                k = s + 1;
            }
            b = k;
        }
        out += translateMember(tokens, b, e, compound);
    }
    const size_t consumed = members.empty() ? from : members.back().second;
    if (consumed < to)
        out += join(tokens, consumed, to);
    return out;
}

} // namespace

QString translate(const QString& statement)
{
    std::vector<Token> tokens = tokenize(statement);

    // An optional ";" may close the statement; nothing but blanks may follow it.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isPunct(tokens[i], ";")) {
            // Only blanks may follow ";": "select 1; " is accepted, while "select 1; x" is
            // refused.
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
        // A word with "." on either side is a qualifier or column (t.true) and is kept; a word
        // followed by "(" is a call and is kept too.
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
    // Trimming drops the spaces left by blanked TOP tokens and the trailing space of a compound
    // member's wrapper.
    return translateRange(tokens, 0, tokens.size()).trimmed();
}

} // namespace dorvina::jet
