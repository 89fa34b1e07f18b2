#include "TextIndex.h"

#include "Database.h"
#include "DbError.h"
#include "IndexedSearch.h"
#include "JetLike.h"
#include "NativeRows.h"
#include "Utf8.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace dorvina {

namespace {

using utf8::decode;

// White space, ZWNJ and punctuation: ASCII's, Persian and typographic ones. Digits and letters
// of any script belong to words.
constexpr char32_t kSeparators[] = {
    0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
    0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x5B, 0x5C,
    0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E, 0xA0, 0xAB, 0xBB, 0x060C, 0x061B, 0x061F,
    0x06D4, 0x200C, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026};

bool isSeparator(char32_t c)
{
    if (c < 0x20)
        return true;
    return std::binary_search(std::begin(kSeparators), std::end(kSeparators), c);
}

// A fingerprint of the dictionary as stored (each word and its count of rules), so that a
// table that lost or changed rows is not trusted.
struct Fingerprint
{
    uint64_t hash = 1469598103934665603ull;
    qint64 words = 0;
    void add(std::string_view word, qint64 rules)
    {
        for (unsigned char c : word)
            hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xFF) * 1099511628211ull;
        for (int k = 0; k < 8; ++k)
            hash = (hash ^ ((uint64_t(rules) >> (8 * k)) & 0xFF)) * 1099511628211ull;
        ++words;
    }
    std::string text() const { return std::to_string(words) + ":" + std::to_string(hash); }
};

// A checksum of the postings: the sum, modulo 2^64, of a hash of each word with its list of
// rules as stored (the list of a word has one form: its sorted identifiers, coded as they are).
// The order of the words does not change it, so it is kept up to date by taking away the words
// a write changes as they were and adding them as they become, and a list moved to another
// word, or changed behind the writers' backs, no longer adds up. Hashing the stored bytes
// rather than each decoded identifier keeps the check at open near the cost of reading them.
struct PostingSum
{
    uint64_t sum = 0;
    static uint64_t mix(uint64_t x)
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }
    // The part of the hash that depends on the word alone.
    static uint64_t key(std::string_view word)
    {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : word)
            h = (h ^ c) * 1099511628211ull;
        return h;
    }
    // A list as stored, eight bytes at a time (read as little-endian on any machine).
    static uint64_t list(const unsigned char* p, size_t n)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            h = (h ^ qFromLittleEndian<quint64>(p + i)) * 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
        }
        uint64_t tail = 0;
        for (size_t k = 0; i + k < n; ++k)
            tail |= uint64_t(p[i + k]) << (8 * k);
        return mix(h ^ tail);
    }
    static uint64_t entry(std::string_view word, const unsigned char* p, size_t n)
    {
        return mix(key(word) ^ list(p, n));
    }
    void add(std::string_view word, const unsigned char* p, size_t n) { sum += entry(word, p, n); }
    void remove(std::string_view word, const unsigned char* p, size_t n)
    {
        sum -= entry(word, p, n);
    }
    void add(std::string_view word, const std::string& blob)
    {
        add(word, reinterpret_cast<const unsigned char*>(blob.data()), blob.size());
    }
    std::string text() const { return std::to_string(sum); }
};

// The letters the search patterns put in one class (kaf and keheh; the yehs, alefs, waws and
// hamzas; heh and teh marbuta) as one letter, and Latin capitals as small ones. Every mapped
// letter keeps its UTF-8 length, so a folded text keeps the offsets of the text.
char32_t foldLetter(char32_t c)
{
    // LIKE's own folding first (Latin capitals), so that the folded words hold every run the
    // folded pattern holds.
    c = jet::foldLatin(c);
    switch (c) {
    case 0x06A9: // keheh
        return 0x0643;
    case 0x0621: case 0x0622: case 0x0623: case 0x0624: case 0x0625: case 0x0626: case 0x0627:
    case 0x0648: case 0x0649: case 0x064A: case 0x06CC:
        return 0x0627;
    case 0x0629:
        return 0x0647;
    default:
        return c;
    }
}

std::string foldedText(std::string_view s)
{
    std::string out(s);
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const char32_t c = decode(s, i);
        const char32_t f = foldLetter(c);
        if (f == c)
            continue;
        if (f < 0x80) {
            out[at] = char(f);
        } else if (f < 0x800) {
            out[at] = char(0xC0 | (f >> 6));
            out[at + 1] = char(0x80 | (f & 0x3F));
        }
        // Every folding keeps the length: capitals of two bytes become small of two bytes.
    }
    return out;
}

void putVarint(std::string& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// A word's rules as stored: the gaps between the sorted identifiers, as varints.
template<typename Ids>
void encodePostings(const Ids& ids, std::string& blob)
{
    blob.clear();
    uint64_t last = 0;
    for (const auto id : ids) {
        putVarint(blob, uint64_t(id) - last);
        last = uint64_t(id);
    }
}

// The identifiers back from a stored list; false when it is damaged (a gap of nothing, an
// identifier beyond `maxId` or below 0, a cut varint, or not `count` of them).
bool decodePostings(const unsigned char* p, int n, qint64 count, qint64 maxId,
                    std::vector<qint64>& ids)
{
    ids.clear();
    ids.reserve(size_t(std::max<qint64>(0, count)));
    uint64_t last = 0;
    for (int i = 0; i < n;) {
        uint64_t delta = 0;
        int shift = 0;
        while (true) {
            if (i >= n || shift > 56)
                return false;
            const unsigned char b = p[i++];
            delta |= uint64_t(b & 0x7F) << shift;
            shift += 7;
            if (!(b & 0x80))
                break;
        }
        if (delta == 0 && !ids.empty())
            return false;
        last += delta;
        if (last > uint64_t(std::max<qint64>(maxId, 0)))
            return false;
        ids.push_back(qint64(last));
    }
    return qint64(ids.size()) == count;
}

using Native = NativeRows;

bool hasTable(sqlite3* db, const char* name)
{
    Native q(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
    sqlite3_bind_text(q.stmt, 1, name, -1, SQLITE_STATIC);
    q.step();
    return sqlite3_column_int(q.stmt, 0) > 0;
}

std::string metaValue(sqlite3* db, const char* key)
{
    Native q(db, "SELECT Value FROM DorvinaIndexMeta WHERE Key=?1");
    sqlite3_bind_text(q.stmt, 1, key, -1, SQLITE_STATIC);
    if (!q.step())
        return {};
    std::string v(q.text(0));
    q.step();
    return v;
}

// What the index must agree with: rows, sum and largest of the identifiers.
std::string coverage(sqlite3* db)
{
    Native q(db, "SELECT count(*), total(Id), max(Id) FROM Rules");
    q.step();
    std::string v = std::to_string(sqlite3_column_int64(q.stmt, 0)) + ":"
                    + std::to_string(qint64(sqlite3_column_double(q.stmt, 1))) + ":"
                    + std::to_string(sqlite3_column_int64(q.stmt, 2));
    q.step();
    return v;
}

const char kRebuild[] = "rebuild it with: dorvina index";
// The layout of the index's tables and records; an index of another one is rebuilt.
const char kVersion[] = "2";

// Any change to the rules' identifiers or bodies marks the index stale and clears the
// checksum of its postings, so that setting the stale flag back by hand does not make the index
// trusted again.
#define DORVINA_INDEX_STALE                                                                        \
    " BEGIN UPDATE DorvinaIndexMeta SET Value='1' WHERE Key='stale'; UPDATE DorvinaIndexMeta SET " \
    "Value='' WHERE Key='postings'; END;"
const char kTriggers[] =
    "CREATE TRIGGER DorvinaIndexStaleInsert AFTER INSERT ON Rules" DORVINA_INDEX_STALE
    "CREATE TRIGGER DorvinaIndexStaleUpdate AFTER UPDATE OF Id, Body ON Rules" DORVINA_INDEX_STALE
    "CREATE TRIGGER DorvinaIndexStaleDelete AFTER DELETE ON Rules" DORVINA_INDEX_STALE;
#undef DORVINA_INDEX_STALE
const char kTriggerNames[] = "('DorvinaIndexStaleInsert', 'DorvinaIndexStaleUpdate', "
                             "'DorvinaIndexStaleDelete')";
const char kDropTriggers[] = "DROP TRIGGER IF EXISTS DorvinaIndexStaleInsert; DROP TRIGGER IF "
                             "EXISTS DorvinaIndexStaleUpdate; DROP TRIGGER IF EXISTS "
                             "DorvinaIndexStaleDelete;";
// The triggers that keep the index's record true are all there: without them, a change of the
// rules may have gone unrecorded.
bool triggersInPlace(sqlite3* db)
{
    Native triggers(db, (std::string("SELECT count(*) FROM sqlite_master WHERE type='trigger' "
                                     "AND tbl_name='Rules' AND name IN ")
                         + kTriggerNames)
                            .c_str());
    triggers.step();
    const bool inPlace = triggers.integer(0) == 3;
    triggers.step();
    return inPlace;
}

constexpr size_t kPieceWords = 400;
// A flag per identifier, as long as that makes no more than this many flags per rule (and a
// few more): the quickest union, with memory and time still bounded by the rules' number.
constexpr qint64 kFlagsPerRule = 64;
constexpr qint64 kDenseSlack = 65536;

} // namespace

namespace textindex {

std::u32string_view separators()
{
    static const std::u32string all = [] {
        std::u32string s;
        for (char32_t c = 0; c < 0x20; ++c)
            s.push_back(c);
        for (char32_t c : kSeparators)
            if (c >= 0x20)
                s.push_back(c);
        return s;
    }();
    return all;
}

void words(std::string_view s, std::vector<std::string_view>& out)
{
    size_t i = 0, start = std::string_view::npos;
    while (i < s.size()) {
        const size_t at = i;
        const char32_t c = decode(s, i);
        if (isSeparator(c)) {
            if (start != std::string_view::npos)
                out.push_back(s.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos)
        out.push_back(s.substr(start));
}

void drop(Connection& connection)
{
    connection.executeNative(QLatin1String(kDropTriggers)
                             + QLatin1String("DROP TABLE IF EXISTS DorvinaIndexWords; DROP TABLE "
                                             "IF EXISTS DorvinaIndexMeta;"));
}

BuildReport build(Connection& connection)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = connection.handle();
    BuildReport report;
    std::unordered_map<std::string, uint32_t> ids;
    std::vector<std::string> dictionary;
    // Each word's rules by their ordinal in identifier order (the rows come in that order), so
    // the lists cost four bytes an entry whatever the identifiers are; `ruleIds` maps back.
    std::vector<std::vector<uint32_t>> postings;
    std::vector<qint64> ruleIds;
    std::vector<qint64> nulls;
    {
        Native rows(db, "SELECT Id, Body FROM Rules ORDER BY Id");
        std::vector<std::string_view> found;
        while (rows.step()) {
            const qint64 id = sqlite3_column_int64(rows.stmt, 0);
            const uint32_t ordinal = uint32_t(ruleIds.size());
            ruleIds.push_back(id);
            ++report.rules;
            if (sqlite3_column_type(rows.stmt, 1) == SQLITE_NULL) {
                nulls.push_back(id);
                continue;
            }
            found.clear();
            words(rows.text(1), found);
            for (std::string_view w : found) {
                auto [it, inserted] = ids.try_emplace(std::string(w), uint32_t(dictionary.size()));
                if (inserted) {
                    dictionary.emplace_back(w);
                    postings.emplace_back();
                }
                std::vector<uint32_t>& list = postings[it->second];
                if (list.empty() || list.back() != ordinal)
                    list.push_back(ordinal);
            }
        }
    }
    // Words in byte order, so the stored index is the same for the same rules.
    std::vector<uint32_t> order(dictionary.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return dictionary[a] < dictionary[b]; });

    const QString coverageText = QString::fromStdString(coverage(db));
    Fingerprint fingerprint;
    PostingSum postingSum;
    connection.executeNative(QStringLiteral("BEGIN"));
    try {
        drop(connection);
        connection.executeNative(QStringLiteral(
            "CREATE TABLE DorvinaIndexMeta (Key TEXT PRIMARY KEY, Value TEXT);"
            "CREATE TABLE DorvinaIndexWords (Id INTEGER PRIMARY KEY, Word TEXT, Rules INTEGER, "
            "Postings BLOB);") + QLatin1String(kTriggers));
        {
            Native insert(db, "INSERT INTO DorvinaIndexWords (Id, Word, Rules, Postings) VALUES "
                              "(?1, ?2, ?3, ?4)");
            std::string blob;
            std::vector<qint64> list;
            qint64 wordId = 0;
            for (uint32_t i : order) {
                fingerprint.add(dictionary[i], qint64(postings[i].size()));
                list.clear();
                for (uint32_t ordinal : postings[i])
                    list.push_back(ruleIds[ordinal]);
                encodePostings(list, blob);
                postingSum.add(dictionary[i], blob);
                sqlite3_bind_int64(insert.stmt, 1, ++wordId);
                sqlite3_bind_text(insert.stmt, 2, dictionary[i].data(), int(dictionary[i].size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int64(insert.stmt, 3, qint64(list.size()));
                sqlite3_bind_blob(insert.stmt, 4, blob.data(), int(blob.size()), SQLITE_STATIC);
                insert.step();
                report.postings += qint64(list.size());
                report.bytes += qint64(dictionary[i].size() + blob.size());
            }
        }
        QString nullList;
        for (qint64 id : nulls)
            nullList += (nullList.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
        connection.executeNative(
            QStringLiteral("INSERT INTO DorvinaIndexMeta VALUES ('version', '%5'), ('stale', '0'), "
                           "('coverage', '%1'), ('nulls', '%2'), ('words', '%3'), "
                           "('postings', '%4');")
                .arg(coverageText, nullList, QString::fromStdString(fingerprint.text()),
                     QString::fromStdString(postingSum.text()), QLatin1String(kVersion)));
        connection.executeNative(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            connection.executeNative(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    report.words = qint64(dictionary.size());
    report.seconds = double(timer.nsecsElapsed()) / 1e9;
    return report;
}

QString unusableReason(Connection& connection)
{
    QString why = SearchAccelerator::disabledReason();
    if (!why.isEmpty())
        return why;
    TextIndexReader::open(connection.handle(), &why);
    return why;
}

namespace {

// The distinct words of a UTF-8 text.
std::vector<std::string_view> distinctWords(std::string_view utf8)
{
    std::vector<std::string_view> found;
    words(utf8, found);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::string idList(const std::vector<qint64>& ids)
{
    std::string text;
    for (qint64 id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

std::vector<qint64> parseIdList(const std::string& text)
{
    std::vector<qint64> ids;
    for (size_t at = 0; at < text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        ids.push_back(std::stoll(text.substr(at, comma - at)));
        at = comma + 1;
    }
    return ids;
}

} // namespace

Update::Update(Connection& connection) : m_connection(connection)
{
    sqlite3* db = connection.handle();
    m_hadIndex = hasTable(db, "DorvinaIndexMeta") && hasTable(db, "DorvinaIndexWords");
    m_usable = m_hadIndex && metaValue(db, "version") == kVersion && metaValue(db, "stale") == "0"
               && !metaValue(db, "postings").empty() && triggersInPlace(db)
               && metaValue(db, "coverage") == coverage(db);
    // The triggers would mark the index stale once per row written, each time at the cost of
    // journaling (and encrypting) the pages the row touched: marked once here instead, and
    // put back in finish(). A transaction rolled back puts them back by itself.
    if (m_hadIndex)
        connection.executeNative(QLatin1String(kDropTriggers)
                                 + QLatin1String("UPDATE DorvinaIndexMeta SET Value='1' WHERE "
                                                 "Key='stale';"));
}

Update::~Update() = default;

void Update::bodyReplacing(qint64 id, const QString& oldBody)
{
    if (!m_usable || m_tooMany)
        return;
    const QByteArray utf8 = oldBody.toUtf8();
    for (std::string_view w : distinctWords(std::string_view(utf8.constData(), size_t(utf8.size()))))
        m_formerWords.emplace_back(std::string(w), id);
}

void Update::ruleWritten(qint64 id)
{
    if (!m_usable || m_tooMany)
        return;
    if (qint64(m_written.size()) >= kMaxRules) {
        m_tooMany = true;
        m_written = {};
        m_formerWords = {};
        return;
    }
    m_written.push_back(id);
}

bool Update::finish()
{
    if (m_hadIndex)
        m_connection.executeNative(QLatin1String(kTriggers));
    if (!m_usable || m_tooMany)
        return false;
    sqlite3* db = m_connection.handle();
    std::sort(m_written.begin(), m_written.end());
    m_written.erase(std::unique(m_written.begin(), m_written.end()), m_written.end());

    // What each word loses and gains.
    struct Change
    {
        std::vector<qint64> removed, added;
    };
    std::unordered_map<std::string, Change> touched;
    for (auto& [word, id] : m_formerWords)
        touched[word].removed.push_back(id);
    std::vector<qint64> nulls = parseIdList(metaValue(db, "nulls"));
    {
        Native body(db, "SELECT Body FROM Rules WHERE Id=?1");
        for (qint64 id : m_written) {
            body.bind(1, id);
            if (!body.step())
                continue;
            const auto at = std::lower_bound(nulls.begin(), nulls.end(), id);
            if (body.isNull(0)) {
                if (at == nulls.end() || *at != id)
                    nulls.insert(at, id);
            } else {
                if (at != nulls.end() && *at == id)
                    nulls.erase(at);
                for (std::string_view w : distinctWords(body.text(0)))
                    touched[std::string(w)].added.push_back(id);
            }
            body.reset();
        }
    }

    if (!touched.empty()) {
        // The dictionary in its stored order, checked against its fingerprint as the reader
        // does: a damaged index is rebuilt, not patched.
        struct Entry
        {
            qint64 id;
            std::string word;
            qint64 rules;
        };
        std::vector<Entry> dictionary;
        {
            Native all(db, "SELECT Id, Word, Rules FROM DorvinaIndexWords ORDER BY Id");
            Fingerprint before;
            while (all.step()) {
                dictionary.push_back({all.integer(0), std::string(all.text(1)), all.integer(2)});
                before.add(dictionary.back().word, dictionary.back().rules);
            }
            if (before.text() != metaValue(db, "words"))
                return false;
        }
        // The checksum follows the pairs each word loses and gains (a wrong one stays wrong).
        PostingSum postingSum;
        postingSum.sum = std::strtoull(metaValue(db, "postings").c_str(), nullptr, 10);
        Native get(db, "SELECT Rules, Postings FROM DorvinaIndexWords WHERE Id=?1");
        Native put(db, "UPDATE DorvinaIndexWords SET Rules=?2, Postings=?3 WHERE Id=?1");
        Native remove(db, "DELETE FROM DorvinaIndexWords WHERE Id=?1");
        Native add(db, "INSERT INTO DorvinaIndexWords (Id, Word, Rules, Postings) VALUES (?1, ?2, "
                       "?3, ?4)");
        std::string blob;
        const auto store = [&](Native& q, qint64 wordId, const std::vector<qint64>& ids) {
            encodePostings(ids, blob);
            q.bind(1, wordId);
            sqlite3_bind_int64(q.stmt, 2, qint64(ids.size()));
            sqlite3_bind_blob(q.stmt, 3, blob.data(), int(blob.size()), SQLITE_STATIC);
            q.step();
        };
        std::vector<qint64> ids, kept;
        for (Entry& entry : dictionary) {
            const auto found = touched.find(entry.word);
            if (found == touched.end())
                continue;
            Change& change = found->second;
            get.bind(1, entry.id);
            if (!get.step())
                return false;
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(get.stmt, 1));
            const int bytes = sqlite3_column_bytes(get.stmt, 1);
            const bool whole = decodePostings(p, bytes, get.integer(0),
                                              std::numeric_limits<qint64>::max(), ids);
            postingSum.remove(entry.word, p, size_t(bytes));
            get.reset();
            if (!whole)
                return false;
            std::sort(change.removed.begin(), change.removed.end());
            kept.clear();
            std::set_difference(ids.begin(), ids.end(), change.removed.begin(),
                                change.removed.end(), std::back_inserter(kept));
            ids.clear();
            std::set_union(kept.begin(), kept.end(), change.added.begin(), change.added.end(),
                           std::back_inserter(ids));
            entry.rules = qint64(ids.size());
            if (ids.empty()) {
                remove.bind(1, entry.id);
                remove.step();
            } else {
                store(put, entry.id, ids);
                postingSum.add(entry.word, blob);
            }
            touched.erase(found);
        }
        // Words no body held before, after the others in the order of their bytes.
        std::vector<std::pair<std::string, std::vector<qint64>>> fresh;
        for (auto& [word, change] : touched)
            if (!change.added.empty())
                fresh.emplace_back(word, std::move(change.added));
        std::sort(fresh.begin(), fresh.end());
        qint64 nextId = dictionary.empty() ? 0 : dictionary.back().id;
        for (auto& [word, list] : fresh) {
            add.bind(1, ++nextId);
            add.bind(2, word);
            sqlite3_bind_int64(add.stmt, 3, qint64(list.size()));
            encodePostings(list, blob);
            sqlite3_bind_blob(add.stmt, 4, blob.data(), int(blob.size()), SQLITE_STATIC);
            add.step();
            postingSum.add(word, blob);
            dictionary.push_back({nextId, word, qint64(list.size())});
        }
        Fingerprint after;
        for (const Entry& entry : dictionary)
            if (entry.rules > 0)
                after.add(entry.word, entry.rules);
        Native stored(db, "UPDATE DorvinaIndexMeta SET Value=?2 WHERE Key=?1");
        for (const auto& [key, value] : {std::pair<const char*, std::string>{"words", after.text()},
                                         {"postings", postingSum.text()}}) {
            stored.bind(1, key);
            stored.bind(2, value);
            stored.step();
        }
    }
    Native meta(db, "UPDATE DorvinaIndexMeta SET Value=?2 WHERE Key=?1");
    const std::pair<const char*, std::string> values[] = {
        {"coverage", coverage(db)}, {"nulls", idList(nulls)}, {"stale", "0"}};
    for (const auto& [key, value] : values) {
        meta.bind(1, key);
        meta.bind(2, value);
        meta.step();
    }
    return true;
}

} // namespace textindex

struct TextIndexReader::Statement
{
    std::unique_ptr<Native> q;
};

TextIndexReader::~TextIndexReader() = default;

std::unique_ptr<TextIndexReader> TextIndexReader::open(sqlite3* db, QString* whyNot,
                                                       bool checkPostings)
{
    const auto refuse = [whyNot](const QString& why) -> std::unique_ptr<TextIndexReader> {
        if (whyNot)
            *whyNot = why;
        return nullptr;
    };
    try {
        if (!hasTable(db, "DorvinaIndexMeta") || !hasTable(db, "DorvinaIndexWords"))
            return refuse(QStringLiteral("the database has no search index"));
        if (metaValue(db, "version") != kVersion)
            return refuse(QStringLiteral("the search index is of another kind; ") + kRebuild);
        const std::string storedSum = metaValue(db, "postings");
        if (metaValue(db, "stale") != "0" || storedSum.empty()
            || metaValue(db, "coverage") != coverage(db))
            return refuse(QStringLiteral("the search index does not match the rules; ")
                          + kRebuild);
        if (!triggersInPlace(db))
            return refuse(QStringLiteral("the search index is not kept up to date (its "
                                         "triggers are missing); ")
                          + kRebuild);
        std::unique_ptr<TextIndexReader> reader(new TextIndexReader);
        reader->m_db = db;
        {
            Native max(db, "SELECT count(*), max(Id) FROM Rules");
            max.step();
            reader->m_ruleCount = max.integer(0);
            reader->m_maxId = max.integer(1);
            max.step();
        }
        Fingerprint fingerprint;
        // Every list is read and added up at open, at the cost of reading the index once
        // (the engine reads the pages of the words anyway; the long lists add their own). The
        // lists are decoded, and checked further, when a search reads them.
        PostingSum postingSum;
        {
            Native words(db, checkPostings
                                 ? "SELECT Id, Word, Rules, Postings FROM DorvinaIndexWords "
                                   "ORDER BY Id"
                                 : "SELECT Id, Word, Rules FROM DorvinaIndexWords ORDER BY Id");
            while (words.step()) {
                const std::string_view w = words.text(1);
                fingerprint.add(w, sqlite3_column_int64(words.stmt, 2));
                if (checkPostings)
                    postingSum.add(w,
                                   static_cast<const unsigned char*>(
                                       sqlite3_column_blob(words.stmt, 3)),
                                   size_t(sqlite3_column_bytes(words.stmt, 3)));
                reader->m_offsets.push_back(uint32_t(reader->m_blob.size()));
                reader->m_blob.append(w);
                reader->m_blob.push_back('\n');
                reader->m_wordIds.push_back(sqlite3_column_int64(words.stmt, 0));
            }
            reader->m_offsets.push_back(uint32_t(reader->m_blob.size()));
        }
        if (fingerprint.text() != metaValue(db, "words")
            || (checkPostings && postingSum.text() != storedSum))
            return refuse(QStringLiteral("the search index is damaged; ") + kRebuild);
        reader->m_folded = foldedText(reader->m_blob);
        // The rules whose body is NULL are recorded for the writers; a list that does not read
        // as numbers marks the index damaged.
        const std::string nulls = metaValue(db, "nulls");
        for (size_t at = 0; at < nulls.size();) {
            const size_t comma = std::min(nulls.find(',', at), nulls.size());
            (void)std::stoll(nulls.substr(at, comma - at));
            at = comma + 1;
        }
        reader->m_postings = std::make_unique<Statement>();
        reader->m_postings->q = std::make_unique<Native>(
            db, "SELECT Rules, Postings FROM DorvinaIndexWords WHERE Id=?1");
        return reader;
    } catch (const std::exception&) {
        return refuse(QStringLiteral("the search index is damaged; ") + kRebuild);
    }
}

std::vector<qint64> TextIndexReader::postings(qint64 wordId)
{
    Native& q = *m_postings->q;
    sqlite3_bind_int64(q.stmt, 1, wordId);
    const auto damaged = [] { return DbError(QStringLiteral("The search index is damaged.")); };
    if (!q.step())
        throw damaged();
    const qint64 count = sqlite3_column_int64(q.stmt, 0);
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(q.stmt, 1));
    const int n = sqlite3_column_bytes(q.stmt, 1);
    std::vector<qint64> ids;
    const bool whole = decodePostings(p, n, count, m_maxId, ids);
    q.step();
    if (!whole)
        throw damaged();
    return ids;
}

std::optional<std::vector<qint64>> TextIndexReader::candidates(std::string_view utf8Pattern,
                                                               size_t limit)
{
    const jet::LikePattern pattern(utf8Pattern);
    const std::vector<std::string> pieces = pattern.wordPieces(textindex::separators());
    if (pieces.empty())
        return std::nullopt;
    std::optional<std::vector<qint64>> result;
    for (const std::string& piece : pieces) {
        // A piece that many words hold narrows nothing worth its postings: left out (what is
        // left is still a superset of the matches).
        std::optional<std::vector<qint64>> found = lookup(piece, nullptr, kPieceWords);
        if (!found)
            continue;
        if (!result) {
            result = std::move(found);
        } else {
            std::vector<qint64> both;
            std::set_intersection(result->begin(), result->end(), found->begin(), found->end(),
                                  std::back_inserter(both));
            result = std::move(both);
        }
    }
    if (!result || result->size() > limit)
        return std::nullopt;
    return result;
}

std::optional<std::vector<qint64>> TextIndexReader::lookup(std::string_view utf8Pattern,
                                                           qint64* words, size_t maxWords)
{
    const jet::LikePattern pattern(utf8Pattern);
    if (!pattern.isInfixWithin(textindex::separators()))
        return std::nullopt;
    std::vector<size_t> matched;
    const auto word = [this](size_t i) {
        return std::string_view(m_blob).substr(m_offsets[i], m_offsets[i + 1] - m_offsets[i] - 1);
    };
    // Only words holding the pattern's longest plain run can match it; in the folded words
    // classes of one folded letter count as plain as well, which makes the run longer.
    const std::string& plain = pattern.requiredBytes();
    const std::string folded = pattern.foldedRequiredBytes(foldLetter);
    const bool useFolded = folded.size() > plain.size();
    const std::string& required = useFolded ? folded : plain;
    const std::string& haystack = useFolded ? m_folded : m_blob;
    if (!required.empty()) {
        size_t from = 0;
        while (from < haystack.size()) {
            const void* at = memmem(haystack.data() + from, haystack.size() - from,
                                    required.data(), required.size());
            if (!at)
                break;
            const size_t pos = size_t(static_cast<const char*>(at) - haystack.data());
            const size_t i =
                size_t(std::upper_bound(m_offsets.begin(), m_offsets.end(), uint32_t(pos))
                       - m_offsets.begin())
                - 1;
            if (pattern.matches(word(i)))
                matched.push_back(i);
            from = m_offsets[i + 1];
        }
    } else {
        for (size_t i = 0; i + 1 < m_offsets.size(); ++i)
            if (pattern.matches(word(i)))
                matched.push_back(i);
    }
    if (words)
        *words = qint64(matched.size());
    if (matched.size() > maxWords)
        return std::nullopt;
    return unite(matched);
}

std::vector<qint64> TextIndexReader::unite(const std::vector<size_t>& matched)
{
    if (matched.empty())
        return {};
    if (matched.size() == 1)
        return postings(m_wordIds[matched.front()]);
    std::vector<qint64> ids;
    if (m_maxId <= kFlagsPerRule * m_ruleCount + kDenseSlack) {
        // Identifiers not much more spread than the rules (the usual numbering): a flag per
        // identifier.
        std::vector<char> seen(size_t(m_maxId) + 1, 0);
        for (size_t i : matched)
            for (qint64 id : postings(m_wordIds[i]))
                seen[size_t(id)] = 1;
        for (size_t id = 0; id < seen.size(); ++id)
            if (seen[id])
                ids.push_back(qint64(id));
        return ids;
    }
    // Identifiers spread far beyond the rules' number: a flag per rule, found by the rule's
    // place among the sorted identifiers. A list is sorted, so each search starts where the
    // one before ended and gallops forward.
    const std::vector<qint64>& all = ruleIds();
    std::vector<char> seen(all.size(), 0);
    for (size_t i : matched) {
        auto at = all.begin();
        for (qint64 id : postings(m_wordIds[i])) {
            size_t step = 1;
            auto from = at;
            while (all.end() - from > qint64(step) && *(from + qint64(step)) < id) {
                from += qint64(step);
                step *= 2;
            }
            const auto to = all.end() - from > qint64(step) ? from + qint64(step) + 1 : all.end();
            at = std::lower_bound(from, to, id);
            if (at == all.end() || *at != id)
                throw DbError(QStringLiteral("The search index is damaged."));
            seen[size_t(at - all.begin())] = 1;
        }
    }
    for (size_t k = 0; k < seen.size(); ++k)
        if (seen[k])
            ids.push_back(all[k]);
    return ids;
}

const std::vector<qint64>& TextIndexReader::ruleIds()
{
    if (m_ruleIds.empty()) {
        Native all(m_db, "SELECT Id FROM Rules");
        while (all.step())
            m_ruleIds.push_back(all.integer(0));
        std::sort(m_ruleIds.begin(), m_ruleIds.end());
    }
    return m_ruleIds;
}

} // namespace dorvina
