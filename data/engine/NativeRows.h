#pragma once

// A prepared statement in SQLite's own dialect that yields rows, for the data layer's own
// bulk readers (the word index, the rule exporter). Not part of the engine layer's interface.

#include "DbError.h"

#include <QString>

#include <sqlcipher/sqlite3.h>

#include <string_view>

namespace dorvina {

struct NativeRows
{
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;

    NativeRows(sqlite3* d, const char* sql) : db(d)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~NativeRows() { sqlite3_finalize(stmt); }
    NativeRows(const NativeRows&) = delete;
    NativeRows& operator=(const NativeRows&) = delete;

    // The next row; false (and ready to run again) after the last.
    bool step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(stmt);
        return false;
    }
    // Makes it ready to run again before its last row was read.
    void reset() { sqlite3_reset(stmt); }

    void bind(int index, qint64 value) { sqlite3_bind_int64(stmt, index, value); }
    void bind(int index, std::string_view utf8)
    {
        sqlite3_bind_text(stmt, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    bool isNull(int col) { return sqlite3_column_type(stmt, col) == SQLITE_NULL; }
    qint64 integer(int col) { return sqlite3_column_int64(stmt, col); }
    std::string_view text(int col)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return t ? std::string_view(t, size_t(sqlite3_column_bytes(stmt, col)))
                 : std::string_view();
    }
    QString string(int col)
    {
        const std::string_view t = text(col);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
};

} // namespace dorvina
