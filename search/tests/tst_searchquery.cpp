/*
 * Checks SearchQueryBuilder and the search helper functions by comparing the SQL text they build
 * against worked examples and, for some cases, by running the statements on a test database.
 * SearchStatement and TermCondition also record terms in SearchHistory, so many tests read that
 * table back in Id order to see which terms were recorded and in what order. SearchCriteria
 * carries the inputs: searchType selects the single term (0) or the item list joined by Or (1) or
 * by And (2), place selects title (0), body (1) or both (2), and checkedGroups holds one flag per
 * group, by position.
 */
#include "SearchQuery.h"

#include "../../data/testing/TestDatabase.h"
#include "Codec1256.h"
#include "Database.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace dorvina;
using search::SearchCriteria;
using search::SearchQueryBuilder;

namespace {

// Fixed select list and join that every SearchStatement starts with; tests compare kHead plus the
// expected where clause. Its column order and the Mansokh alias are what statementsFindRules reads
// back as field names.
const QString kHead =
    QStringLiteral("select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh as Mansokh,"
                   "Rules.ApprovalDate,RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON "
                   "RuleGroups.Id = Rules.RuleGroup where ");

const QString kNaft = QStringLiteral("نفت");
const QString kGaz = QStringLiteral("گاز");

// Builds count flags with the given 1-based positions set: groups({1, 3}) gives {true, false,
// true}, and groups({12}, 12) sets only the last of twelve flags.
QList<bool> groups(std::initializer_list<int> checked, int count = 3)
{
    QList<bool> list(count, false);
    for (const int n : checked)
        list[n - 1] = true;
    return list;
}

} // namespace

class TestSearchQuery : public QObject
{
    Q_OBJECT

    // One database for the whole run; every test starts with an empty history. Groups 4 and
    // 5 hold rules only the tests that need them look at.
    test::TestDatabase db;
    QTemporaryDir storeDir;
    // The builder is handed these controls, and history() reads SearchHistory through the same
    // connection.
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;

    QStringList history()
    {
        Query q(controls->ADOConnection1);
        // Ordered by Id, so a comparison checks the order in which terms were recorded, not only
        // which terms were.
        q.setSql(QStringLiteral("select SearchTerm from SearchHistory order by Id"));
        q.open();
        QStringList terms;
        for (q.first(); !q.eof(); q.next())
            terms << q.field(0).asString();
        return terms;
    }

private slots:
    void initTestCase()
    {
        store = std::make_unique<UserStore>(storeDir.filePath(QStringLiteral("store.json")));
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(db.connectionString());
        // Titles for running statements: the whole-word cases and both kaf spellings.
        controls->ADOConnection1.executeNative(QStringLiteral(
            "INSERT INTO RuleGroups (Id, GroupTitle) VALUES (4, 'g4'), (5, 'g5');"
            "INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) VALUES "
            "(30, 'نفت', '1380/01/01', 4, 0, ''), (31, 'نفت خام', '1380/01/02', 4, 0, ''),"
            "(32, 'صادرات نفت', '1380/01/03', 4, 0, ''), (33, 'قانون نفت خام', '1380/01/04', 4,"
            " 0, ''), (34, 'نفتکش', '1380/01/05', 4, 0, ''),"
            "(35, 'بانک ملي', '1380/01/06', 4, 0, ''), (36, 'بانك ملي', '1380/01/07', 4, 0, ''),"
            "(40, 'x', '1390/xx/01', 5, 0, '');"));
    }
    void init() { controls->ADOConnection1.execute(QStringLiteral("delete from SearchHistory")); }
    void cleanupTestCase() { controls.reset(); }

    void workedExamples_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("recorded");

        // Type 0 uses only the trimmed term and ignores the items. Place 0 without whole word
        // gives three title patterns: the term anywhere, at the start and at the end.
        QTest::newRow("single term in title")
            << 0 << QStringLiteral("  قانون ") << QStringList{kNaft} << 0 << false << groups({2})
            << "1357/11/22"
            << "1387/04/31"
            << QStringLiteral(" (title like '%قانون%' or  title like 'قانون%' or  title like "
                              "'%قانون') and (  RuleGroup=2) and  ( ApprovalDate >= "
                              "'1357/11/22' and ApprovalDate<='1387/04/31')")
            << QStringList{QStringLiteral("قانون")};
        // Type 1 joins the items with Or and ignores the term, so the term is not recorded; the
        // two checked groups are joined by or.
        QTest::newRow("terms joined by or, in the body")
            << 1 << QStringLiteral("قانون") << QStringList{kNaft, kGaz} << 1 << false
            << groups({1, 3}) << "1300/01/01"
            << "1387/12/29"
            << QStringLiteral("( (Body like '%نفت%') Or  (Body like '%گاز%')) And (  RuleGroup=1 "
                              "or   RuleGroup=3) and  ( ApprovalDate >= '1300/01/01' and "
                              "ApprovalDate<='1387/12/29')")
            << QStringList{kNaft, kGaz};
        // Type 2 joins the items with And. In place 2 with whole word, the title alternatives keep
        // '%term%' beside 'term %' and '% term', so any occurrence in the title matches.
        QTest::newRow("terms joined by and, title and body, whole word")
            << 2 << QString() << QStringList{kNaft, kGaz} << 2 << true << groups({2})
            << "1357/11/22"
            << "1387/04/31"
            << QStringLiteral("( ((Body like '%نفت%' or  title like '%نفت%' or  title like 'نفت "
                              "%' or  title like '% نفت')) And  ((Body like '%گاز%' or  title "
                              "like '%گاز%' or  title like 'گاز %' or  title like '% گاز'))) "
                              "And (  RuleGroup=2) and  ( ApprovalDate >= '1357/11/22' and "
                              "ApprovalDate<='1387/04/31')")
            << QStringList{kNaft, kGaz};
        // A blank term adds no term condition and records nothing, so the where clause starts at
        // the group condition.
        QTest::newRow("no term lists the groups")
            << 0 << QStringLiteral(" \t") << QStringList() << 0 << false << groups({2})
            << "1357/11/22"
            << "1387/04/31"
            << QStringLiteral("(  RuleGroup=2) and  ( ApprovalDate >= '1357/11/22' and "
                              "ApprovalDate<='1387/04/31')")
            << QStringList();
        // A single item is still wrapped in the outer parentheses, but no Or or And is placed
        // after it.
        QTest::newRow("one list entry has no connector")
            << 2 << QString() << QStringList{kNaft} << 1 << false << groups({2}) << "1"
            << "2"
            << QStringLiteral("( (Body like '%نفت%')) And (  RuleGroup=2) and  ( ApprovalDate >= "
                              "'1' and ApprovalDate<='2')")
            << QStringList{kNaft};
        // Dates are copied as given, with no check of their form; a quote in them is doubled, so
        // 13' becomes '13'''.
        QTest::newRow("dates as shown, quotes doubled")
            << 0 << QString() << QStringList() << 0 << false << groups({3}) << "//"
            << "13'"
            << QStringLiteral("(  RuleGroup=3) and  ( ApprovalDate >= '//' and "
                              "ApprovalDate<='13''')")
            << QStringList();
    }
    void workedExamples()
    {
        QFETCH(int, type);
        QFETCH(QString, term);
        QFETCH(QStringList, items);
        QFETCH(int, place);
        QFETCH(bool, exact);
        QFETCH(QList<bool>, checked);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, where);
        QFETCH(QStringList, recorded);
        SearchCriteria c;
        c.searchType = type;
        c.term = term;
        c.items = items;
        c.place = place;
        c.exactWord = exact;
        c.similarWords = false;
        c.checkedGroups = checked;
        c.fromDate = from;
        c.toDate = to;
        SearchQueryBuilder builder(*controls);
        QCOMPARE(builder.SearchStatement(c), kHead + where);
        // The terms are recorded once each, in the order the statement uses them.
        QCOMPARE(history(), recorded);
        // A second call with the same criteria must build the same text and leave the history
        // unchanged, so repeating a search adds no rows.
        QCOMPARE(builder.SearchStatement(c), kHead + where);
        QCOMPARE(history(), recorded);
    }

    void termConditionByPlace_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("condition");
        // Whole word in the title uses four patterns: the term between blanks, at the start, at
        // the end, and as the whole title.
        QTest::newRow("title, whole word")
            << 0 << true
            << QStringLiteral(" (title like '% نفت %' or  title like 'نفت %' or  title like '% نفت'"
                              " or  title like 'نفت')");
        QTest::newRow("title")
            << 0 << false
            << QStringLiteral(" (title like '%نفت%' or  title like 'نفت%' or  title like '%نفت')");
        // For the body, exactWord changes nothing; both rows expect only '%term%'.
        QTest::newRow("body, whole word") << 1 << true << QStringLiteral(" (Body like '%نفت%')");
        QTest::newRow("body") << 1 << false << QStringLiteral(" (Body like '%نفت%')");
        // Place 2 joins the body pattern to the title patterns with or; whole word adds a blank to
        // the start and end patterns but keeps '%term%'.
        QTest::newRow("title and body, whole word")
            << 2 << true
            << QStringLiteral(" ((Body like '%نفت%' or  title like '%نفت%' or  title like 'نفت %' "
                              "or  title like '% نفت'))");
        QTest::newRow("title and body")
            << 2 << false
            << QStringLiteral(" ((Body like '%نفت%' or  title like '%نفت%' or  title like 'نفت%' "
                              "or  title like '%نفت'))");
    }
    void termConditionByPlace()
    {
        QFETCH(int, place);
        QFETCH(bool, exact);
        QFETCH(QString, condition);
        SearchQueryBuilder builder(*controls);
        SearchCriteria c;
        c.place = place;
        c.exactWord = exact;
        for (const bool similar : {false, true}) { // both variants leave this word alone
            c.similarWords = similar;
            // TermCondition takes and returns code page 1256 bytes, so the term is encoded before
            // the call and the result decoded for the comparison.
            QCOMPARE(cp1256::toUnicode(builder.TermCondition(cp1256::fromUnicode(kNaft), c)),
                     condition);
        }
    }

    void termConditionQuotesAndRecords()
    {
        SearchQueryBuilder builder(*controls);
        SearchCriteria c;
        c.place = 1;
        c.similarWords = false;
        // The quote is doubled each time; the history check below shows the repeated term was
        // recorded only once.
        QCOMPARE(builder.TermCondition("O'Neil", c), QByteArray(" (Body like '%O''Neil%')"));
        QCOMPARE(builder.TermCondition("O'Neil", c), QByteArray(" (Body like '%O''Neil%')"));
        // An empty term gives no condition and is never recorded.
        QCOMPARE(builder.TermCondition("", c), QByteArray());
        QCOMPARE(history(), QStringList{QStringLiteral("O'Neil")});
        // What is recorded is the term before normalisation.
        c.similarWords = true;
        const QByteArray bank = cp1256::fromUnicode(QStringLiteral("بانک ملی"));
        // Only the presence of a '[' in the condition built with similarWords is checked.
        QVERIFY(builder.TermCondition(bank, c).contains('['));
        QCOMPARE(history().last(), cp1256::toUnicode(bank));
    }

    void termConnector()
    {
        SearchCriteria c;
        // Types 0 and 1 both give ' Or ', and only type 2 gives ' And ', each with a blank on both
        // sides.
        const QByteArray expected[] = {" Or ", " Or ", " And "};
        for (int type = 0; type < 3; ++type) {
            c.searchType = type;
            QCOMPARE(SearchQueryBuilder::TermConnector(c), expected[type]);
        }
    }

    void groupCondition_data()
    {
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QByteArray>("condition");
        // An all-false list and an empty list both give an empty condition; each set flag adds '
        // RuleGroup=n', where n is its 1-based position, and the parts are joined by ' or '.
        QTest::newRow("none") << groups({}) << QByteArray();
        QTest::newRow("no list") << QList<bool>() << QByteArray();
        QTest::newRow("second") << groups({2}) << QByteArray("  RuleGroup=2");
        QTest::newRow("first and third")
            << groups({1, 3}) << QByteArray("  RuleGroup=1 or   RuleGroup=3");
        QTest::newRow("position, not count") << groups({12}, 12) << QByteArray("  RuleGroup=12");
    }
    void groupCondition()
    {
        QFETCH(QList<bool>, checked);
        QFETCH(QByteArray, condition);
        SearchCriteria c;
        c.checkedGroups = checked;
        QCOMPARE(SearchQueryBuilder::GroupCondition(c), condition);
    }

    void subjectStatements_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("statement");
        const QString head = QStringLiteral("select  distinct Id,Title,GroupTitle,ApprovalDate,"
                                            "Mansokh,RuleGroup from  RulesWithMozoee where ");
        // A non-empty sub subject replaces the main one (fari instead of asli); with neither
        // chosen, the statement still filters on asli='', and quotes are doubled.
        QTest::newRow("main only")
            << QStringLiteral("انرژي") << QString() << head + QStringLiteral("asli='انرژي'");
        QTest::newRow("sub wins") << QStringLiteral("انرژي") << QStringLiteral("نفت")
                                  << head + QStringLiteral("fari='نفت'");
        QTest::newRow("nothing chosen") << QString() << QString() << head + "asli=''";
        QTest::newRow("quote doubled") << "a'b" << QString() << head + "asli='a''b'";
    }
    void subjectStatements()
    {
        QFETCH(QString, main);
        QFETCH(QString, sub);
        QFETCH(QString, statement);
        QCOMPARE(SearchQueryBuilder::SubjectStatement(main, sub), statement);
    }

    void subjectListStatementsRun()
    {
        QCOMPARE(SearchQueryBuilder::SubSubjectListStatement(QStringLiteral("انرژي")),
                 QStringLiteral("select distinct Fari from mozoee where asli='انرژي'"));
        QCOMPARE(SearchQueryBuilder::MainSubjectListStatement(),
                 QStringLiteral("select * from dbo_GorooheMozooeeAsli"));
        // On the test database exactly one rule, Id 10, has this main subject; subject statements
        // record nothing in the history.
        Query q(controls->ADOConnection1);
        q.setSql(SearchQueryBuilder::SubjectStatement(QStringLiteral("انرژي"), QString()));
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("Id")).asInteger(), 10);
        QVERIFY(history().isEmpty());
    }

    void addTermToList_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        const QString empty = QStringLiteral("عبارت مورد جستجو نمي تواند خالي باشد.");
        const QString duplicate = QStringLiteral("عبارت مورد جستجو نمي تواند تکراري باشد.");
        // addTermToList returns an empty string when it adds the term and a message when it
        // refuses, and a refusal leaves the list unchanged.
        QTest::newRow("trimmed") << QStringList{kGaz} << QStringLiteral("  نفت \t") << QString()
                                 << QStringList{kGaz, kNaft};
        // A typed keheh is stored as kaf, and duplicates are detected after this folding, as the
        // duplicate-after-folding row shows.
        QTest::newRow("keheh folded") << QStringList() << QStringLiteral("بانک") << QString()
                                      << QStringList{QStringLiteral("بانك")};
        QTest::newRow("duplicate") << QStringList{kNaft, kGaz} << QStringLiteral(" گاز")
                                   << duplicate << QStringList{kNaft, kGaz};
        QTest::newRow("duplicate after folding")
            << QStringList{QStringLiteral("بانك")} << QStringLiteral("بانک") << duplicate
            << QStringList{QStringLiteral("بانك")};
        // Only the outer blanks are trimmed, so a double inner blank makes a different term.
        QTest::newRow("inner blanks count")
            << QStringList{QStringLiteral("نفت خام")} << QStringLiteral("نفت  خام") << QString()
            << QStringList{QStringLiteral("نفت خام"), QStringLiteral("نفت  خام")};
        QTest::newRow("empty") << QStringList{kNaft} << QString() << empty << QStringList{kNaft};
        QTest::newRow("blank") << QStringList() << QStringLiteral(" \t ") << empty << QStringList();
    }
    void addTermToList()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, edit);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        QStringList items = before;
        QCOMPARE(search::addTermToList(items, edit), message);
        QCOMPARE(items, after);
    }

    void refuseSearch_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("message");
        const QString noGroup = QStringLiteral("لطفاً يکي از مجموعه ها را انتخاب فرماييد.");
        // A list search (type 1 or 2) with no items is refused with a message naming its type.
        // This check comes before the group check, since the and-row with no group still gets the
        // list message.
        QTest::newRow("or without list")
            << 1 << QStringList() << groups({2})
            << QStringLiteral(".حد اقل یک عبارت جهت جستجوی فصلی (یا) مورد نیاز است");
        QTest::newRow("and without list")
            << 2 << QStringList() << groups({})
            << QStringLiteral(".حد اقل یک عبارت جهت جستجوی عطفی (و) مورد نیاز است");
        // With no group checked, plain and list searches are both refused; an empty string means
        // the search may run.
        QTest::newRow("no group") << 0 << QStringList() << groups({}) << noGroup;
        QTest::newRow("list, no group") << 1 << QStringList{kNaft} << groups({}) << noGroup;
        QTest::newRow("plain search may run") << 0 << QStringList() << groups({3}) << QString();
        QTest::newRow("list search may run") << 2 << QStringList{kNaft} << groups({1}) << QString();
    }
    void refuseSearch()
    {
        QFETCH(int, type);
        QFETCH(QStringList, items);
        QFETCH(QList<bool>, checked);
        QFETCH(QString, message);
        SearchCriteria c;
        c.searchType = type;
        c.items = items;
        c.checkedGroups = checked;
        QCOMPARE(search::refuseSearch(c), message);
    }

    void captions()
    {
        const QString all = QStringLiteral("نمايش تمام مصوبات");
        const QString search = QStringLiteral("جستجو");
        // A blank term counts as no term; either a term or a list entry switches the button to the
        // search caption.
        QCOMPARE(search::searchButtonCaption(QString(), {}), all);
        QCOMPARE(search::searchButtonCaption(QStringLiteral("  "), {}), all);
        QCOMPARE(search::searchButtonCaption(kNaft, {}), search);
        QCOMPARE(search::searchButtonCaption(QString(), {kNaft}), search);
        QCOMPARE(search::searchTypeCaption(0), QStringLiteral("عادی"));
        QCOMPARE(search::searchTypeCaption(1), QStringLiteral("فصلی (یا)"));
        QCOMPARE(search::searchTypeCaption(2), QStringLiteral("عطفی (و)"));
    }

    void dateRange_data()
    {
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("earliest");
        QTest::addColumn<QString>("latest");
        // Adding group 3, whose one rule falls inside group 2's span, leaves the span unchanged; a
        // group with a single rule gives the same date as both bounds.
        QTest::newRow("one group") << groups({2}) << "1358/1/2"
                                   << "1386/3/12";
        QTest::newRow("two groups") << groups({2, 3}) << "1358/1/2"
                                    << "1386/3/12";
        QTest::newRow("one rule") << groups({3}) << "1370/5/5"
                                  << "1370/5/5";
        // The only rule of group 1 lies on the lower bound itself.
        QTest::newRow("nothing after the bound") << groups({1}) << QString() << QString();
    }
    void dateRange()
    {
        QFETCH(QList<bool>, checked);
        QFETCH(QString, earliest);
        QFETCH(QString, latest);
        SearchCriteria c;
        c.checkedGroups = checked;
        SearchQueryBuilder builder(*controls);
        // Formats year/month/day as plain numbers, so 1358/1/2 has no leading zeros; an empty
        // optional becomes an empty string.
        auto text = [](const std::optional<search::PersianDate>& d) {
            return d ? QStringLiteral("%1/%2/%3").arg(d->year).arg(d->month).arg(d->day)
                     : QString();
        };
        QCOMPARE(text(builder.EarliestDate(c)), earliest);
        QCOMPARE(text(builder.LatestDate(c)), latest);
    }

    void dateRangeCondition()
    {
        SearchCriteria c;
        c.checkedGroups = groups({2});
        // The group condition is parenthesised and the lower bound is strict, so a rule dated
        // exactly on 1285/06/17 is excluded.
        QCOMPARE(SearchQueryBuilder::DateRangeCondition(c),
                 QByteArray("(  RuleGroup=2) and approvaldate>'1285/06/17'"));
    }

    void dateThatCannotBeCut()
    {
        SearchCriteria c;
        // Group 5's only rule has the month 'xx', and both bounds come back empty.
        c.checkedGroups = groups({5}, 5);
        SearchQueryBuilder builder(*controls);
        QVERIFY(!builder.EarliestDate(c));
        QVERIFY(!builder.LatestDate(c));
    }

    // Running the statements: whole-word titles and both kaf spellings.
    void statementsFindRules_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("similar");
        QTest::addColumn<QList<qint64>>("found");
        // The rules of group 4 (see initTestCase).
        QTest::newRow("title, any occurrence")
            << kNaft << 0 << false << false << QList<qint64>{30, 31, 32, 33, 34};
        // A title that is the term alone is a whole word too.
        QTest::newRow("title, whole word")
            << kNaft << 0 << true << false << QList<qint64>{30, 31, 32, 33};
        // Place 2 keeps '%term%' among the title patterns, so rule 34 is found again.
        QTest::newRow("title and body, whole word finds the same")
            << kNaft << 2 << true << false << QList<qint64>{30, 31, 32, 33, 34};
        // Both kaf spellings, rules 35 and 36, are expected whether keheh is typed without
        // similarWords or kaf is typed with it.
        QTest::newRow("keheh typed, basic")
            << QStringLiteral("بانک") << 0 << false << false << QList<qint64>{35, 36};
        QTest::newRow("kaf typed, similar")
            << QStringLiteral("بانك ملی") << 0 << false << true << QList<qint64>{35, 36};
    }
    void statementsFindRules()
    {
        QFETCH(QString, term);
        QFETCH(int, place);
        QFETCH(bool, exact);
        QFETCH(bool, similar);
        QFETCH(QList<qint64>, found);
        SearchCriteria c;
        c.term = term;
        c.place = place;
        c.exactWord = exact;
        c.similarWords = similar;
        // Only the fourth of five flags is set, so only the group 4 rules from initTestCase are
        // searched, and the date window covers all of their dates.
        c.checkedGroups = groups({4}, 5);
        c.fromDate = QStringLiteral("1380/01/01");
        c.toDate = QStringLiteral("1380/12/29");
        SearchQueryBuilder builder(*controls);
        Query q(controls->ADOConnection1);
        // Ordering by Id gives a fixed order for comparing the found list.
        q.setSql(builder.SearchStatement(c) + QStringLiteral(" order by Rules.Id"));
        q.open();
        QList<qint64> ids;
        for (q.first(); !q.eof(); q.next())
            ids << q.fieldByName(QStringLiteral("Id")).asInteger();
        QCOMPARE(ids, found);
        // Field names follow kHead's select list, with Mansokh under its alias.
        QCOMPARE(q.fieldNames(), (QStringList{"RuleGroup", "Id", "Title", "Mansokh", "ApprovalDate",
                                              "GroupTitle"}));
    }
};

QTEST_GUILESS_MAIN(TestSearchQuery)
#include "tst_searchquery.moc"
