// The translation of statements into SQLite's dialect. A refusal (DbError) is an answer; a
// translation SQLite takes must be exactly one statement, whatever the text held.

#include "DbError.h"
#include "JetDialect.h"

#include <QString>

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Tables of the rules database's shape, so that real statements get past the parser.
sqlite3* database()
{
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK
            || sqlite3_exec(d,
                            "CREATE TABLE RuleGroups (Id INTEGER PRIMARY KEY, GroupTitle TEXT);"
                            "CREATE TABLE Rules (Id INTEGER PRIMARY KEY, Title TEXT, "
                            "ApprovalDate TEXT, RuleGroup INTEGER, Mansokh BOOLEAN, Body TEXT);"
                            "CREATE VIEW RuleNamesWithYear AS SELECT Id, Title, RuleGroup, "
                            "substr(ApprovalDate, 1, 4) AS Sal FROM Rules;",
                            nullptr, nullptr, nullptr)
                   != SQLITE_OK)
            abort();
        return d;
    }();
    return db;
}

bool blank(const char* s)
{
    for (; *s; ++s)
        if (!strchr(" \t\r\n\f\v", *s))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString statement =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray sql;
    try {
        sql = dorvina::jet::translate(statement).toUtf8();
    } catch (const dorvina::DbError&) {
        return 0;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(database(), sql.constData(), int(sql.size()), &stmt, &tail) == SQLITE_OK
        && stmt && !blank(tail)) {
        fprintf(stderr, "a second statement after the translation: %s\n", tail);
        abort();
    }
    sqlite3_finalize(stmt);
    return 0;
}
