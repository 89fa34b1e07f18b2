/*
 * Drives `dorvina search` and `dorvina subject` against a database that `makedb` writes into a
 * temporary working directory. SQL printed with --statement is compared with hand-written WHERE
 * clauses, and rows printed without it with what `dorvina sql` returns for the same statement. The
 * helpers sqlValue and history read the database the same way, through `dorvina sql`. init empties
 * SearchHistory before each test, so history() shows only what that test's searches recorded.
 * Refused options and dates must exit 2 with nothing on standard output and nothing recorded.
 * Other tests cover accepted date forms, history writes that fail and a missing database file.
 */
#include "CliRun.h"
#include "Commands.h"
#include "Database.h"
#include "SoftwareControls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

// One value of the database, through `dorvina sql`.
QString sqlValue(const QString& statement)
{
    // With no --db, the command works on the database in the current directory, which initTestCase
    // sets.
    const Result r = dorvinaCli({"sql", statement});
    const QStringList lines = r.out.split(u'\n');
    return lines.size() > 1 ? lines.at(1) : QString();
}

QStringList history()
{
    // Ordering by Id returns the terms in the order they were recorded.
    const Result r = dorvinaCli({"sql", "select SearchTerm from SearchHistory order by Id"});
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Drops the column header that `sql` prints first, leaving only recorded terms.
    lines.removeFirst();
    return lines;
}

// The exact text `search --statement` prints before its conditions, double spaces included. The
// tests compare it character for character.
const QString kHead =
    QStringLiteral("select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh as Mansokh,"
                   "Rules.ApprovalDate,RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON "
                   "RuleGroups.Id = Rules.RuleGroup where ");
// The same fixed prefix for `subject --statement`, which reads RulesWithMozoee with distinct rows.
const QString kSubjectHead =
    QStringLiteral("select  distinct Id,Title,GroupTitle,ApprovalDate,Mansokh,RuleGroup from  "
                   "RulesWithMozoee where ");
// Appended when a printed statement is rerun through `sql`, so that its rows come in the order
// search and subject print them: newest approval date first.
const QString kOrder = QStringLiteral(" order by  ApprovalDate  desc");

} // namespace

class TestCliSearch : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Commands without --db then read and write Db.mdb in this directory. makedb below creates
        // it, and a later test copies it.
        QDir::setCurrent(dir.path());
        QCOMPARE(dorvinaCli({"makedb", "--rules", "300"}).status, 0);
        // A group without rules: its date selectors stay empty.
        QCOMPARE(
            dorvinaCli({"sql", "insert into RuleGroups (Id, GroupTitle) values (17, 'x')"}).status,
            0);
    }
    // Qt Test calls init before every test function and data row. Emptying SearchHistory here
    // keeps one test's recorded terms out of the next.
    void init() { QCOMPARE(dorvinaCli({"sql", "delete from SearchHistory"}).status, 0); }

    void defaultsTakeTheSecondGroupAndItsDates()
    {
        // The default start is the earliest group-2 approval date after '1285/06/17', and the
        // default end is the latest one. Both are read here in the order that puts each first.
        const QString earliest = sqlValue("select ApprovalDate from Rules where RuleGroup=2 and "
                                          "ApprovalDate>'1285/06/17' order by ApprovalDate");
        const QString latest = sqlValue("select ApprovalDate from Rules where RuleGroup=2 "
                                        "order by ApprovalDate desc");
        QVERIFY(!earliest.isEmpty());
        const Result r = dorvinaCli({"search", "--statement"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, kHead + "(  RuleGroup=2) and  ( ApprovalDate >= '" + earliest
                            + "' and ApprovalDate<='" + latest + "')\n");
        // With no term given, the search adds nothing to the history.
        QVERIFY(history().isEmpty());

        // Dates of other groups follow their check marks; a group without rules gives none.
        QVERIFY(dorvinaCli({"search", "--group", "5", "--statement"})
                    .out.contains("(  RuleGroup=5) and  ( ApprovalDate >= '"
                                  + sqlValue("select ApprovalDate from Rules where RuleGroup=5 "
                                             "and ApprovalDate>'1285/06/17' order by "
                                             "ApprovalDate")
                                  + "'"));
        // Group 17, added in initTestCase with no rules, yields '//' for both date bounds.
        QCOMPARE(dorvinaCli({"search", "--group", "17", "--statement"}).out,
                 kHead + "(  RuleGroup=17) and  ( ApprovalDate >= '//' and ApprovalDate<='//')\n");
    }

    void statements_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("recorded");
        // Blanks around a term are trimmed before it is used and recorded. Without --place the
        // title is matched by three like patterns: anywhere, at the start and at the end.
        QTest::newRow("single term")
            << QStringList{"--term",     " قانون ", "--no-similar", "--from",
                           "1357/11/22", "--to",    "1387/04/31"}
            << QStringLiteral(" (title like '%قانون%' or  title like 'قانون%' or  title like "
                              "'%قانون') and (  RuleGroup=2) and  ( ApprovalDate >= "
                              "'1357/11/22' and ApprovalDate<='1387/04/31')")
            << QStringList{QStringLiteral("قانون")};
        // --type 1 joins the items with Or, and --place 1 searches Body. --term is ignored once a
        // list is given, since it is neither in the SQL nor in the history. Groups come out in
        // ascending order (1 before 3) whatever order they were given in.
        QTest::newRow("list joined by or")
            << QStringList{"--type", "1",          "--item", "نفت",          "--item",
                           " گاز ",  "--place",    "1",      "--no-similar", "--group",
                           "3",      "--group",    "1",      "--from",       "1300/01/01",
                           "--to",   "1387/12/29", "--term", "ignored"}
            << QStringLiteral("( (Body like '%نفت%') Or  (Body like '%گاز%')) And (  RuleGroup=1 "
                              "or   RuleGroup=3) and  ( ApprovalDate >= '1300/01/01' and "
                              "ApprovalDate<='1387/12/29')")
            << QStringList{QStringLiteral("نفت"), QStringLiteral("گاز")};
        // --type 2 joins with And, and --exact bounds the word by spaces in four patterns. Keheh
        // and Arabic kaf both match through [كک], and the item is recorded with Arabic kaf.
        // One-digit month and day are padded, so 1300/1/1 becomes 1300/01/01.
        QTest::newRow("list joined by and, whole word, keheh folded")
            << QStringList{"--type",       "2",      "--item",   "بانک", "--place", "0", "--exact",
                           "--no-similar", "--from", "1300/1/1", "--to", "1301/2/2"}
            << QStringLiteral("( (title like '% بان[كک] %' or  title like 'بان[كک] %' or  "
                              "title like '% بان[كک]' or  title like 'بان[كک]')) And (  "
                              "RuleGroup=2) and  ( ApprovalDate "
                              ">= '1300/01/01' and ApprovalDate<='1301/02/02')")
            << QStringList{QStringLiteral("بانك")};
        // A single quote is doubled inside the SQL literal, while the history keeps the term as
        // typed.
        QTest::newRow("quote in a term")
            << QStringList{"--term", "O'Neil",   "--place", "1",
                           "--from", "1300/1/1", "--to",    "1301/2/2"}
            << QStringLiteral(" (Body like '%O''Neil%') and (  RuleGroup=2) and  ( ApprovalDate "
                              ">= '1300/01/01' and ApprovalDate<='1301/02/02')")
            << QStringList{QStringLiteral("O'Neil")};
    }
    void statements()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, where);
        QFETCH(QStringList, recorded);
        const Result r = dorvinaCli(QStringList{"search", "--statement"} + args);
        // Standard error is checked first, so a refusal shows its message rather than only a wrong
        // status.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, kHead + where + u'\n');
        QCOMPARE(history(), recorded);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // --type 1 with only --term and no --item is refused with the Persian message for a
        // missing Or list. The next row does the same for And.
        QTest::newRow("or without a list")
            << QStringList{"--type", "1", "--term", "نفت"}
            << QStringLiteral(".حد اقل یک عبارت جهت جستجوی فصلی (یا) مورد نیاز است");
        QTest::newRow("and without a list")
            << QStringList{"--type", "2"}
            << QStringLiteral(".حد اقل یک عبارت جهت جستجوی عطفی (و) مورد نیاز است");
        // An item of only a blank and a tab counts as empty.
        QTest::newRow("blank item") << QStringList{"--type", "1", "--item", " \t"}
                                    << QStringLiteral("عبارت مورد جستجو نمي تواند خالي باشد.");
        // The two items differ only in kaf form and a trailing blank, yet count as repeats. This
        // is the same folding and trimming the statements rows show.
        QTest::newRow("repeated item")
            << QStringList{"--type", "1", "--item", "بانک", "--item", "بانك "}
            << QStringLiteral("عبارت مورد جستجو نمي تواند تکراري باشد.");
        // Group 18 is refused, while group 17, added in initTestCase, is accepted.
        QTest::newRow("group outside the list") << QStringList{"--group", "18"} << "group 18";
        QTest::newRow("group zero") << QStringList{"--group", "0"} << "--group";
        QTest::newRow("bad type") << QStringList{"--type", "3"} << "--type";
        QTest::newRow("missing value") << QStringList{"--term"} << "--term";
        QTest::newRow("unknown option") << QStringList{"--fuzzy"} << "--fuzzy";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Each refusal is checked both with and without --statement, so options are refused before
        // either path runs.
        for (const bool statementOnly : {false, true}) {
            const QStringList only = statementOnly ? QStringList{"--statement"} : QStringList();
            const Result r = dorvinaCli(QStringList{"search"} + only + args);
            QCOMPARE(r.status, 2);
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            QCOMPARE(r.out, QString());
        }
        // Checked after both runs: neither one recorded its terms.
        QVERIFY(history().isEmpty()); // a refused search records nothing
    }

    // A date is taken in every form an import takes, and means the day its stored form names.
    void dateForms_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        // Each row pairs a date as typed with the stored form it must be taken as.
        QTest::newRow("one-digit month and day") << "--from"
                                                 << "1390/1/1"
                                                 << "1390/01/01";
        QTest::newRow("dashes") << "--from"
                                << "1390-1-01"
                                << "1390/01/01";
        QTest::newRow("Persian digits") << "--from"
                                        << "۱۳۹۰/۱/۱"
                                        << "1390/01/01";
        QTest::newRow("Arabic-Indic digits") << "--from"
                                             << "١٣٩٠/٠١/٠١"
                                             << "1390/01/01";
        QTest::newRow("blanks around") << "--from"
                                       << " 1390/01/01 "
                                       << "1390/01/01";
        // The row treats 1375 as a leap year, so day 30 of month 12 is accepted.
        QTest::newRow("leap year's 30 Esfand") << "--to"
                                               << "1375/12/30"
                                               << "1375/12/30";
        // Month 6 has 31 days, so day 31 is accepted and padded to 06/31.
        QTest::newRow("31 Shahrivar") << "--to"
                                      << "1370/6/31"
                                      << "1370/06/31";
    }
    void dateForms()
    {
        QFETCH(QString, option);
        QFETCH(QString, given);
        QFETCH(QString, stored);
        const QStringList groups{"--group", "2", "--group", "3"};
        // Rows for the stored form, restricted to groups 2 and 3, are the reference output.
        const Result want = dorvinaCli(QStringList{"search", option, stored} + groups);
        QCOMPARE(want.status, 0);
        // More than the header plus one line is required, so equal empty outputs cannot pass.
        QVERIFY2(want.out.count(u'\n') > 2, qPrintable(want.out)); // rows, not just the header
        const Result r = dorvinaCli(QStringList{"search", option, given} + groups);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, want.out);
        // The printed SQL must quote the stored form, not the typed one.
        QVERIFY(dorvinaCli(QStringList{"search", "--statement", option, given})
                    .out.contains(u'\'' + stored + u'\''));
    }

    // What is not a day of the solar calendar is refused, in one line, before anything runs.
    void dateRefusals_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("why");
        // Each row gives the option, the text typed and a piece of the one-line reason that
        // standard error must give.
        QTest::newRow("text") << "--from"
                              << "abc"
                              << "is not a date";
        QTest::newRow("empty") << "--to"
                               << ""
                               << "is not a date";
        // 1402 is refused as a common year, so day 30 of month 12 does not exist.
        QTest::newRow("common year's 30 Esfand") << "--from"
                                                 << "1402/12/30"
                                                 << "1402 is not a leap year";
        QTest::newRow("month 13") << "--to"
                                  << "1390/13/01"
                                  << "there is no month 13";
        QTest::newRow("31 Mehr") << "--to"
                                 << "1390/7/31"
                                 << "month 7 has 30 days";
        QTest::newRow("day 0") << "--from"
                               << "1390/01/00"
                               << "month 1 has 31 days";
        // A year needs four digits. "90" is refused rather than expanded.
        QTest::newRow("two-digit year") << "--from"
                                        << "90/1/1"
                                        << "four digits";
        // A year alone, four parts and a three-digit month are all refused with the general "is
        // not a date" reason.
        QTest::newRow("year alone") << "--from"
                                    << "1390"
                                    << "is not a date";
        QTest::newRow("four parts") << "--to"
                                    << "1390/1/1/1"
                                    << "is not a date";
        QTest::newRow("three-digit month") << "--to"
                                           << "1390/001/01"
                                           << "is not a date";
    }
    void dateRefusals()
    {
        QFETCH(QString, option);
        QFETCH(QString, given);
        QFETCH(QString, why);
        // Both modes must refuse the date before any search or statement is produced.
        for (const bool statementOnly : {false, true}) {
            const QStringList only = statementOnly ? QStringList{"--statement"} : QStringList();
            const Result r =
                dorvinaCli(QStringList{"search", "--term", "قانون", option, given} + only);
            QCOMPARE(r.status, 2);
            QCOMPARE(r.out, QString());
            // Standard error starts with the program name, the option and the quoted input, then
            // gives the reason, all in one line.
            QVERIFY2(r.err.startsWith("dorvina: " + option + " '" + given + "' "),
                     qPrintable(r.err));
            QVERIFY2(r.err.contains(why), qPrintable(r.err));
            QCOMPARE(r.err.count(u'\n'), 1);
        }
        // A term was given, yet nothing is recorded, because the date is refused first.
        QVERIFY(history().isEmpty());
    }

    // A history that cannot be written (a file opened read-only, a full disk) leaves the search
    // whole: the same rows, exit status 0, and standard error says the history was not saved.
    void historyThatCannotBeWrittenLeavesTheRows()
    {
        // A copy in the working directory takes the trigger, so Db.mdb stays writable for the
        // later tests.
        const QString copy = QStringLiteral("history.mdb");
        QFile::remove(copy);
        QVERIFY(QFile::copy(QStringLiteral("Db.mdb"), copy));
        {
            // Fails every history write as the engine fails one on a read-only file (as root,
            // the file's mode would not stop the write).
            Connection c;
            c.setConnectionString(TSoftwareControls::ConnectionStringFor(copy));
            // The trigger aborts every insert into SearchHistory with the engine's read-only
            // message, so this path runs even where file modes would not stop a write.
            c.executeNative(
                QStringLiteral("CREATE TRIGGER NoHistory BEFORE INSERT ON SearchHistory BEGIN "
                               "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
        }
        const QStringList args{"--type", "1", "--item", "قانون", "--item", "نفت"};
        // The reference rows come from the writable Db.mdb.
        const Result want = dorvinaCli(QStringList{"search"} + args);
        QCOMPARE(want.status, 0);
        QVERIFY(want.out.count(u'\n') > 2);
        const QString warning = QStringLiteral(
            "dorvina: the search history was not saved: attempt to write a readonly database\n");
        // The blocked history write leaves the rows and exit status 0 unchanged. Only the exact
        // warning line appears on standard error.
        Result r = dorvinaCli(QStringList{"search", "--db", copy} + args);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, want.out);
        QCOMPARE(r.err, warning);
        // --statement also tries to record the terms, and warns in the same way.
        r = dorvinaCli(QStringList{"search", "--db", copy, "--statement"} + args);
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(kHead));
        QCOMPARE(r.err, warning);
        // The history table of the copy stays empty.
        QCOMPARE(dorvinaCli({"sql", "--db", copy, "select count(*) from SearchHistory"}).out,
                 QStringLiteral("count(*)\n0\n"));

        // Not as root: the file's own mode makes it read-only.
        if (::geteuid() != 0) {
            const QString readOnly = QStringLiteral("readonly.mdb");
            QFile::remove(readOnly);
            QVERIFY(QFile::copy(QStringLiteral("Db.mdb"), readOnly));
            QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
            r = dorvinaCli(QStringList{"search", "--db", readOnly} + args);
            // Write permission is restored before any check, so a failing comparison cannot leave
            // the file read-only.
            QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(r.status, 0);
            QCOMPARE(r.out, want.out);
            // Only the prefix is fixed, since the engine's text for a file opened read-only is not
            // asserted here.
            QVERIFY2(r.err.startsWith("dorvina: the search history was not saved: "),
                     qPrintable(r.err));
        }
    }

    void runsNewestFirst()
    {
        const QStringList args{"--term", "قانون", "--group", "2", "--group", "3"};
        const Result statement = dorvinaCli(QStringList{"search", "--statement"} + args);
        const Result r = dorvinaCli(QStringList{"search"} + args);
        QCOMPARE(r.status, 0);
        // The same rows `sql` gives for the statement with the results list's ordering.
        QCOMPARE(r.out, dorvinaCli({"sql", statement.out.chopped(1) + kOrder}).out);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QString("RuleGroup\tId\tTitle\tMansokh\tApprovalDate\tGroupTitle"));
        QVERIFY(lines.size() > 3);
        // Dates compare as strings, and '9999' sorts after any yyyy/mm/dd whose year is below
        // 9999, so the first row always passes.
        QString previous = QStringLiteral("9999");
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines.at(i).split(u'\t');
            QCOMPARE(fields.size(), 6);
            QVERIFY(fields.at(0) == "2" || fields.at(0) == "3");
            // Each date may equal the one above but never be later, which means the rows run
            // newest first.
            QVERIFY2(fields.at(4) <= previous, qPrintable(lines.at(i)));
            previous = fields.at(4);
        }
        QCOMPARE(history(), QStringList{QStringLiteral("قانون")});
    }

    void findsBothKafSpellings()
    {
        // Two group-2 rules a day apart in 1380 differ only in the kaf of their titles: 900001
        // uses keheh and 900002 uses Arabic kaf.
        QCOMPARE(dorvinaCli({"sql", "insert into Rules (Id, Title, ApprovalDate, RuleGroup, "
                                    "Mansokh) values (900001, 'زرشک کوهي', '1380/01/01', 2, 0), "
                                    "(900002, 'زرشك كوهي', '1380/01/02', 2, 0)"})
                     .status,
                 0);
        const Result r =
            dorvinaCli({"search", "--term", "زرشک", "--from", "1380/01/01", "--to", "1380/12/29"});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // Header plus exactly the two inserted rules. The newer one, 900002, comes first although
        // the search term is spelled with keheh.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(1).startsWith("2\t900002\t"));
        QVERIFY(lines.at(2).startsWith("2\t900001\t"));
    }

    void engineFailure()
    {
        // A missing database file is an engine failure, with exit 1 rather than 2. Standard error
        // names the file.
        const Result r = dorvinaCli({"search", "--db", "missing.mdb"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("missing.mdb"), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    void subject()
    {
        // The subject values come from the first Mozoee row by RuleId.
        const QString main = sqlValue("select Asli from Mozoee order by RuleId");
        const QString sub = sqlValue("select Fari from Mozoee order by RuleId");
        QVERIFY(!main.isEmpty() && !sub.isEmpty());

        Result r = dorvinaCli({"subject", "--main", main, "--statement"});
        QCOMPARE(r.status, 0);
        // With only --main the condition is asli. With --sub as well, the condition is fari alone.
        QCOMPARE(r.out, kSubjectHead + "asli='" + main + "'\n");
        r = dorvinaCli({"subject", "--main", main, "--sub", sub, "--statement"});
        QCOMPARE(r.out, kSubjectHead + "fari='" + sub + "'\n");
        // An empty --main is accepted and gives asli=''.
        QCOMPARE(dorvinaCli({"subject", "--main", "", "--statement"}).out,
                 kSubjectHead + "asli=''\n");

        for (const QStringList& args :
             {QStringList{"--main", main}, QStringList{"--main", main, "--sub", sub}}) {
            const QString statement =
                dorvinaCli(QStringList{"subject", "--statement"} + args).out.chopped(1);
            r = dorvinaCli(QStringList{"subject"} + args);
            QCOMPARE(r.status, 0);
            QVERIFY(r.out.count(u'\n') > 1);
            // The rows must equal those `sql` returns for the printed statement with kOrder
            // appended.
            QCOMPARE(r.out, dorvinaCli({"sql", statement + kOrder}).out);
        }
        // Subject searches record nothing in the history.
        QVERIFY(history().isEmpty());

        // --sub without --main is refused with exit 2, and the message names --main.
        r = dorvinaCli({"subject", "--sub", sub});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("--main"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCliSearch)
#include "tst_cli_search.moc"
