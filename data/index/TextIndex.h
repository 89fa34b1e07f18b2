#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace dorvina {

class Connection;

// The word index of the rules' bodies, kept inside the (encrypted) database beside them.
//
// A body is cut into words at a fixed set of separators (white space, ZWNJ, punctuation); the
// index holds every distinct word with the sorted identifiers of the rules whose body holds
// it. A LIKE pattern "%X%" whose X cannot match a separator matches a body exactly when it
// matches one of the body's words, so such a pattern is answered from the words alone: the
// words that match it are found in the dictionary and their identifiers united. Any other
// pattern is left to the scan.
//
// The index records what it covers (the rows of Rules, the sum of their identifiers) and
// triggers on Rules mark it stale when the table changes; a stale, missing or damaged index is
// not used, and searches scan as they would without one.
namespace textindex {

// The characters words are cut at.
std::u32string_view separators();
// The words of a UTF-8 text, in order (repeats included).
void words(std::string_view utf8, std::vector<std::string_view>& out);

struct BuildReport
{
    qint64 rules = 0;
    qint64 words = 0;      // distinct
    qint64 postings = 0;   // (word, rule) pairs
    qint64 bytes = 0;      // of the stored words and postings
    double seconds = 0;
};

// (Re)builds the index of `connection`'s Rules in one transaction.
BuildReport build(Connection& connection);
// Removes the index (a database without one works as before).
void drop(Connection& connection);

// Why an index is not used; empty when it is.
QString unusableReason(Connection& connection);

// Keeps the index right while rules are written inside the caller's transaction, at the cost
// of the words those rules hold rather than of the whole index. Made before the writes, told
// of every rule added or whose body changed, and finished before the commit: the words of the
// former and the new bodies get their lists of rules rewritten, new words are added after the
// others, and the index's record of what it covers is renewed, so that it is used at once.
class Update
{
public:
    // Rules beyond which rebuilding the whole index is the cheaper way.
    static constexpr qint64 kMaxRules = 20000;

    // Inside the caller's write transaction, before the writes.
    explicit Update(Connection& connection);
    ~Update();
    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;

    bool hadIndex() const { return m_hadIndex; }

    // Before the body of an existing rule is overwritten: the body it had.
    void bodyReplacing(qint64 id, const QString& oldBody);
    // A rule added, or whose body changed.
    void ruleWritten(qint64 id);
    qint64 rulesWritten() const { return qint64(m_written.size()); }

    // Rewrites what the rules told of changed; must run before the commit (a transaction
    // rolled back needs nothing). False when that is not the way: there was no usable index,
    // too many rules changed, or the index turned out damaged; the index is then left marked
    // stale, and the caller rebuilds it after its commit if the database has one.
    bool finish();

private:
    Connection& m_connection;
    bool m_hadIndex = false;
    bool m_usable = false;
    bool m_tooMany = false;
    std::vector<qint64> m_written;
    std::vector<std::pair<std::string, qint64>> m_formerWords; // (word, rule)
};

} // namespace textindex

// The index as a connection reads it: the dictionary in memory, postings read on demand.
class TextIndexReader
{
public:
    // Null when the database has no usable index (the reason is kept for messages). The
    // postings are checked against their checksum unless `checkPostings` is false (for
    // measuring what the check costs).
    static std::unique_ptr<TextIndexReader> open(sqlite3* db, QString* whyNot,
                                                 bool checkPostings = true);
    ~TextIndexReader();

    // The identifiers of the rules whose body matches `utf8Pattern`, sorted; nothing when the
    // index cannot decide the pattern (the caller scans). `candidates` receives the number of
    // dictionary words that matched. Throws DbError for a damaged index or an invalid pattern.
    // With `maxWords`, nothing as well when more dictionary words than that match.
    std::optional<std::vector<qint64>> lookup(std::string_view utf8Pattern, qint64* words = nullptr,
                                              size_t maxWords = size_t(-1));
    // For a pattern the index cannot decide: the rules that may match it (sorted; every rule
    // that matches is among them), found from the words of its pieces between separators;
    // nothing when the pattern has no such piece or more than `limit` rules may match.
    std::optional<std::vector<qint64>> candidates(std::string_view utf8Pattern, size_t limit);

private:
    TextIndexReader() = default;
    std::vector<qint64> postings(qint64 wordId);
    // The rules of the words numbered `matched` (places in the dictionary), sorted, each once.
    std::vector<qint64> unite(const std::vector<size_t>& matched);
    // Every rule's identifier, sorted; read when first needed.
    const std::vector<qint64>& ruleIds();

    sqlite3* m_db = nullptr;
    std::string m_blob;              // the words, each followed by '\n'
    std::string m_folded;            // m_blob with the letters of a class made one (same bytes)
    std::vector<uint32_t> m_offsets; // start of word i in m_blob; one extra at the end
    std::vector<qint64> m_wordIds;
    qint64 m_maxId = 0;
    qint64 m_ruleCount = 0;
    std::vector<qint64> m_ruleIds;
    struct Statement;
    std::unique_ptr<Statement> m_postings;
};

} // namespace dorvina
