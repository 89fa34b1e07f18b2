/*
 * Tests the dorvina command line's index command against a 200-rule demo database built once in a
 * temporary directory. Each slot runs the CLI through dorvinaCli and checks its exit status,
 * standard output and standard error. The checks compare the rows of one like query with the index
 * present, dropped, turned off or damaged. All slots share the one database file, so they depend
 * on running in declaration order, and the damage slot rebuilds the index before it ends.
 */
#include "CliRun.h"
#include "Database.h"
#include "MakeDb.h"
#include "SoftwareControls.h"

#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;
using test::dorvinaCli;

class TestCliIndex : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString db;
    // The query every slot compares; order by Id keeps the printed rows identical from run to run.
    const QString statement =
        QStringLiteral("select Id from Rules where Body like '%قانون%' order by Id");

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        // This count is what the "indexed 200 rules" check later expects.
        options.rules = 200;
        demo::makeDatabase(db, options, true);
    }

    // makedb builds the index; --drop removes it; index builds it again. The rows never change.
    void index_drop_and_explain()
    {
        const auto explain = [&] {
            return dorvinaCli({"sql", "--db", db, "--explain", statement}).out;
        };
        const QString rows = dorvinaCli({"sql", "--db", db, statement}).out;
        // More than ten result lines keep the later equality checks from passing on an empty
        // result.
        QVERIFY(rows.count(u'\n') > 10);
        QVERIFY2(explain().contains("index ("), qPrintable(explain()));

        QCOMPARE(dorvinaCli({"index", "--db", db, "--drop"}).status, 0);
        QVERIFY(explain().contains("no search index"));
        QCOMPARE(dorvinaCli({"sql", "--db", db, statement}).out, rows);

        const test::CliResult built = dorvinaCli({"index", "--db", db});
        QCOMPARE(built.status, 0);
        QVERIFY(built.out.startsWith("indexed 200 rules"));
        QVERIFY(explain().contains("index ("));
        QCOMPARE(dorvinaCli({"sql", "--db", db, statement}).out, rows);
        // After the rebuild, a verbose run of any query reports on standard error that the index
        // is in use.
        QVERIFY(dorvinaCli({"sql", "--db", db, "--verbose", "select 1"}).err.contains("in use"));
    }

    // Turned off by the environment, the index is not in use, and --verbose says why.
    void verbose_tells_when_the_environment_turns_the_index_off()
    {
        // The variable is unset right after the single run so it cannot leak into later slots.
        qputenv("DORVINA_NO_INDEX", "1");
        const test::CliResult run = dorvinaCli({"sql", "--db", db, "--verbose", statement});
        qunsetenv("DORVINA_NO_INDEX");
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QStringLiteral("search index: DORVINA_NO_INDEX is set\n"));
        QCOMPARE(run.out, dorvinaCli({"sql", "--db", db, statement}).out);
    }

    // A list of rules changed behind the index's back: --verbose and --explain say the index is
    // damaged, and the rows are the scan's.
    void a_changed_list_is_reported()
    {
        const QString rows = dorvinaCli({"sql", "--db", db, statement}).out;
        {
            // The inner block ends this connection's scope before the CLI opens the same file.
            Connection c;
            c.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
            // Appending one byte to the postings of the last word row corrupts the index while the
            // rule rows stay as they were.
            c.executeNative(QStringLiteral("UPDATE DorvinaIndexWords SET Postings = Postings || "
                                           "X'01' WHERE Id = (SELECT max(Id) FROM "
                                           "DorvinaIndexWords)"));
        }
        const test::CliResult verbose = dorvinaCli({"sql", "--db", db, "--verbose", statement});
        QCOMPARE(verbose.err, QStringLiteral("search index: the search index is damaged; rebuild "
                                             "it with: dorvina index\n"));
        QCOMPARE(verbose.out, rows);
        QVERIFY(dorvinaCli({"sql", "--db", db, "--explain", statement}).out.contains("damaged"));
        // Rebuilding here leaves a sound index for the slots that follow.
        QCOMPARE(dorvinaCli({"index", "--db", db}).status, 0);
    }

    void refuses_wrong_command_lines()
    {
        // A malformed command line exits with status 2, while a missing database file exits with
        // status 1.
        QCOMPARE(dorvinaCli({"index", "--db"}).status, 2);
        QCOMPARE(dorvinaCli({"index", "--db", db, "extra"}).status, 2);
        QCOMPARE(dorvinaCli({"index", "--db", dir.filePath("missing.mdb")}).status, 1);
    }
};

QTEST_MAIN(TestCliIndex)
#include "tst_cli_index.moc"
