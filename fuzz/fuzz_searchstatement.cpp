// The search panel's statement from any criteria: it is built without an engine error,
// translates, is exactly one statement whatever the terms hold, and gives the same rows through
// the search index as by the scan.
//
// Input: three bytes of settings (search type; place, whole word, similar letters; the checked
// groups as bits), then the term, the two dates and the texts added to the list, separated by
// 0x00.

#include "Database.h"
#include "JetDialect.h"
#include "Schema.h"
#include "SearchQuery.h"
#include "SoftwareControls.h"
#include "TextIndex.h"
#include "UserStore.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace dorvina;

namespace {

// One small database for the whole process, with its word index, installed as the program's
// data module the way the command line does it.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;

    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("Db.mdb"));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        {
            Connection db;
            db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
            createSchema(db);
            db.executeNative(QStringLiteral(R"sql(
INSERT INTO RuleGroups (Id, GroupTitle) VALUES (1, 'قانون اساسي'), (2, 'قوانين'), (3, 'Rules');
INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) VALUES
  (1, 'قانون نفت', '1358/01/02', 2, 0, 'ماده 1 - صادرات نفت خام'),
  (2, 'قانون بانك ملي', '1386/03/12', 2, 1, 'بانک مرکزی، اسکناس و مسكوكات'),
  (3, 'آيين‌نامه مؤسسات', '1370/05/05', 1, 0, 'رئيس هيأت مديره؛ اساسنامه‌ي شركت'),
  (4, 'Oil Law', '1380/07/01', 3, 0, 'Article 2: OIL [crude] 50% _x_ à À'),
  (5, 'اصلاحيه', '1290/01/01', 2, 0, NULL),
  (6, 'قانون کار', '1369/08/29', 1, 0, 'كارگر و كارفرما; ساعت كار (44) ساعت');
)sql"));
            textindex::build(db);
        }
        store = std::make_unique<UserStore>(dir.filePath(QStringLiteral("store.json")));
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        Connection& db = controls->ADOConnection1;
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        // Every run writes the history; nothing here needs it to reach the disk.
        db.executeNative(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY"));
        if (!textindex::unusableReason(db).isEmpty())
            abort(); // the runs would compare the scan with itself
    }
};

[[noreturn]] void fail(const char* what, const QString& statement, const QString& detail = {})
{
    fprintf(stderr, "%s\nstatement: %s\n%s\n", what, statement.toUtf8().constData(),
            detail.toUtf8().constData());
    abort();
}

// The rules a statement lists, by their Id (the second column), in order; empty text when it
// ran, else the engine's message.
QString scan(sqlite3* db, sqlite3_stmt* stmt, std::vector<qint64>& ids)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(stmt, 1));
    return rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    if (size < 3 || size > 2048)
        return 0;
    search::SearchCriteria criteria;
    criteria.searchType = data[0] % 3;
    criteria.place = data[1] % 3;
    criteria.exactWord = data[1] & 0x10;
    criteria.similarWords = !(data[1] & 0x20);
    for (int bit = 0; bit < 8; ++bit)
        criteria.checkedGroups.append(data[2] & (1 << bit));
    const QList<QByteArray> fields =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3))
            .split('\0');
    criteria.term = QString::fromUtf8(fields.value(0));
    criteria.fromDate = QString::fromUtf8(fields.value(1));
    criteria.toDate = QString::fromUtf8(fields.value(2));
    // The list holds what the panel lets in, and the search runs only when the panel lets it.
    for (qsizetype i = 3; i < fields.size(); ++i)
        search::addTermToList(criteria.items, QString::fromUtf8(fields.at(i)));
    if (!search::refuseSearch(criteria).isEmpty())
        return 0;

    TSoftwareControls& controls = *fixture.controls;
    Connection& connection = controls.ADOConnection1;
    QString statement;
    QByteArray sql;
    try {
        connection.executeNative(QStringLiteral("DELETE FROM SearchHistory"));
        statement = search::SearchQueryBuilder(controls).SearchStatement(criteria);
        sql = jet::translate(statement).toUtf8();
    } catch (const DbError& e) {
        fail("the statement could not be built or translated", statement, e.message());
    }

    // The terms are quoted: SQLite must see one statement and nothing after it.
    sqlite3* db = connection.handle();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK)
        fail("the statement does not prepare", statement, QString::fromUtf8(sqlite3_errmsg(db)));
    if (!QByteArray(tail).trimmed().isEmpty())
        fail("text after the statement", statement, QString::fromUtf8(tail));
    std::vector<qint64> byScan;
    const QString scanError = scan(db, stmt, byScan);
    sqlite3_finalize(stmt);

    // The same statement as the results list runs it, with the search index's help.
    std::vector<qint64> byIndex;
    QString indexError;
    try {
        Query query(connection);
        query.setSql(statement);
        query.open();
        for (query.first(); !query.eof(); query.next())
            byIndex.push_back(query.field(1).asInteger());
    } catch (const DbError& e) {
        indexError = e.message();
    }
    // A pattern with an unclosed "[" is refused: by the scan when a row reaches it, by the index
    // at once. Nothing else may fail.
    const QString badPattern = invalidPatternMessage();
    for (const QString& error : {scanError, indexError}) {
        if (!error.isEmpty() && error != badPattern)
            fail("the statement failed", statement, error);
    }
    if (!scanError.isEmpty() || !indexError.isEmpty())
        return 0;
    std::sort(byScan.begin(), byScan.end());
    std::sort(byIndex.begin(), byIndex.end());
    if (byScan != byIndex)
        fail("the index and the scan list different rules", statement);
    return 0;
}
