#pragma once

#include "DbError.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The engine layer: one connection to the encrypted rules database and queries on it with a
// static cursor. Statements are given in the rules database's dialect (see JetDialect.h).
namespace dorvina {

// What a connection asks of the search index before it prepares a statement: the statement
// (SQLite's dialect) with what the index decides put in, unchanged when there is nothing to do;
// `explain`, when given, receives one line per LIKE predicate on a title or body. The index
// layer above provides it and installs its maker; without one, statements run as written.
class StatementAccelerator
{
public:
    virtual ~StatementAccelerator() = default;
    virtual std::string rewrite(const std::string& sql, QStringList* explain = nullptr) = 0;
};

// Makes the accelerator of a connection just opened on `db`.
using AcceleratorMaker = std::unique_ptr<StatementAccelerator> (*)(sqlite3* db);
// Called once, before the first connection opens, by the layer that provides the accelerator.
void installAcceleratorMaker(AcceleratorMaker maker);

// One stored value. Text is kept as Unicode; yes/no columns are read back as "True"/"False".
struct Value
{
    enum Type : unsigned char { Null, Integer, Real, Text };
    Type type = Null;
    bool boolean = false; // the column is a yes/no column
    qint64 integer = 0;
    double real = 0;
    QString text;
};

class Field
{
public:
    Field(const QString& name, const Value& value) : m_name(name), m_value(&value) {}
    const QString& name() const { return m_name; }
    bool isNull() const { return m_value->type == Value::Null; }
    // Empty for a missing value, decimal text for numbers, "True"/"False" for yes/no.
    QString asString() const;
    // Throws DbError when the value is not a whole number.
    qint64 asInteger() const;
    // Throws DbError when the value is neither a number nor "True"/"False".
    bool asBoolean() const;

private:
    QString m_name;
    const Value* m_value;
};

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection string of the rules database (key=value pairs separated by ";").
    // Setting it closes the connection; it opens again at the next statement.
    void setConnectionString(const QString& connectionString);
    const QString& connectionString() const { return m_connectionString; }
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // A connection to a rules database names a table every such file holds: opening a file
    // without it (an empty file, some other database) then fails as a damaged file does,
    // before any statement runs. Connections that build a file name none.
    void setRequiredTable(const QString& table) { m_requiredTable = table; }

    // Opens the file named by "Data Source" (relative to the current directory), never
    // creating it. Throws DbError with a message naming the file when it is missing, damaged,
    // not a rules database, locked or opened with the wrong password.
    void open();
    sqlite3* handle();

    // What the file's quick check found: empty for a sound file, else the engine's first
    // complaint. The check runs once per opening, before the first statement that would
    // write (or when this is first asked), and its verdict is kept: reading never waits for
    // it. A damaged file may still be read, but nothing is written to it: every statement
    // that would change it throws DbError(damagedMessage()).
    const QString& damage();
    QString damagedMessage();
    // Throws DbError(damagedMessage()) when the file is damaged (opening it first).
    void refuseWritesIfDamaged();

    // Runs a statement without rows.
    void execute(const QString& statement);
    // Runs statements in SQLite's own dialect (schema work of the database builder).
    void executeNative(const QString& statements);

    // The search accelerator of the open connection (null while closed).
    StatementAccelerator* accelerator() const { return m_accelerator.get(); }
    // One line per LIKE predicate on a title or body of the statement: the path it takes (the
    // search index or the scan) and what the index found. Runs nothing else.
    QStringList explain(const QString& statement);
    qint64 lastInsertId();

    // The file's encryption, for the builder of new files.
    static void applyKey(sqlite3* db, const QString& password);
    // Creates a new, empty database file encrypted with `password`; fails if it exists.
    static void createFile(const QString& path, const QString& password);

private:
    QString m_connectionString;
    QString m_requiredTable;
    sqlite3* m_db = nullptr;
    std::unique_ptr<StatementAccelerator> m_accelerator;
    QString m_path;
    bool m_checked = false;
    QString m_damage;
};

// A write transaction taken at once (before anything is read), so that a check and the write
// that depends on it cannot interleave with another program's; a second writer waits for it
// (the busy timeout). Rolled back unless committed.
class WriteTransaction
{
public:
    explicit WriteTransaction(Connection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

// A prepared statement in SQLite's own dialect with values bound by position (from 1), for
// writing many rows quickly. run() steps it once and makes it ready for the next values.
class NativeStatement
{
public:
    NativeStatement(Connection& connection, const char* sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;
    void bind(int index, qint64 value);
    void bind(int index, const QString& value);
    void bindNull(int index);
    void run();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A statement with rows, read whole when it is opened (a static cursor): the row count is
// known at once and the current row can be set freely. Rows stay valid until the next open or
// close.
class Query
{
public:
    explicit Query(Connection& connection);

    // The statement text, as lines (joined with line breaks when run).
    void clearSql() { m_sql.clear(); }
    void addSql(const QString& line) { m_sql.append(line); }
    void setSql(const QString& text) { m_sql = QStringList{text}; }
    QString sql() const { return m_sql.join(QLatin1Char('\n')); }

    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Runs the statement as one without rows.
    void execSql();

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void first() { m_current = 0; }
    void next();
    void prior();
    void last() { m_current = m_rows.empty() ? 0 : int(m_rows.size()) - 1; }
    bool eof() const { return m_current >= int(m_rows.size()); }
    // 1-based number of the current row; 0 when there are no rows.
    int recNo() const;
    void setRecNo(int recNo);

    int fieldCount() const { return int(m_columns.size()); }
    QStringList fieldNames() const { return m_columns; }
    // The current row's fields. Throw DbError when there is no current row or no such field.
    Field field(int index) const;
    Field fieldByName(const QString& name) const;
    int fieldIndex(const QString& name) const; // -1 when missing; names are case-blind

    // Direct access for lists bound to the query.
    const std::vector<Value>& row(int index) const { return m_rows[size_t(index)]; }
    // Removes a fetched row from the cursor (after its row was deleted in the table).
    void dropRow(int index);

    // Bytes the fetched rows hold (for measurements).
    qint64 memoryUsage() const;

private:
    const std::vector<Value>& currentRow() const;

    Connection& m_connection;
    QStringList m_sql;
    QStringList m_columns;
    std::vector<std::vector<Value>> m_rows;
    int m_current = 0;
    bool m_open = false;
};

// A whole table opened by its name, for listing and deleting the current row.
class Table
{
public:
    Table(Connection& connection, const QString& tableName);
    void open();
    void close() { m_query.close(); }
    Query& rows() { return m_query; }
    // Deletes the current row from the table; the row after it becomes current.
    void deleteCurrent();

private:
    Connection& m_connection;
    QString m_name;
    Query m_query;
};

} // namespace dorvina
