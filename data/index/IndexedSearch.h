#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace dorvina {

class TextIndexReader;

// Speeds up statements that search the rules' bodies, without changing their rows.
//
// In a statement's WHERE clause each predicate "Body like '<pattern>'" (or "Rules.Body") whose
// pattern the word index decides is replaced by the rules the index found; every other
// predicate is left to the scan. A statement with NOT, IS, CASE or ESCAPE anywhere, or without
// Rules in it, is left whole. The environment variable DORVINA_NO_INDEX=1 turns this off.
//
// Every connection opened in a program that links this library gets one (installed when the
// program starts; the library's link options keep this file in every such program).
class SearchAccelerator final : public StatementAccelerator
{
public:
    explicit SearchAccelerator(sqlite3* db);
    ~SearchAccelerator() override;

    // The statement (SQLite's dialect) with what the index decides put in; unchanged when
    // there is nothing to do. `explain`, when given, receives one line per LIKE predicate on a
    // title or body: the path it takes and, for the index, the words and rules it found.
    std::string rewrite(const std::string& sql, QStringList* explain = nullptr) override;

    static bool disabledByEnvironment();
    // Why the environment keeps the index out of use; empty when it does not.
    static QString disabledReason();

    // The rules found for the predicate numbered `set` (sorted), or null when no longer kept.
    const std::vector<long long>* foundRules(int set) const;

private:
    TextIndexReader* reader();

    sqlite3* m_db;
    std::unique_ptr<TextIndexReader> m_reader;
    bool m_opened = false;
    QString m_whyNot;
    std::pair<long long, long long> m_marks{-1, -1}; // writes seen when the index was read
    std::string m_state;                             // its stale flag and fingerprint then
    // The found rules of recent predicates, by number, for the hit function.
    std::unordered_map<int, std::vector<long long>> m_sets;
    std::deque<int> m_setOrder;
    int m_nextSet = 1;
};

} // namespace dorvina
