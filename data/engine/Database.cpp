/*
 * Opens a rules database file through SQLite, with an optional cipher key. It checks the provider
 * and the data source named in the connection string first, then registers a LIKE function and a
 * PERSIAN collation and, if one is installed, a statement accelerator. Statements are translated
 * from the rules database's dialect, optionally rewritten by the accelerator, and prepared.
 * Query::open reads every result row into memory as Values behind a movable cursor. The file's
 * damage check runs lazily, at the first write attempt. A damaged file then gets an authorizer
 * that denies writes, and callers get a damaged-file message.
 */
#include "Database.h"

#include <QRegularExpression>

#include "ConnectionString.h"
#include "JetDialect.h"
#include "JetLike.h"

#include <QDir>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>
#include <unicode/ucol.h>

#include <cstring>
#include <string>

namespace dorvina {
namespace {

// The only Provider value open() accepts, compared without regard to case.
constexpr const char* kProvider = "Microsoft.Jet.OLEDB.4.0";
// Writers of other processes are waited for, not failed.
constexpr int kBusyTimeoutMs = 60000;

// The message of the latest failure on that connection handle.
QString engineMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The file's quick check: empty when it passes (or another program's write kept it from
// running: no verdict), else the engine's first complaint. Pages that fail their
// authentication code make the check itself fail; that is damage too.
QString quickCheck(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    // A check that cannot even be prepared counts as damage, with the engine's message as the
    // verdict.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK)
        return engineMessage(db);
    QString verdict;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // The first complaint, without the line that names the schema ("*** in database
        // main ***").
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // A null text becomes empty; the loop keeps the first line that does not start with "***".
        for (const QString& line : QString::fromUtf8(text ? text : "").split(u'\n')) {
            verdict = line.trimmed();
            if (!verdict.startsWith(QLatin1String("***")))
                break;
        }
        // A sole "ok" means the file passed. Only "***" lines, or none at all, give the generic
        // verdict.
        if (verdict == QLatin1String("ok"))
            verdict.clear();
        else if (verdict.isEmpty() || verdict.startsWith(QLatin1String("***")))
            verdict = QStringLiteral("the quick check failed");
    } else if (rc != SQLITE_DONE && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
        // Any other step failure also counts as damage; SQLITE_DONE, busy and locked leave the
        // verdict empty.
        verdict = engineMessage(db);
    }
    sqlite3_finalize(stmt);
    return verdict;
}

// On a damaged file the engine itself refuses whatever writes to the file (the temporary
// database stays writable), behind the checks that give the damaged-file message.
int refuseWrites(void*, int action, const char*, const char*, const char* database, const char*)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        // A null database name is denied as well; only writes aimed at "temp" go through.
        return database && std::strcmp(database, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// ---- LIKE -------------------------------------------------------------------------------

// Whether the schema names a table (or stored query) of this name, in any case.
bool hasTable(sqlite3* db, const QString& name)
{
    sqlite3_stmt* stmt = nullptr;
    // If this lookup cannot be prepared, the table counts as missing, so open() reports the file
    // as not a rules database.
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND "
                           "name = ?1 COLLATE NOCASE",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return false;
    const QByteArray utf8 = name.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, since utf8 dies at the end of this
    // function.
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

void deleteLikePattern(void* p)
{
    delete static_cast<jet::LikePattern*>(p);
}

// Replaces SQLite's like(X, Y), which evaluates "Y LIKE X": argv[0] is the pattern and argv[1] is
// the tested text. The result is 1 or 0, or NULL when either side is NULL.
void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL, as for any comparison with a missing value
    // A compiled pattern kept from an earlier row of the same statement is reused, so a constant
    // pattern is compiled only once.
    auto* pattern = static_cast<jet::LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int size = sqlite3_value_bytes(argv[0]);
        try {
            // A pattern that does not compile becomes an SQL error of the statement, carrying the
            // pattern's own message.
            pattern = new jet::LikePattern(std::string_view(text ? text : "", size_t(size)));
        } catch (const DbError& e) {
            sqlite3_result_error(ctx, e.what(), -1);
            return;
        }
        // SQLite keeps the compiled pattern while the pattern argument stays the same.
        sqlite3_set_auxdata(ctx, 0, pattern, deleteLikePattern);
        // sqlite3_set_auxdata may free the pattern at once when it cannot keep it, so the pointer
        // is read back instead of reusing the local one.
        pattern = static_cast<jet::LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) { // not kept (out of memory): compile for this call only
            const jet::LikePattern once(std::string_view(text ? text : "", size_t(size)));
            const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(ctx, once.matches(std::string_view(
                                        value ? value : "", size_t(sqlite3_value_bytes(argv[1])))));
            return;
        }
    }
    const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int size = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, pattern->matches(std::string_view(value ? value : "", size_t(size))));
}

// ---- Text collation -----------------------------------------------------------------------
// Equality is the stored text's, blind to the case of Latin letters (as the rules database
// compares text); order is Persian alphabetical order. The order is taken on the folded text,
// so texts that are equal are never ordered apart.

std::string foldedUtf8(const char* s, int n, bool& changed)
{
    // Lower-cases A-Z and the two-byte UTF-8 letters U+00C0..U+00DE, except U+00D7, by adding 32.
    // For example, C3 89 (U+00C9) becomes C3 A9 (U+00E9). All other bytes are copied unchanged.
    std::string out(s, size_t(n));
    changed = false;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = out[i];
        if (c >= 'A' && c <= 'Z') {
            out[i] = char(c + 32);
            changed = true;
        } else if (c == 0xC3 && i + 1 < out.size()) { // U+00C0..U+00DE, but not U+00D7
            const unsigned char d = out[i + 1];
            if (d >= 0x80 && d <= 0x9E && d != 0x97) {
                out[i + 1] = char(d + 32);
                changed = true;
            }
            // The second byte of the pair is skipped, so it is never taken as a lead byte; a
            // trailing lone C3 byte is left as it is.
            ++i;
        }
    }
    return out;
}

// Texts that fold to the same bytes compare equal. Otherwise the "fa" collator orders the folded
// texts. When the collator fails, or calls two different folded texts equal, byte order decides.
// So the result is 0 only for folded-equal texts, which keeps equality and order consistent.
int persianCompare(void* collator, int na, const void* a, int nb, const void* b)
{
    bool changedA = false, changedB = false;
    const std::string fa = foldedUtf8(static_cast<const char*>(a), na, changedA);
    const std::string fb = foldedUtf8(static_cast<const char*>(b), nb, changedB);
    if (fa == fb)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        ucol_strcollUTF8(static_cast<UCollator*>(collator), fa.data(), int32_t(fa.size()),
                         fb.data(), int32_t(fb.size()), &status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    return fa < fb ? -1 : 1;
}

void closeCollator(void* collator)
{
    ucol_close(static_cast<UCollator*>(collator));
}

void registerFunctions(sqlite3* db)
{
    // Registering "like" with two arguments takes over SQLite's built-in LIKE operator for this
    // connection.
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            likeFunction, nullptr, nullptr);
    UErrorCode status = U_ZERO_ERROR;
    // A failure here throws out of open(), whose catch closes the half-opened handle.
    UCollator* collator = ucol_open("fa", &status);
    if (U_FAILURE(status) || !collator)
        throw DbError(QStringLiteral("The Persian collation is not available: %1")
                          .arg(QString::fromUtf8(u_errorName(status))));
    // The collation owns the collator: closeCollator frees it when the collation is replaced or
    // the connection is closed.
    sqlite3_create_collation_v2(db, "PERSIAN", SQLITE_UTF8, collator, persianCompare,
                                closeCollator);
}

// Takes the declared column type, upper-cased. Any type containing BOOL or YESNO counts as
// boolean, as does exactly BIT. Expression columns have no declared type and are never boolean.
bool isBooleanType(const char* declared)
{
    if (!declared)
        return false;
    const QByteArray t = QByteArray(declared).toUpper();
    return t.contains("BOOL") || t.contains("YESNO") || t == "BIT";
}

} // namespace

// ---- Field ----------------------------------------------------------------------------------

QString Field::asString() const
{
    const Value& v = *m_value;
    switch (v.type) {
    case Value::Null:
        return {};
    case Value::Integer:
        // Columns read as yes/no print as True or False, not as numbers.
        if (v.boolean)
            return v.integer ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(v.integer);
    case Value::Real:
        if (v.boolean)
            return v.real != 0 ? QStringLiteral("True") : QStringLiteral("False");
        // Fifteen significant digits, so for example 0.1 prints as 0.1 and not with binary noise.
        return QString::number(v.real, 'g', 15);
    case Value::Text:
        return v.text;
    }
    return {};
}

qint64 Field::asInteger() const
{
    const Value& v = *m_value;
    switch (v.type) {
    case Value::Null:
        return 0;
    case Value::Integer:
        return v.integer;
    case Value::Real:
        // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qRound64(v.real);
    case Value::Text: {
        bool ok = false;
        // Surrounding blanks are allowed; any other non-integer text, such as "1.5", throws.
        const qint64 n = v.text.trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(v.text));
        return n;
    }
    }
    return 0;
}

bool Field::asBoolean() const
{
    const Value& v = *m_value;
    switch (v.type) {
    case Value::Null:
        return false;
    case Value::Integer:
        return v.integer != 0;
    case Value::Real:
        return v.real != 0;
    case Value::Text:
        // Only the words True and False, in any case, are accepted. Text from yes/no columns
        // reaches here already turned into integers by Query::open.
        if (v.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        throw DbError(QStringLiteral("'%1' is not a valid boolean value").arg(v.text));
    }
    return false;
}

// ---- Connection -----------------------------------------------------------------------------

namespace {
// Process-wide: open() reads it for each new connection, so connections opened before it is
// installed get no accelerator.
AcceleratorMaker theAcceleratorMaker = nullptr;
}

void installAcceleratorMaker(AcceleratorMaker maker)
{
    theAcceleratorMaker = maker;
}

Connection::Connection() = default;

QStringList Connection::explain(const QString& statement)
{
    // handle() opens the connection if needed. Without an accelerator, the list stays empty.
    handle();
    QStringList lines;
    const std::string sql = jet::translate(statement).toUtf8().toStdString();
    if (m_accelerator)
        m_accelerator->rewrite(sql, &lines);
    return lines;
}

Connection::~Connection()
{
    close();
}

void Connection::setConnectionString(const QString& connectionString)
{
    // Closing first makes the next handle() reopen with the new settings.
    close();
    m_connectionString = connectionString;
}

void Connection::close()
{
    // The damage verdict belongs to the open file, so a reopened file is checked afresh.
    m_checked = false;
    m_damage.clear();
    // The accelerator was made from this handle, so it is released before the handle is closed.
    m_accelerator.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connection::applyKey(sqlite3* db, const QString& password)
{
    // An empty password sets no key, so the file is opened as plain SQLite.
    if (password.isEmpty())
        return;
    const QByteArray key = password.toUtf8();
    std::string sql = "PRAGMA key = '";
    for (char c : key)
        sql += c == '\'' ? std::string("''") : std::string(1, c);
    sql += "'; PRAGMA cipher_page_size = 4096;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "cannot set the key");
        sqlite3_free(error);
        throw DbError(message);
    }
}

void Connection::open()
{
    if (m_db)
        return;
    const ConnectionString settings(m_connectionString);
    const QString provider = settings.value(QStringLiteral("Provider"));
    // A missing Provider gives an empty value and fails here as well.
    if (provider.compare(QLatin1String(kProvider), Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("Provider cannot be found: '%1'.").arg(provider));
    const QString source = settings.value(QStringLiteral("Data Source"));
    if (source.isEmpty())
        throw DbError(QStringLiteral("No data source is named in the connection string."));
    // A relative Data Source is resolved against the process's current directory.
    const QString path = QDir::current().absoluteFilePath(source);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
    const auto notRulesDatabase = [&path] {
        return DbError(QStringLiteral("Cannot open database '%1': not a valid password, or the "
                                      "file is damaged or is not a rules database.")
                           .arg(path));
    };
    // The engine takes an empty file for a new database and would write one into it.
    if (!m_requiredTable.isEmpty() && info.size() == 0)
        throw notRulesDatabase();

    sqlite3* db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    // The read-write open is tried first; if it fails, the read-only open below still lets the
    // file be read.
    int rc = sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) { // a file we may only read is still opened, for reading
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = db ? engineMessage(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("Could not use '%1': %2.").arg(path, message));
    }
    try {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        applyKey(db, settings.value(QStringLiteral("Jet OLEDB:Database Password")));
        // The first read of the file shows whether the password fits it.
        char* error = nullptr;
        // With a wrong key or a non-database file, this first read fails with NOTADB or CORRUPT.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error);
        sqlite3_free(error);
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
            throw notRulesDatabase();
        // Reaching this means the busy timeout set above ran out.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw DbError(QStringLiteral("Could not use '%1'; file already in use.").arg(path));
        if (rc != SQLITE_OK)
            throw DbError(
                QStringLiteral("Cannot open database '%1': %2.").arg(path, engineMessage(db)));
        if (!m_requiredTable.isEmpty() && !hasTable(db, m_requiredTable))
            throw notRulesDatabase();
        registerFunctions(db);
        if (theAcceleratorMaker)
            m_accelerator = theAcceleratorMaker(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    m_path = path;
    m_db = db;
}

const QString& Connection::damage()
{
    // A write into a damaged file would report success and make the damage worse. The check
    // reads the whole file (seconds for a large one), so only a connection that writes pays it.
    sqlite3* db = handle();
    if (!m_checked) {
        // The check runs only once per open file; a clean verdict stays cached until close().
        m_damage = quickCheck(db);
        m_checked = true;
        if (!m_damage.isEmpty())
            sqlite3_set_authorizer(db, refuseWrites, nullptr);
    }
    return m_damage;
}

QString Connection::damagedMessage()
{
    return QStringLiteral("Cannot update database '%1': the file is damaged (%2). It can be read, "
                          "but nothing is written to it.")
        .arg(m_path, damage());
}

void Connection::refuseWritesIfDamaged()
{
    if (!damage().isEmpty())
        throw DbError(damagedMessage());
}

// BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so later writes in
// the transaction cannot fail for the lock. The damage check runs before the lock is taken.
WriteTransaction::WriteTransaction(Connection& connection) : m_connection(connection)
{
    m_connection.refuseWritesIfDamaged();
    m_connection.executeNative(QStringLiteral("BEGIN IMMEDIATE"));
}

WriteTransaction::~WriteTransaction()
{
    // Errors of this rollback are ignored, since a destructor must not throw.
    if (m_done || !m_connection.isOpen())
        return;
    sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit()
{
    m_connection.executeNative(QStringLiteral("COMMIT"));
    // If COMMIT throws, m_done stays false and the destructor rolls back.
    m_done = true;
}

void Connection::createFile(const QString& path, const QString& password)
{
    // This check keeps an existing file from being opened and changed.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("The file '%1' already exists.").arg(path));
    sqlite3* db = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    if (sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        const QString message = db ? engineMessage(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("Cannot create '%1': %2.").arg(path, message));
    }
    try {
        applyKey(db, password);
        char* error = nullptr;
        // Setting user_version writes the file's header page, under the key if one was set, so a
        // real database file is left behind.
        if (sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : "cannot write");
            sqlite3_free(error);
            throw DbError(QStringLiteral("Cannot create '%1': %2.").arg(path, message));
        }
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

sqlite3* Connection::handle()
{
    // Every use of the connection goes through this, so any call may throw the errors of open().
    open();
    return m_db;
}

namespace {

// Prepares SQLite text; the rest of the text may only be blank. Null with the engine's message
// in `error` when it cannot be prepared.
sqlite3_stmt* prepareNative(sqlite3* db, const QByteArray& sql, QString& error)
{
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // Only the first statement is compiled; tail points just past it.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK) {
        error = engineMessage(db);
        return nullptr;
    }
    // Blank or comment-only text prepares successfully but gives no statement.
    if (!stmt) {
        error = QStringLiteral("The statement is empty.");
        return nullptr;
    }
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        error = QStringLiteral("Characters found after end of SQL statement.");
        return nullptr;
    }
    return stmt;
}

// The error of a failed statement: the engine's text, or the damaged-file message when the
// engine refused a write into a damaged file.
DbError failure(Connection& connection, const QString& engineText)
{
    // The engine refuses writes only once the check has found damage.
    if (sqlite3_errcode(connection.handle()) == SQLITE_AUTH && !connection.damage().isEmpty())
        return DbError(connection.damagedMessage());
    return DbError(engineText);
}

// Prepares one statement of the rules database's dialect, with what the search index decides
// put in where it can; the statement as written when that does not prepare.
sqlite3_stmt* prepare(Connection& connection, const QString& statement)
{
    sqlite3* db = connection.handle();
    // Text in the rules database's dialect becomes SQLite text first.
    const QByteArray sql = jet::translate(statement).toUtf8();
    QString error;
    if (StatementAccelerator* accelerator = connection.accelerator()) {
        const std::string fast = accelerator->rewrite(sql.toStdString());
        // The rewrite is used only when it differs and prepares; otherwise the plain translation
        // is prepared, and its error, not the rewrite's, is reported.
        if (fast != sql.toStdString())
            if (sqlite3_stmt* stmt = prepareNative(db, QByteArray::fromStdString(fast), error))
                return stmt;
    }
    sqlite3_stmt* stmt = prepareNative(db, sql, error);
    // Every term of a search's list adds to one chain of conditions, which the engine bounds.
    if (!stmt && error.startsWith(QLatin1String("Expression tree is too large")))
        throw DbError(tooManyTermsMessage(error));
    if (!stmt)
        throw failure(connection, error);
    return stmt;
}

// A statement that would change a damaged file is refused before it runs.
void refuseIfWritesDamaged(Connection& connection, sqlite3_stmt* stmt)
{
    // Read-only statements skip the check, so reading never pays for the quick check.
    if (!sqlite3_stmt_readonly(stmt) && !connection.damage().isEmpty()) {
        // The caller never receives the statement, so it is finalized here before throwing.
        sqlite3_finalize(stmt);
        throw DbError(connection.damagedMessage());
    }
}

// prepare(), refusing a write into a damaged file.
sqlite3_stmt* prepareChecked(Connection& connection, const QString& statement)
{
    sqlite3_stmt* stmt = prepare(connection, statement);
    refuseIfWritesDamaged(connection, stmt);
    return stmt;
}

struct StatementGuard
{
    sqlite3_stmt* stmt;
    // Finalizes on every exit, exceptions included.
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

} // namespace

void Connection::execute(const QString& statement)
{
    sqlite3* db = handle();
    StatementGuard guard{prepareChecked(*this, statement)};
    int rc;
    // Rows a statement returns are stepped through and discarded.
    while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw DbError(engineMessage(db));
}

void Connection::executeNative(const QString& statements)
{
    sqlite3* db = handle();
    const QByteArray sql = statements.toUtf8();
    // The scan is skipped only once the file has been checked and found clean.
    if (!m_checked || !m_damage.isEmpty()) {
        // Each statement in turn, as far as it prepares before the ones ahead of it have run,
        // up to the first that would write: that one has the file checked, and on a damaged
        // file it is refused before anything runs.
        const char* next = sql.constData();
        while (next && *next) {
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(db, next, -1, &stmt, &tail) != SQLITE_OK) {
                // SQLITE_AUTH means the authorizer, installed only after damage was found, refused
                // the statement.
                if (sqlite3_errcode(db) == SQLITE_AUTH)
                    throw DbError(damagedMessage());
                // Other prepare errors, for example on a table that an earlier statement would
                // create, stop the scan and leave the error to sqlite3_exec.
                break;
            }
            const bool writes = stmt && !sqlite3_stmt_readonly(stmt);
            if (writes)
                refuseIfWritesDamaged(*this, stmt);
            sqlite3_finalize(stmt);
            if (writes)
                break;
            next = tail;
        }
    }
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "statement failed");
        sqlite3_free(error);
        throw failure(*this, message);
    }
}

qint64 Connection::lastInsertId()
{
    return sqlite3_last_insert_rowid(handle());
}

// ---- NativeStatement -----------------------------------------------------------------------

NativeStatement::NativeStatement(Connection& connection, const char* sql)
    : m_db(connection.handle())
{
    // A write refused by the authorizer fails here with SQLITE_AUTH and becomes the damaged-file
    // message.
    if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        throw failure(connection, engineMessage(m_db));
    if (!sqlite3_stmt_readonly(m_stmt) && !connection.damage().isEmpty()) {
        sqlite3_finalize(m_stmt);
        // The statement is nulled so the destructor does not finalize it a second time.
        m_stmt = nullptr;
        throw DbError(connection.damagedMessage());
    }
}

NativeStatement::~NativeStatement()
{
    sqlite3_finalize(m_stmt);
}

void NativeStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void NativeStatement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, since utf8 is freed when this method
    // returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void NativeStatement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void NativeStatement::run()
{
    // Takes one step only; a row it returns is ignored.
    const int rc = sqlite3_step(m_stmt);
    // Reset and cleared bindings make the statement ready for the next set of values.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DbError(engineMessage(m_db));
}

// ---- Query ----------------------------------------------------------------------------------

Query::Query(Connection& connection) : m_connection(connection) {}

void Query::close()
{
    m_rows.clear();
    // clear() alone keeps the capacity; shrink_to_fit gives the row memory back.
    m_rows.shrink_to_fit();
    m_columns.clear();
    m_current = 0;
    m_open = false;
}

namespace {

// A column selected as "Source.Column" without a name of its own is the field "Column", as the
// rules database's engine names it; the engine here keeps the qualified text in some
// statements (those that group, for one). A name given with AS that looks like "a.b" is
// taken the same way: the engine gives both alike.
QString fieldNameOf(const QString& name)
{
    // Matches one identifier, optionally bracketed, a dot, and a second identifier, and keeps the
    // second. [T].[Name] gives Name, while a.b.c and T.1x stay unchanged.
    static const QRegularExpression qualified(
        QStringLiteral("^\\[?[A-Za-z_][A-Za-z0-9_]*\\]?\\.\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?$"));
    const QRegularExpressionMatch match = qualified.match(name);
    return match.hasMatch() ? match.captured(1) : name;
}

} // namespace

void Query::open()
{
    close();
    sqlite3* db = m_connection.handle();
    StatementGuard guard{prepareChecked(m_connection, sql())};
    sqlite3_stmt* stmt = guard.stmt;
    const int columns = sqlite3_column_count(stmt);
    std::vector<bool> boolean(static_cast<size_t>(columns));
    QStringList names;
    for (int c = 0; c < columns; ++c) {
        names << fieldNameOf(QString::fromUtf8(sqlite3_column_name(stmt, c)));
        // The flag follows the declared type of the column's source; computed columns are never
        // flagged.
        boolean[size_t(c)] = isBooleanType(sqlite3_column_decltype(stmt, c));
    }
    std::vector<std::vector<Value>> rows;
    int rc;
    // Every row is read into memory before the query counts as open.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<Value> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            Value& v = row[size_t(c)];
            v.boolean = boolean[size_t(c)];
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                v.type = Value::Integer;
                v.integer = sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                v.type = Value::Real;
                v.real = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_NULL:
                break;
            default: {
                v.type = Value::Text;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                v.text = QString::fromUtf8(text, sqlite3_column_bytes(stmt, c));
                if (v.boolean) { // a yes/no column holding text: keep its truth, not its text
                    if (v.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                        || v.text == QLatin1String("-1") || v.text == QLatin1String("1")) {
                        v.type = Value::Integer;
                        v.integer = 1;
                    } else if (v.text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
                               || v.text == QLatin1String("0")) {
                        v.type = Value::Integer;
                        v.integer = 0;
                    }
                }
            }
            }
        }
        rows.push_back(std::move(row));
    }
    // A failure partway through stores nothing, and the query stays closed from the close() above.
    if (rc != SQLITE_DONE)
        throw DbError(engineMessage(db));
    m_columns = names;
    m_rows = std::move(rows);
    m_current = 0;
    m_open = true;
}

void Query::execSql()
{
    close();
    m_connection.execute(sql());
}

void Query::next()
{
    // The cursor may stand one past the last row, the end position, where currentRow() throws.
    if (m_current < int(m_rows.size()))
        ++m_current;
}

void Query::prior()
{
    if (m_current > 0)
        --m_current;
}

int Query::recNo() const
{
    if (m_rows.empty())
        return 0;
    // At the end position this reports the last row's number: with 3 rows and m_current 3 it gives
    // 3. With no rows it gives 0.
    return std::min(m_current, int(m_rows.size()) - 1) + 1;
}

void Query::setRecNo(int recNo)
{
    // Row numbers start at 1, so 0 and anything past the row count throw.
    if (recNo < 1 || recNo > int(m_rows.size()))
        throw DbError(QStringLiteral("Row %1 does not exist.").arg(recNo));
    m_current = recNo - 1;
}

const std::vector<Value>& Query::currentRow() const
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (m_current >= int(m_rows.size()))
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                     "deleted. Requested operation requires a current record."));
    return m_rows[size_t(m_current)];
}

Field Query::field(int index) const
{
    const auto& row = currentRow();
    if (index < 0 || index >= int(row.size()))
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to "
                                     "the requested name or ordinal."));
    return Field(m_columns[index], row[size_t(index)]);
}

int Query::fieldIndex(const QString& name) const
{
    // Takes the first name that matches without regard to case; -1 when none does.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::fieldByName(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0) {
        // A closed query has no columns, so every name lands here; the closed-object message is
        // given then.
        if (!m_open)
            throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
        throw DbError(QStringLiteral("Field '%1' not found").arg(name));
    }
    return field(index);
}

void Query::dropRow(int index)
{
    if (index >= 0 && index < int(m_rows.size()))
        m_rows.erase(m_rows.begin() + index);
}

qint64 Query::memoryUsage() const
{
    // Counts the slots of the row vectors and of each row, plus 2 bytes per reserved UTF-16 unit
    // of text values.
    qint64 bytes = qint64(m_rows.capacity() * sizeof(std::vector<Value>));
    for (const auto& row : m_rows) {
        bytes += qint64(row.capacity() * sizeof(Value));
        for (const Value& v : row)
            if (v.type == Value::Text)
                bytes += qint64(v.text.capacity()) * 2;
    }
    return bytes;
}

// ---- Table ----------------------------------------------------------------------------------

Table::Table(Connection& connection, const QString& tableName)
    : m_connection(connection),
      m_name(tableName),
      m_query(connection)
{
}

void Table::open()
{
    // The row identity rides along as the last column; deletes name it.
    m_query.setSql(QStringLiteral("select *, rowid as [__row_identity] from [%1]").arg(m_name));
    m_query.open();
}

void Table::deleteCurrent()
{
    const int recNo = m_query.recNo();
    // Throws at the end position or on an empty table, before anything is deleted.
    const qint64 identity = m_query.fieldByName(QStringLiteral("__row_identity")).asInteger();
    // execute() goes through the damage check, so a damaged file throws here and the row stays in
    // the results.
    m_connection.execute(
        QStringLiteral("delete from [%1] where rowid=%2").arg(m_name).arg(identity));
    // recNo is 1-based; the copy in memory is removed only after the delete succeeded.
    m_query.dropRow(recNo - 1);
}

} // namespace dorvina
