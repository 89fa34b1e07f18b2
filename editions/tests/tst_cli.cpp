#include "CliRun.h"
#include "Commands.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        const Result made = dorvinaCli({"makedb", "--rules", "60"});
        QCOMPARE(made.status, 0);
    }

    void sql_prints_rows_with_escapes()
    {
        Result r =
            dorvinaCli({"sql", "insert into SearchHistory (SearchTerm) values ('a\tb\\c\r\nd')"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString()); // a statement without rows prints nothing
        r = dorvinaCli({"sql", "--db", dir.filePath("Db.mdb"),
                        "select SearchTerm, count(*) as n from SearchHistory"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString("SearchTerm\tn\na\\tb\\\\c\\r\\nd\t1\n"));
        r = dorvinaCli({"sql", "select count(*) as n, Mansokh from Rules where Id=132299"});
        QCOMPARE(r.out, QString("n\tMansokh\n1\tFalse\n"));
    }

    void sql_failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("engine error")
            << QStringList{"sql", "select * from Nowhere"} << 1 << "Nowhere";
        QTest::newRow("unbalanced bracket in LIKE")
            << QStringList{"sql", "select Id from Rules where Title like '%[ab%'"} << 1
            << "Invalid pattern string";
        QTest::newRow("missing file")
            << QStringList{"sql", "--db", "none.mdb", "select 1"} << 1 << "Could not find file";
        QTest::newRow("no statement") << QStringList{"sql"} << 2 << "usage";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "usage";
    }
    void sql_failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Result r = dorvinaCli(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    void normalize_by_argument_and_by_lines()
    {
        Result r = dorvinaCli({"normalize", "basic", "بانک ملی"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString::fromUtf8("بان[كک][ \u200C]مل[يي]\n"));
        // Lines are taken exactly as given: blanks kept, an empty line gives an empty line,
        // and a last line without its line feed still counts.
        r = dorvinaCli({"normalize", "fold"}, QByteArray(" کشور \n\nک"));
        QCOMPARE(r.out, QString::fromUtf8(" كشور \n\nك\n"));
        r = dorvinaCli({"normalize", "similar"}, QByteArray());
        QCOMPARE(r.out, QString());
        r = dorvinaCli({"normalize", "other", "x"});
        QCOMPARE(r.status, 2);
    }

    void makedb_guards_existing_files()
    {
        Result r = dorvinaCli({"makedb", "--rules", "40"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("--force"), qPrintable(r.err));
        r = dorvinaCli({"makedb", "--rules", "x"});
        QCOMPARE(r.status, 2);
        r = dorvinaCli({"makedb", "--rules", "45", "--out", "other.mdb", "--force"});
        QCOMPARE(r.status, 0);
        r = dorvinaCli({"sql", "--db", "other.mdb", "select count(*) as n from Rules"});
        QCOMPARE(r.out, QString("n\n45\n"));
        QVERIFY(!QFile::exists("other.mdb.partial"));
    }

private:
    QTemporaryDir dir;
};

QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"
