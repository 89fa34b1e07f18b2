// A database file that fails its quick check: every command that reads goes on as with a
// sound copy, every command that would write is refused with the damaged-file message and
// leaves the file's bytes as they were.

#include "../../data/testing/TestDatabase.h"
#include "CliRun.h"
#include "Commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

// Reads the whole file; a file that cannot be opened gives empty bytes.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One value of a database, through `dorvina sql`.
QString sqlValue(const QString& db, const QString& statement)
{
    const QStringList lines = dorvinaCli({"sql", "--db", db, statement}).out.split(u'\n');
    return lines.value(1);
}

} // namespace

class TestCliDamaged : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString sound, damaged, ruleId, basketId;

    // The expected start of the refusal: the absolute path of the damaged file up to the opening
    // parenthesis, so the reason inside is not compared.
    QString damagedHead() const
    {
        return QStringLiteral("Cannot update database '%1': the file is damaged (")
            .arg(QDir(dir.path()).absoluteFilePath(damaged));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        sound = QStringLiteral("sound.mdb");
        damaged = QStringLiteral("damaged.mdb");
        QCOMPARE(dorvinaCli({"makedb", "--rules", "300", "--out", sound}).status, 0);
        ruleId = sqlValue(sound, "select top 1 Id from Rules order by Id");
        // The basket row is added before copying, so both files hold a row for basket remove to
        // name.
        QCOMPARE(dorvinaCli({"basket", "--db", sound, "add", ruleId, "note"}).status, 0);
        basketId = sqlValue(sound, "select top 1 Id from Basket order by Id");
        QVERIFY(!basketId.isEmpty());
        QVERIFY(QFile::copy(sound, damaged));
        // Only the copy is damaged; sound.mdb stays the reference that each reading command is
        // compared with.
        test::TestDatabase::damageTable(damaged, "ParliamentTerms");
        // A one-rule import file for the import row of writingIsRefused.
        QFile json(QStringLiteral("one.jsonl"));
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(R"({"id": 9000001, "title": "t", "group": 2, "approval_date": "1390/1/1"})"
                   "\n");
    }

    void readingGoesOn_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("show") << QStringList{"show", ruleId};
        QTest::newRow("basket list") << QStringList{"basket", "list"};
        QTest::newRow("glossary") << QStringList{"glossary"};
        QTest::newRow("sql") << QStringList{"sql", "select count(*) from Rules"};
    }
    void readingGoesOn()
    {
        QFETCH(QStringList, args);
        const QByteArray before = bytesOf(damaged);
        // The same command against the sound copy gives the output that the damaged file must
        // reproduce.
        const Result want = dorvinaCli(args + QStringList{"--db", sound});
        QCOMPARE(want.status, 0);
        const Result r = dorvinaCli(args + QStringList{"--db", damaged});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, want.out);
        // Reading the damaged file leaves its bytes unchanged.
        QCOMPARE(bytesOf(damaged), before);
    }

    // The search gives its rows; the history it could not write is reported after them.
    void searchGivesItsRowsWithoutHistory()
    {
        const QByteArray before = bytesOf(damaged);
        // The group option may be given more than once.
        const QStringList args{"search", "--term", "قانون", "--group", "2", "--group", "3"};
        const Result want = dorvinaCli(args + QStringList{"--db", sound});
        QCOMPARE(want.status, 0);
        // At least three line feeds means the header and two or more rows, so the comparison below
        // is not between empty results.
        QVERIFY(want.out.count(u'\n') > 2);
        const Result r = dorvinaCli(args + QStringList{"--db", damaged});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, want.out);
        // The failed history write is reported as one stderr line after the rows, and the status
        // stays 0.
        QVERIFY2(r.err.startsWith("dorvina: the search history was not saved: " + damagedHead()),
                 qPrintable(r.err));
        QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(bytesOf(damaged), before);
    }

    void writingIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("basket add") << QStringList{"basket", "add", ruleId, "another note"};
        QTest::newRow("basket remove") << QStringList{"basket", "remove", basketId};
        QTest::newRow("import") << QStringList{"import", "one.jsonl"};
        QTest::newRow("index") << QStringList{"index"};
        QTest::newRow("index --drop") << QStringList{"index", "--drop"};
        QTest::newRow("sql insert")
            << QStringList{"sql", "insert into SearchHistory (SearchTerm) values ('x')"};
        QTest::newRow("sql delete") << QStringList{"sql", "delete from Basket"};
    }
    void writingIsRefused()
    {
        QFETCH(QStringList, args);
        const QByteArray before = bytesOf(damaged);
        const Result r = dorvinaCli(args + QStringList{"--db", damaged});
        // Each writing command stops with status 1, and the file's bytes stay as they were.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith(damagedHead()), qPrintable(r.err));
        QCOMPARE(bytesOf(damaged), before);
    }
};

QTEST_GUILESS_MAIN(TestCliDamaged)
#include "tst_cli_damaged.moc"
