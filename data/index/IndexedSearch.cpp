#include "IndexedSearch.h"

#include "DbError.h"
#include "TextIndex.h"

#include <QtGlobal>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace dorvina {

namespace {

// Small enough to name the rules in the statement: the engine then reads just those rows.
constexpr size_t kListedRules = 64;
constexpr size_t kKeptSets = 32;
// Few enough candidates to read and try one by one instead of scanning the range.
constexpr size_t kTriedRules = 3000;

struct Token
{
    enum Kind { Word, String, Quoted, Other } kind;
    size_t begin, end;
};

bool wordChar(unsigned char c)
{
    return c == '_' || c == '$' || std::isalnum(c) || c >= 0x80;
}

// SQLite's dialect cut into tokens; false for an unclosed text or name.
bool tokenize(const std::string& s, std::vector<Token>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string::npos)
                return false;
            i = end + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : char(c);
            size_t j = i + 1;
            while (true) {
                if (j >= s.size())
                    return false;
                if (s[j] == close) {
                    if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.push_back({c == '\'' ? Token::String : Token::Quoted, i, j + 1});
            i = j + 1;
        } else if (wordChar(c)) {
            size_t j = i;
            while (j < s.size() && wordChar(static_cast<unsigned char>(s[j])))
                ++j;
            out.push_back({Token::Word, i, j});
            i = j;
        } else {
            out.push_back({Token::Other, i, i + 1});
            ++i;
        }
    }
    return true;
}

std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// A name as written, without its quotes or brackets, in lower case.
std::string nameOf(const std::string& sql, const Token& t)
{
    std::string_view text(sql.data() + t.begin, t.end - t.begin);
    if (t.kind == Token::Quoted)
        text = text.substr(1, text.size() - 2);
    return lower(text);
}

std::string literalOf(const std::string& sql, const Token& t)
{
    std::string out;
    for (size_t i = t.begin + 1; i + 1 < t.end; ++i) {
        out.push_back(sql[i]);
        if (sql[i] == '\'')
            ++i; // a doubled quote stands for one
    }
    return out;
}

// "Rules.Id IN (a,b,...)"
std::string ruleList(const std::vector<qint64>& rules)
{
    std::string list = "Rules.Id IN (";
    for (size_t k = 0; k < rules.size(); ++k)
        list += (k ? "," : "") + std::to_string(rules[k]);
    return list + ")";
}

void warnOnce(const QString& why)
{
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        std::fprintf(stderr, "dorvina: %s\n", why.toUtf8().constData());
}

} // namespace

// Named in the library's link options, so that every program linking the index keeps this file
// and with it the installation below.
extern "C" {
extern const int dorvina_search_index_installed;
const int dorvina_search_index_installed = [] {
    installAcceleratorMaker([](sqlite3* db) -> std::unique_ptr<StatementAccelerator> {
        return std::make_unique<SearchAccelerator>(db);
    });
    return 1;
}();
}

SearchAccelerator::~SearchAccelerator() = default;

bool SearchAccelerator::disabledByEnvironment()
{
    const char* value = std::getenv("DORVINA_NO_INDEX");
    return value && *value && std::strcmp(value, "0") != 0;
}

QString SearchAccelerator::disabledReason()
{
    return disabledByEnvironment() ? QStringLiteral("DORVINA_NO_INDEX is set") : QString();
}

namespace {

// What changes when this connection or another one writes the file.
std::pair<long long, long long> writeMarks(sqlite3* db)
{
    long long version = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return {sqlite3_total_changes(db), version};
}

// The index's own record of itself: its stale flag and the fingerprints of its words and postings.
std::string indexState(sqlite3* db)
{
    std::string state;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT Key, Value FROM DorvinaIndexMeta WHERE Key IN ('postings', "
                           "'stale', 'words') ORDER BY Key",
                           -1, &stmt, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            state += std::string(v ? v : "") + ";";
        }
    }
    sqlite3_finalize(stmt);
    return state;
}

} // namespace

TextIndexReader* SearchAccelerator::reader()
{
    if (m_opened && m_reader) {
        // A write since the index was read (a note, a history term, or another program) may
        // have changed the rules or rebuilt the index: its record says which.
        const std::pair<long long, long long> marks = writeMarks(m_db);
        if (marks != m_marks) {
            m_marks = marks;
            if (indexState(m_db) != m_state)
                m_opened = false;
        }
    }
    if (!m_opened) {
        m_opened = true;
        m_reader = TextIndexReader::open(m_db, &m_whyNot);
        m_marks = writeMarks(m_db);
        m_state = indexState(m_db);
        if (!m_reader && !m_whyNot.contains(QLatin1String("no search index")))
            warnOnce(m_whyNot);
    }
    return m_reader.get();
}

const std::vector<long long>* SearchAccelerator::foundRules(int set) const
{
    const auto found = m_sets.find(set);
    return found == m_sets.end() ? nullptr : &found->second;
}

namespace {

// dorvina_hit(rule id, predicate number): whether the index found that rule.
void hitFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* self = static_cast<const SearchAccelerator*>(sqlite3_user_data(ctx));
    const std::vector<long long>* rules = self->foundRules(sqlite3_value_int(argv[1]));
    if (!rules) {
        sqlite3_result_error(ctx, "The search index's rules are no longer at hand.", -1);
        return;
    }
    const long long id = sqlite3_value_int64(argv[0]);
    sqlite3_result_int(ctx, std::binary_search(rules->begin(), rules->end(), id));
}

} // namespace

SearchAccelerator::SearchAccelerator(sqlite3* db) : m_db(db)
{
    sqlite3_create_function(db, "dorvina_hit", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, this,
                            hitFunction, nullptr, nullptr);
}


std::string SearchAccelerator::rewrite(const std::string& sql, QStringList* explain)
{
    std::vector<Token> tokens;
    if (!tokenize(sql, tokens))
        return sql;
    const auto word = [&](size_t i) {
        return i < tokens.size() && tokens[i].kind == Token::Word ? nameOf(sql, tokens[i])
                                                                   : std::string();
    };
    const auto name = [&](size_t i) {
        return i < tokens.size()
                       && (tokens[i].kind == Token::Word || tokens[i].kind == Token::Quoted)
                   ? nameOf(sql, tokens[i])
                   : std::string();
    };
    const auto is = [&](size_t i, char c) {
        return i < tokens.size() && tokens[i].kind == Token::Other && sql[tokens[i].begin] == c;
    };

    bool hasLike = false, rulesNamed = false;
    QString leftWhole;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string w = word(i);
        if (w == "like")
            hasLike = true;
        else if (w == "not" || w == "is" || w == "case" || w == "escape" || w == "glob")
            leftWhole = QStringLiteral("the statement holds %1").arg(QString::fromStdString(w));
        if ((w == "from" || w == "join") && name(i + 1) == "rules")
            rulesNamed = true;
    }
    if (!hasLike)
        return sql;
    if (leftWhole.isEmpty() && !rulesNamed)
        leftWhole = QStringLiteral("the statement does not read Rules");
    if (leftWhole.isEmpty())
        leftWhole = disabledReason();
    if (leftWhole.isEmpty() && !reader())
        leftWhole = m_whyNot;

    // The parenthesis around each token, and the WHERE of the outer statement with its end.
    std::vector<int> enclosing(tokens.size(), -1), closing(tokens.size(), -1);
    {
        std::vector<int> stack;
        for (size_t i = 0; i < tokens.size(); ++i) {
            enclosing[i] = stack.empty() ? -1 : stack.back();
            if (is(i, '('))
                stack.push_back(int(i));
            else if (is(i, ')') && !stack.empty()) {
                closing[size_t(stack.back())] = int(i);
                stack.pop_back();
            }
        }
    }
    int where = -1, whereEnd = int(tokens.size()), selects = 0, rulesTable = -1, rulesNames = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string w = word(i);
        selects += w == "select";
        if ((w == "from" || w == "join") && name(i + 1) == "rules") {
            rulesTable = int(i + 1);
            ++rulesNames;
        }
        if (enclosing[i] != -1)
            continue;
        if (w == "where" && where < 0)
            where = int(i);
        else if (where >= 0 && whereEnd == int(tokens.size())
                 && (w == "group" || w == "order" || w == "having" || w == "limit"
                     || w == "union" || w == "intersect" || w == "except"))
            whereEnd = int(i);
    }
    // A predicate every row of the result must satisfy: no "or" beside it at any level up to the
    // WHERE of the one statement.
    const auto necessary = [&](size_t first) {
        if (where < 0 || selects != 1)
            return false;
        int group = enclosing[first];
        while (true) {
            const int from = group < 0 ? where + 1 : group + 1;
            const int to = group < 0 ? whereEnd : closing[size_t(group)];
            if (to < 0 || (group >= 0 && group <= where))
                return false;
            for (int t = from; t < to; ++t)
                if (enclosing[size_t(t)] == group && word(size_t(t)) == "or")
                    return false;
            if (group < 0)
                return true;
            group = enclosing[size_t(group)];
        }
    };
    bool drivenByList = false;

    std::string out;
    size_t copied = 0;
    std::vector<bool> inWhere{false};
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (is(i, '(')) {
            inWhere.push_back(inWhere.back());
            continue;
        }
        if (is(i, ')')) {
            if (inWhere.size() > 1)
                inWhere.pop_back();
            continue;
        }
        const std::string w = word(i);
        if (w == "where") {
            inWhere.back() = true;
            continue;
        }
        if (w == "select" || w == "from" || w == "group" || w == "order" || w == "having"
            || w == "limit" || w == "union" || w == "intersect" || w == "except") {
            inWhere.back() = false;
            continue;
        }
        // [Rules.]Body like '...' or [Rules.]Title like '...'
        size_t column = i;
        if (name(i) == "rules" && is(i + 1, '.'))
            column = i + 2;
        else if (i > 0 && is(i - 1, '.'))
            continue;
        const std::string col = name(column);
        if ((col != "body" && col != "title") || word(column + 1) != "like"
            || column + 2 >= tokens.size() || tokens[column + 2].kind != Token::String)
            continue;
        // The predicate must stand alone between AND / OR / parentheses: "x = Body like y" or
        // "Body like 'a' || 'b'" bind otherwise, and are left to the scan.
        const auto boundary = [&](size_t t, bool before) {
            if (t >= tokens.size())
                return !before;
            if (is(t, '(') && before)
                return true;
            if ((is(t, ')') || is(t, ';')) && !before)
                return true;
            const std::string k = word(t);
            if (k == "and" || k == "or")
                return true;
            if (before)
                return k == "where";
            return k == "order" || k == "group" || k == "having" || k == "limit" || k == "union"
                   || k == "intersect" || k == "except";
        };
        if (i == 0 || !boundary(i - 1, true) || !boundary(column + 3, false)) {
            if (explain && col == "body")
                *explain << QString::fromStdString(
                                sql.substr(tokens[i].begin, tokens[column + 2].end - tokens[i].begin))
                                + QStringLiteral(": scan (part of a larger expression)");
            i = column + 2;
            continue;
        }
        const Token& literal = tokens[column + 2];
        const size_t first = i;
        const std::string predicate =
            sql.substr(tokens[first].begin, literal.end - tokens[first].begin);
        const auto note = [&](const QString& line) {
            if (explain)
                *explain << QString::fromStdString(predicate) + QStringLiteral(": ") + line;
        };
        i = column + 2;
        if (col == "title") {
            note(QStringLiteral("scan (titles are read from the group and date index)"));
            continue;
        }
        if (!leftWhole.isEmpty()) {
            note(QStringLiteral("scan (") + leftWhole + u')');
            continue;
        }
        if (!inWhere.back()) {
            note(QStringLiteral("scan (not in a WHERE clause)"));
            continue;
        }
        std::optional<std::vector<qint64>> rules;
        qint64 words = 0;
        try {
            rules = m_reader->lookup(literalOf(sql, literal), &words);
        } catch (const DbError& e) {
            const QString why = QString::fromUtf8(e.what());
            if (why.contains(QLatin1String("damaged"))) {
                // No wrong rows from a damaged index: it is dropped for this connection.
                m_reader.reset();
                m_whyNot = QStringLiteral("the search index is damaged; rebuild it with: dorvina "
                                          "index");
                leftWhole = m_whyNot;
                warnOnce(m_whyNot);
            }
            note(QStringLiteral("scan (") + why + u')');
            continue;
        }
        std::string replacement;
        bool listed = false; // the replacement names its rules
        if (!rules) {
            // The rules that hold the pattern's pieces are few: only they are read and tried.
            std::optional<std::vector<qint64>> some;
            try {
                some = m_reader->candidates(literalOf(sql, literal), kTriedRules);
            } catch (const DbError&) {
                some.reset();
            }
            if (!some) {
                note(QStringLiteral("scan (the pattern can cross words or has _, %% or [!...] "
                                    "inside)"));
                continue;
            }
            listed = !some->empty();
            replacement = listed ? "(" + ruleList(*some) + " AND " + predicate + ")" : "(0)";
            note(QStringLiteral("index candidates (%1 rules), then LIKE on them").arg(some->size()));
        } else if (rules->size() <= kListedRules) {
            listed = !rules->empty();
            replacement = listed ? "(" + ruleList(*rules) + ")" : "(0)";
            note(QStringLiteral("index (%1 words, %2 rules)").arg(words).arg(rules->size()));
        } else {
            const int set = m_nextSet++;
            m_sets[set] = std::vector<long long>(rules->begin(), rules->end());
            m_setOrder.push_back(set);
            while (m_setOrder.size() > kKeptSets) {
                m_sets.erase(m_setOrder.front());
                m_setOrder.pop_front();
            }
            replacement = "dorvina_hit(Rules.Id, " + std::to_string(set) + ")";
            note(QStringLiteral("index (%1 words, %2 rules)").arg(words).arg(rules->size()));
        }
        if (listed)
            drivenByList = drivenByList || necessary(first);
        // The replacement stands for the whole predicate, its "Rules." included.
        out.append(sql, copied, tokens[first].begin - copied);
        out.append(replacement);
        copied = literal.end;
    }
    if (copied == 0)
        return sql;
    out.append(sql, copied, std::string::npos);
    // A short list of rules that every row needs is the way in: the engine would otherwise walk
    // the group and date index (it keeps the order) past every rule of the range. The rules are
    // then read by their identifiers alone.
    if (drivenByList && rulesNames == 1 && rulesTable >= 0)
        out.insert(tokens[size_t(rulesTable)].end, " NOT INDEXED");
    return out;
}

} // namespace dorvina
