/*
 * Runs the command-line tool inside the test's process through dorvinaCli and checks its standard
 * output, error text and status. initTestCase makes a temporary folder the current one and writes
 * a 60-rule Db.mdb there with makedb; the later cases use that file as the default database or
 * expect it to exist, so the folder, held as a member, lives as long as the object. The cases
 * cover the row format and escapes of sql, status 1 for failures and 2 for refusals, the agreement
 * of the help with the manual page and the bash completion, normalize on arguments and on standard
 * input, and makedb's guard on existing files.
 */
#include "CliRun.h"
#include "Commands.h"
#include "Help.h"
#include "MakeDb.h"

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
        // The stored term holds a tab, a backslash, a carriage return and a line feed. An insert
        // returns no rows, so nothing is printed.
        Result r =
            dorvinaCli({"sql", "insert into SearchHistory (SearchTerm) values ('a\tb\\c\r\nd')"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString()); // a statement without rows prints nothing
        // Naming the temporary folder's Db.mdb explicitly gives back the row inserted through the
        // default above, which shows that both reach the same file.
        r = dorvinaCli({"sql", "--db", dir.filePath("Db.mdb"),
                        "select SearchTerm, count(*) as n from SearchHistory"});
        QCOMPARE(r.status, 0);
        // Columns are tab-separated under a header line, and each special character is escaped:
        // tab as \t, backslash as \\, CR as \r and LF as \n, so every row stays on one line.
        QCOMPARE(r.out, QString("SearchTerm\tn\na\\tb\\\\c\\r\\nd\t1\n"));
        // Rule 132299 is expected among the 60 generated rules, and a boolean column prints as
        // False.
        r = dorvinaCli({"sql", "select count(*) as n, Mansokh from Rules where Id=132299"});
        QCOMPARE(r.out, QString("n\tMansokh\n1\tFalse\n"));
    }

    // Each row gives the arguments, the exit status (1 when the engine or the file fails, 2 when
    // the command line is refused) and a piece of text that stderr must contain.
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
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "'--frobnicate'";
        QTest::newRow("unknown sql option") << QStringList{"sql", "--fast"} << 2 << "'--fast'";
        QTest::newRow("help on no command") << QStringList{"help", "frobnicate"} << 2 << "usage";
        QTest::newRow("nothing at all") << QStringList{} << 2 << "dorvina --help";
    }
    void sql_failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Result r = dorvinaCli(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Whatever the status, nothing reaches standard output.
        QCOMPARE(r.out, QString());
        if (status == 2) // a refusal is one line
            QCOMPARE(r.err.count(u'\n'), 1);
    }

    // The help, the manual page and the completion come from one text per command.
    void help_version_and_manual()
    {
        const Result overall = dorvinaCli({"--help"});
        QCOMPARE(overall.status, 0);
        // help without a command prints the same text as --help.
        QCOMPARE(dorvinaCli({"help"}).out, overall.out);
        const QString manual = cli::manualPage();
        const QString completion = cli::bashCompletion();
        // For each of the twelve commands, `help NAME` and `NAME --help` must agree. The name must
        // also appear in the overall help, as a .B line of the manual page and as a word of the
        // completion.
        for (const char* command : {"search", "subject", "show", "basket", "glossary", "report",
                                    "import", "export", "sql", "makedb", "index", "normalize"}) {
            const QString name = QString::fromLatin1(command);
            const Result one = dorvinaCli({"help", name});
            QCOMPARE(one.status, 0);
            QVERIFY2(one.out.startsWith("usage: dorvina " + name), qPrintable(one.out));
            QCOMPARE(dorvinaCli({name, "--help"}).out, one.out);
            QVERIFY(overall.out.contains("dorvina " + name + ' '));
            QVERIFY(manual.contains(".B " + name + '\n'));
            QVERIFY(completion.contains(name + ' '));
            // Every line of what a command does reaches the manual page.
            for (QString line : one.out.split(u'\n', Qt::SkipEmptyParts))
                if (line.startsWith(QLatin1String("  ")) && line[2] != u' ')
                    QVERIFY2(manual.contains(line.mid(2).replace(u'-', QStringLiteral("\\-"))),
                             qPrintable(line));
        }
        const Result version = dorvinaCli({"--version"});
        QCOMPARE(version.status, 0);
        // The version line is the program name and demo::kAppVersion, followed by a line feed.
        QCOMPARE(version.out, QStringLiteral("dorvina %1\n").arg(QLatin1String(demo::kAppVersion)));
    }

    void normalize_by_argument_and_by_lines()
    {
        // basic turns the text into a pattern: each letter that has another written form becomes a
        // bracketed class of both, and the space becomes a class of a space and a zero-width
        // non-joiner.
        Result r = dorvinaCli({"normalize", "basic", "بانک ملی"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString::fromUtf8("بان[كک][ \u200C]مل[يي]\n"));
        // Lines are taken exactly as given: blanks kept, an empty line gives an empty line,
        // and a last line without its line feed still counts.
        r = dorvinaCli({"normalize", "fold"}, QByteArray(" کشور \n\nک"));
        // fold changes only the letter form of the kaf; everything around it comes back as it went
        // in, plus a line feed for the unterminated last line.
        QCOMPARE(r.out, QString::fromUtf8(" كشور \n\nك\n"));
        // Empty input gives empty output, not one empty line.
        r = dorvinaCli({"normalize", "similar"}, QByteArray());
        QCOMPARE(r.out, QString());
        // An unknown mode is a refusal, status 2.
        r = dorvinaCli({"normalize", "other", "x"});
        QCOMPARE(r.status, 2);
    }

    void makedb_guards_existing_files()
    {
        // Db.mdb already exists from initTestCase, so a second makedb without --force fails with
        // status 1, and the message names the option that allows it.
        Result r = dorvinaCli({"makedb", "--rules", "40"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("--force"), qPrintable(r.err));
        // A rule count that is not a number is refused with status 2.
        r = dorvinaCli({"makedb", "--rules", "x"});
        QCOMPARE(r.status, 2);
        r = dorvinaCli({"makedb", "--rules", "45", "--out", "other.mdb", "--force"});
        QCOMPARE(r.status, 0);
        r = dorvinaCli({"sql", "--db", "other.mdb", "select count(*) as n from Rules"});
        QCOMPARE(r.out, QString("n\n45\n"));
        // After a successful run, no other.mdb.partial file is left next to the result.
        QVERIFY(!QFile::exists("other.mdb.partial"));
    }

private:
    QTemporaryDir dir;
};

// No QApplication or QCoreApplication is built for these tests.
QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"
