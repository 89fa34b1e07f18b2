/*
 * Runs `dorvina report` against a demonstration database built once in a temporary directory, and
 * compares its tab-separated output line for line with counts read straight from the database's
 * views through a Connection and Query. Data rows cover year filters by group, range, keyword,
 * order and non-Latin digits. Other tests cover the default chart, PNG and SVG output, malformed
 * command lines that must exit 2 with a one-line usage, and a keyword the engine rejects, which
 * exits 1. initTestCase sets the database path, and every test reads it.
 */
#include "CliRun.h"
#include "Commands.h"
#include "Database.h"
#include "MakeDb.h"
#include "SoftwareControls.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

} // namespace

class TestCliReport : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the demonstration database inside dir. initTestCase sets it before any test runs,
    // and expected() and every command line read it.
    QString db;

    // "label<TAB>value" lines computed straight from the tables.
    QStringList expected(const QString& statement, const QString& prefix)
    {
        // Each call opens its own connection to db, so the counts are read from the same file the
        // command has just read.
        Connection c;
        c.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
        Query q(c);
        q.setSql(statement);
        q.open();
        // The header row matches the first line the command prints, so the whole output can be
        // compared as one list. A query with no rows still gives this one line.
        QStringList rows{QStringLiteral("label\tvalue")};
        // Field 0 becomes the label with prefix before it, and field 1 is the value. For example,
        // prefix "سال " and the row (1365, 4) give "سال 1365\t4".
        for (q.first(); !q.eof(); q.next())
            rows << prefix + q.field(0).asString() + u'\t' + q.field(1).asString();
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        options.rules = 1200;
        // The years checks below rely on this many rules leaving more than one counted year in
        // each group-and-range row.
        demo::makeDatabase(db, options, true);
    }

    void terms_match_the_counts()
    {
        const Result r = dorvinaCli({"report", "terms", "--db", db});
        QCOMPARE(r.status, 0);
        // SkipEmptyParts drops the empty piece after the final newline, so the two lists have the
        // same length.
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts),
                 expected("select dore, RuleCount from RulesReport", "دوره "));
    }

    void years_match_the_counts_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("newestFirst");
        // Each row pairs the options with an SQL condition on RuleNamesWithYear that the command's
        // counts must equal.
        QTest::newRow("group and years") << QStringList{"--group", "3", "--from", "1300", "--to",
                                                        "1390"}
                                         << "RuleGroup=3 and Sal>='1300' and Sal<='1390'" << false;
        // With --ascending, the expected rows are ordered by Sal descending, so this flag gives
        // the newest year first.
        QTest::newRow("ascending: newest first")
            << QStringList{"--group", "2", "--from", "1360", "--to", "1370", "--ascending"}
            << "RuleGroup=2 and Sal>='1360' and Sal<='1370'" << true;
        QTest::newRow("keyword") << QStringList{"--group", "2", "--from", "1300", "--to", "1399",
                                                "--keyword", "بودجه"}
                                 << "RuleGroup=2 and Sal>='1300' and Sal<='1399' and "
                                    "instr(Title, 'بودجه')>0"
                                 << false;
        // A range whose start is after its end is still accepted with exit 0. Condition "0"
        // selects nothing, so only the header line is expected.
        QTest::newRow("from after to") << QStringList{"--from", "1390", "--to", "1380"}
                                       << "0" << false;
        // Persian digits in --from and Arabic-Indic digits with blanks around them in --to must
        // read as 1360 and 1370.
        QTest::newRow("Persian and Arabic-Indic digits")
            << QStringList{"--group", "2", "--from", "۱۳۶۰", "--to", " ١٣٧٠ "}
            << "RuleGroup=2 and Sal>='1360' and Sal<='1370'" << false;
    }
    void years_match_the_counts()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, condition);
        QFETCH(bool, newestFirst);
        const Result r = dorvinaCli(QStringList{"report", "years", "--db", db} + options);
        QCOMPARE(r.status, 0);
        const QStringList want = expected(
            "select Sal, count(*) from RuleNamesWithYear where " + condition
                + " group by Sal order by Sal" + (newestFirst ? " desc" : ""),
            "سال ");
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), want);
        // Outside the keyword and empty-range rows, more than a header and one year is required,
        // so a match of two empty results cannot pass.
        if (!options.contains("--keyword") && condition != "0")
            QVERIFY(want.size() > 2);
    }

    // Without options: the screen's first chart, the six newest years of the second group.
    void years_default_to_the_first_chart()
    {
        const Result r = dorvinaCli({"report", "years", "--db", db});
        QCOMPARE(r.status, 0);
        // One header line plus one line for each of the six years.
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).size(), 1 + 6);
    }

    void draws_the_chart()
    {
        const QString png = dir.filePath("terms.png"), svg = dir.filePath("years.svg");
        QCOMPARE(dorvinaCli({"report", "terms", "--db", db, "--png", png}).status, 0);
        const QImage image(png);
        // The PNG is written at a fixed 1000 by 600 pixels.
        QCOMPARE(image.size(), QSize(1000, 600));
        QCOMPARE(dorvinaCli({"report", "years", "--db", db, "--svg", svg}).status, 0);
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the presence of an svg element is checked, not what it draws.
        QVERIFY(file.readAll().contains("<svg"));
    }

    void refuses_wrong_command_lines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no kind") << QStringList{"report"};
        QTest::newRow("unknown kind") << QStringList{"report", "months"};
        QTest::newRow("year option on terms") << QStringList{"report", "terms", "--group", "2"};
        QTest::newRow("bad group") << QStringList{"report", "years", "--group", "x"};
        QTest::newRow("missing value") << QStringList{"report", "years", "--from"};
        QTest::newRow("year past 9999") << QStringList{"report", "years", "--from", "99999"};
        QTest::newRow("year 0") << QStringList{"report", "years", "--to", "0"};
        QTest::newRow("negative year") << QStringList{"report", "years", "--from", "-1390"};
        QTest::newRow("not a year") << QStringList{"report", "years", "--to", "abc"};
        QTest::newRow("empty year") << QStringList{"report", "years", "--to", ""};
        QTest::newRow("a date for a year")
            << QStringList{"report", "years", "--from", "1390/01/01"};
    }
    void refuses_wrong_command_lines()
    {
        QFETCH(QStringList, args);
        const Result r = dorvinaCli(args + QStringList{"--db", db});
        // Exit status 2 marks a refused command line. Standard error holds exactly one line
        // containing the usage text, and standard output stays empty.
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("usage: dorvina report"));
        QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(r.out, QString());
    }

    void bad_keyword_fails_with_the_engine_text()
    {
        const Result r = dorvinaCli({"report", "years", "--db", db, "--keyword", "a[b"});
        // Exit 1, not 2: the parser accepts the keyword, and the failure comes from the database
        // engine at run time with the engine's own message passed through.
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains("Invalid pattern string"));
    }
};

QTEST_MAIN(TestCliReport)
#include "tst_cli_report.moc"
