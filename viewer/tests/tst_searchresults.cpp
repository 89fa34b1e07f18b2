/*
 * Tests TSearchResults against a demo database of 300 rules made by demo::makeDatabase, with
 * recording WaitPresenter and RuleOpener objects and a fresh ScriptedMessages for each test.
 * initTestCase reads every rule id once into ids in ascending order, and tests build their where
 * clauses by appending a condition on those ids to head. The cases cover the order clauses that
 * ShowSearchResults, ShowGroupList and title clicks append, the grey marking of rows, the title
 * column's width, opening the current rule, and the printable table with its tick that swaps the
 * page setup. Some tests delete the list in the middle of a print to check it is not touched
 * afterwards.
 */
#include "Codec1256.h"
#include "EmbeddedBrowser.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "PageSetup.h"
#include "QueryTableModel.h"
#include "RuleOpener.h"
#include "SearchResults.h"
#include "SoftwareControls.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace dorvina;

namespace {

// The select list and join every statement starts with. Tests append a condition after where; the
// list appends its own order clause.
const QString head = QStringLiteral(
    "select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh as Mansokh,Rules.ApprovalDate,"
    "RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON RuleGroups.Id = Rules.RuleGroup "
    "where ");
// Wait message shown while a list loads or a preview is prepared.
const QString waitText = QStringLiteral("فراخواني نتايج");
// The Found label shows the row count followed by this suffix.
const QString foundSuffix = QStringLiteral(" مورد يافت شد.");
// Information message expected when a search finds no rows.
const QString nothingFound =
    QStringLiteral("متاسفانه بر اساس اطلاعات مورد نظر شما رکوردي پيدا نشد.");

// Records each showWait as "show " followed by its message and each hideWait as "hide". hiddenFor
// keeps the control passed to each hide.
class RecordedWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString& message) override { events << "show " + message; }
    void hideWait(QObject* control) override
    {
        events << QStringLiteral("hide");
        hiddenFor << control;
    }
    QStringList events;
    QList<QObject*> hiddenFor;
};

// Records each openRule call as a (list widget, rule id) pair and opens nothing.
class RecordedOpener final : public RuleOpener
{
public:
    void openRule(QWidget* list, qint64 ruleId) override { opened << qMakePair(list, ruleId); }
    QList<QPair<QWidget*, qint64>> opened;
};

// Joins ids with commas for an in clause; for example {3, 7, 9} gives 3,7,9.
QString idList(const QList<qint64>& ids)
{
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

} // namespace

class TestSearchResults : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;
    std::unique_ptr<ScriptedMessages> messages;
    RecordedWait wait;
    RecordedOpener opener;
    QList<qint64> ids; // every rule, ascending

    // Reads the Id column of each model row in display order, so comparisons also check the order.
    QList<qint64> shownIds(TSearchResults& list)
    {
        QList<qint64> result;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            result << list.model()->text(row, "Id").toLongLong();
        return result;
    }

private slots:
    void initTestCase()
    {
        const QString path = dir.filePath("Db.mdb");
        // The 300 is the rule count that the check below expects.
        demo::makeDatabase(path, demo::CorpusOptions{300, 7}, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
        installCurrentUserStore(store.get());
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        installWaitPresenter(&wait);
        installRuleOpener(&opener);
        // Reads the ids in ascending order so tests can pick rules by position, such as ids[59]
        // for the 60th smallest.
        Query q(controls->ADOConnection1);
        q.setSql("select Id from Rules order by Id");
        q.open();
        for (q.first(); !q.eof(); q.next())
            ids << q.fieldByName("Id").asInteger();
        QCOMPARE(ids.size(), 300);
    }

    void cleanupTestCase()
    {
        installRuleOpener(nullptr);
        installWaitPresenter(nullptr);
        installSoftwareControls(nullptr);
        installCurrentUserStore(nullptr);
    }

    void init()
    {
        messages = std::make_unique<ScriptedMessages>();
        wait.events.clear();
        opener.opened.clear();
    }
    // Tests that must end without errors check messages->errors themselves.
    void cleanup() { messages.reset(); }

    void search_sorts_newest_first_and_title_clicks_flip_the_direction()
    {
        TSearchResults list;
        // ids[59] is the 60th smallest id, so Id<= it selects exactly 60 rules.
        const QString statement = head + "Rules.Id<=" + QString::number(ids[59]);
        list.ShowSearchResults(statement);
        // A search appends a descending ApprovalDate order, spaced as the list writes it.
        QCOMPARE(list.ADOQuery1.sql(), statement + " order by  ApprovalDate  desc");
        QCOMPARE(list.model()->rowCount(), 60);
        // Column 0, the date, is visible in a search result.
        QVERIFY(!list.TntDBGrid1->isColumnHidden(0));
        // Dates are text of the form yyyy/mm/dd, so string order is date order and each row's date
        // must not exceed the one above.
        for (int row = 1; row < 60; ++row)
            QVERIFY(list.model()->text(row - 1, "ApprovalDate")
                    >= list.model()->text(row, "ApprovalDate"));
        QCOMPARE(list.Found->text(), "60" + foundSuffix);
        QCOMPARE(wait.events, QStringList({"show " + waitText, "hide"}));
        QVERIFY(messages->informations.isEmpty());

        // The direction flips on every click, whichever column was clicked before.
        const struct
        {
            int column;
            const char* orderColumn;
            const char* direction;
        } clicks[] = {{1, "Title", ""},
                      {1, "Title", " desc"},
                      {2, "GroupTitle", ""},
                      {0, "ApprovalDate", " desc"}};
        // Traced: starting from the search's descending order, Title goes ascending, Title again
        // goes desc, GroupTitle goes back to ascending, and column 0 goes desc on ApprovalDate.
        // The direction toggles on every click, whatever column was clicked before.
        for (const auto& click : clicks) {
            wait.events.clear();
            list.TntDBGrid1TitleClick(click.column);
            // BaseStatement keeps the statement without any order clause, so each click rebuilds
            // the query from it.
            QCOMPARE(list.BaseStatement, statement);
            QCOMPARE(list.OrderColumn, QString(click.orderColumn));
            QCOMPARE(list.OrderDirection, QString(click.direction));
            QCOMPARE(list.ADOQuery1.sql(),
                     statement + " order by " + click.orderColumn + click.direction);
            QCOMPARE(list.model()->rowCount(), 60);
            QCOMPARE(wait.events.last(), QString("hide"));
            // The header's arrow follows the order the rows are in.
            QHeaderView* header = list.TntDBGrid1->horizontalHeader();
            QVERIFY(header->isSortIndicatorShown());
            QCOMPARE(header->sortIndicatorSection(), click.column);
            // An empty direction string stands for ascending, shown as an ascending arrow.
            QCOMPARE(header->sortIndicatorOrder(),
                     *click.direction ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        QVERIFY(messages->errors.isEmpty());

        // A click on a title of the grid itself sorts the same way.
        list.resize(733, 569);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QHeaderView* titles = list.TntDBGrid1->horizontalHeader();
        // The last click left a descending order, so a real click on header section 1 flips to an
        // ascending Title order.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
        QCOMPARE(list.ADOQuery1.sql(), statement + " order by Title");
        QCOMPARE(titles->sortIndicatorSection(), 1);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void group_list_sorts_ascending_without_the_date_column()
    {
        TSearchResults list;
        const QString statement = head + "Rules.RuleGroup=1 ";
        list.ShowGroupList(statement, "rules.id");
        // A group list orders by the given column ascending, with a space on each side.
        QCOMPARE(list.ADOQuery1.sql(), statement + " order by  rules.id ");
        // A group list hides the date column.
        QVERIFY(list.TntDBGrid1->isColumnHidden(0));
        const QList<qint64> shown = shownIds(list);
        QVERIFY(shown.size() > 2);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        // The first click after a group list sorts descending.
        list.TntDBGrid1TitleClick(2);
        QCOMPARE(list.ADOQuery1.sql(), statement + " order by GroupTitle desc");
        // A search afterwards shows the date column again.
        list.ShowSearchResults(statement);
        QVERIFY(!list.TntDBGrid1->isColumnHidden(0));
    }

    void a_failing_statement_reports_and_hides_the_wait_window()
    {
        TSearchResults list;
        list.ShowSearchResults(head + "Rules.Id<=" + QString::number(ids[2]));
        // Invalid SQL as the base statement makes the next title click fail.
        list.BaseStatement = "select nothing from nowhere";
        wait.events.clear();
        list.TntDBGrid1TitleClick(1);
        QCOMPARE(messages->errors.size(), 1);
        QCOMPARE(wait.events.last(), QString("hide"));
        // After the failure the model is empty.
        QCOMPARE(list.model()->rowCount(), 0);
    }

    // Group 2 rows are marked when dated before 1386/03/12 and in force, or dated on or after it
    // and repealed; an empty date counts as before. Groups 1 and 3 are never marked, whatever the
    // date.
    void marking_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("mansokh");
        QTest::addColumn<bool>("marked");
        QTest::newRow("day before, in force") << 2 << "1386/03/11" << false << true;
        QTest::newRow("day before, repealed") << 2 << "1386/03/11" << true << false;
        QTest::newRow("the day, repealed") << 2 << "1386/03/12" << true << true;
        QTest::newRow("the day, in force") << 2 << "1386/03/12" << false << false;
        QTest::newRow("later, repealed") << 2 << "1390/01/01" << true << true;
        QTest::newRow("empty date, in force") << 2 << "" << false << true;
        QTest::newRow("empty date, repealed") << 2 << "" << true << false;
        QTest::newRow("group 1 never") << 1 << "1300/01/01" << false << false;
        QTest::newRow("group 1 never, later") << 1 << "1390/01/01" << true << false;
        QTest::newRow("group 3 never") << 3 << "1386/03/11" << false << false;
    }
    void marking()
    {
        QFETCH(int, group);
        QFETCH(QString, date);
        QFETCH(bool, mansokh);
        QFETCH(bool, marked);
        QCOMPARE(TSearchResults::isMarked(group, date, mansokh), marked);
    }

    void marked_rows_are_painted_grey_also_when_selected()
    {
        // Rules at positions 200 to 203 are rewritten so that, by the marking rules, the first two
        // are marked and the last two are not. The database keeps these updates for the later
        // tests.
        const QList<qint64> rows = ids.mid(200, 4);
        const char* settings[] = {"RuleGroup=2, ApprovalDate='1386/03/11', Mansokh=0",
                                  "RuleGroup=2, ApprovalDate='1386/03/12', Mansokh=1",
                                  "RuleGroup=2, ApprovalDate='1386/03/12', Mansokh=0",
                                  "RuleGroup=1, ApprovalDate='1300/01/01', Mansokh=0"};
        for (int i = 0; i < 4; ++i)
            controls->ADOConnection1.execute(QString("update Rules set ") + settings[i]
                                             + " where Id=" + QString::number(rows[i]));
        TSearchResults list;
        list.resize(733, 569);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.ShowGroupList(head + "Rules.Id in (" + idList(rows) + ")", "rules.id");
        QCOMPARE(shownIds(list), rows);

        // Marked rows are painted in the disabled text colour of the application palette.
        const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        const QColor base = list.TntDBGrid1->palette().color(QPalette::Base);
        const QColor highlight = list.TntDBGrid1->palette().color(QPalette::Highlight);
        // Samples the grabbed viewport two pixels below the top of the row's column-1 cell, at its
        // horizontal centre.
        auto colourOf = [&](int row) {
            const QRect cell = list.TntDBGrid1->visualRect(list.model()->index(row, 1));
            return list.TntDBGrid1->viewport()->grab().toImage().pixelColor(cell.center().x(),
                                                                            cell.top() + 2);
        };
        // After the load the first row is current, and it is also marked.
        QCOMPARE(list.TntDBGrid1->currentIndex().row(), 0);
        QCOMPARE(colourOf(0), grey); // selected and marked
        QCOMPARE(colourOf(1), grey);
        QCOMPARE(colourOf(2), base);
        QCOMPARE(colourOf(3), base);
        list.TntDBGrid1->setCurrentIndex(list.model()->index(2, 1));
        QCOMPARE(colourOf(0), grey);
        // Once row 2 is current it shows the highlight colour, while marked row 0 stays grey.
        QCOMPARE(colourOf(2), highlight);
    }

    // The expected title width is the grid width minus 70 and 130, plus the allowance. For a group
    // list of two records at 900 wide this gives 900 - 70 - 130 + 71 - 23 = 748.
    void title_column_fills_the_grid_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("groupList");
        QTest::addColumn<int>("allowance"); // beyond grid width - date width - group width
        QTest::newRow("one record") << 1 << false << 0;
        QTest::newRow("two records") << 2 << false << -23;
        QTest::newRow("group list, one record") << 1 << true << 71;
        QTest::newRow("group list, two records") << 2 << true << 71 - 23;
    }
    void title_column_fills_the_grid()
    {
        QFETCH(int, records);
        QFETCH(bool, groupList);
        QFETCH(int, allowance);
        TSearchResults list;
        list.resize(733, 569);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QString statement = head + "Rules.Id in (" + idList(ids.mid(10, records)) + ")";
        if (groupList)
            list.ShowGroupList(statement, "rules.Id");
        else
            list.ShowSearchResults(statement);
        QCOMPARE(list.model()->rowCount(), records);
        QCOMPARE(list.TntDBGrid1->columnWidth(1), list.TntDBGrid1->width() - 70 - 130 + allowance);
        list.resize(900, 500);
        QCOMPARE(list.TntDBGrid1->width(), 900);
        // The width is worked out again when the window is resized.
        QCOMPARE(list.TntDBGrid1->columnWidth(1), 900 - 70 - 130 + allowance);
    }

    void resizing_a_closed_list_keeps_the_design_widths()
    {
        TSearchResults list;
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // With no statement shown yet, the title column keeps its design width of 153, and the
        // resize reports no error.
        QCOMPARE(list.TntDBGrid1->columnWidth(1), 153);
        QVERIFY(messages->errors.isEmpty());
    }

    void empty_result_tells_the_user_and_opens_rule_zero()
    {
        TSearchResults list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // No rule has a negative id, so the result is empty.
        list.ShowSearchResults(head + "Rules.Id<0");
        QCOMPARE(messages->informations, QStringList{nothingFound});
        QCOMPARE(list.Found->text(), "0" + foundSuffix);
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(list.TntDBText1->text(), QString());
        QCOMPARE(wait.events.last(), QString("hide"));
        // A double click on the empty grid still asks to open a rule, with id 0.
        QTest::mouseDClick(list.TntDBGrid1->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened[0].second, 0);
        QVERIFY(messages->errors.isEmpty());
    }

    void double_click_and_enter_open_the_current_rule()
    {
        TSearchResults list;
        list.resize(733, 569);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.ShowGroupList(head + "Rules.Id<=" + QString::number(ids[9]), "rules.id");
        // TntDBText1 shows the title of the current row and follows it when the row changes.
        QCOMPARE(list.TntDBText1->text(), list.model()->text(0, "Title"));

        QTableView* grid = list.TntDBGrid1;
        grid->setCurrentIndex(list.model()->index(3, 1));
        QCOMPARE(list.TntDBText1->text(), list.model()->text(3, "Title"));
        // The double click on row 3 opens its rule, with the list passed as the list widget.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->visualRect(list.model()->index(3, 1)).center());
        grid->setCurrentIndex(list.model()->index(5, 1));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        // Only Return opens a rule; a letter key adds nothing to opener.opened.
        QTest::keyClick(grid, Qt::Key_A); // other keys open nothing
        // Called directly with 13, the carriage-return code, it opens the current rule as Return
        // does.
        list.TntDBGrid1KeyPress(13);
        QCOMPARE(opener.opened.size(), 3);
        QCOMPARE(opener.opened[0], qMakePair(static_cast<QWidget*>(&list), ids[3]));
        QCOMPARE(opener.opened[1].second, ids[5]);
        QCOMPARE(opener.opened[2].second, ids[5]);
        QVERIFY(messages->errors.isEmpty());
    }

    void print_preview_holds_every_row_in_the_current_order_data()
    {
        QTest::addColumn<bool>("groupList");
        QTest::newRow("search") << false;
        QTest::newRow("group list, date hidden") << true;
    }
    void print_preview_holds_every_row_in_the_current_order()
    {
        QFETCH(bool, groupList);
        // Created if missing, and given a user header that the tick must restore.
        UserStore::Key page = *store->openKey(PrintPageSetup::keyPath, true);
        page.writeString("header", "user header");

        TSearchResults list;
        // ids[11] selects 12 rules, matching the 12 rows of the expected table.
        const QString statement = head + "Rules.Id<=" + QString::number(ids[11]);
        if (groupList)
            list.ShowGroupList(statement, "rules.id");
        else
            list.ShowSearchResults(statement);
        list.TntDBGrid1TitleClick(1); // the preview follows the list's current order
        list.TntDBGrid1->setCurrentIndex(list.model()->index(4, 1));
        // recNo counts from 1, so grid row 4 is record 5.
        QCOMPARE(list.ADOQuery1.recNo(), 5);
        wait.events.clear();
        QVERIFY(!list.Timer1.isActive());

        list.TntImage1Click();
        QCOMPARE(wait.events, QStringList{"show " + waitText});
        // Every row carries its date, title and group, each wrapped by FontSpan in rtl, even in a
        // group list whose date column is hidden.
        QString table = "<table width=\"100%\" border=1 cellspacing=0 cellpadding=4>";
        for (int row = 0; row < 12; ++row) {
            table += "<tr>";
            for (const char* field : {"ApprovalDate", "Title", "GroupTitle"})
                table +=
                    "<td>" + controls->FontSpan(list.model()->text(row, field), "rtl") + "</td>";
            table += "</tr>";
        }
        table += "</table>";
        // lastPrintableDocument holds cp1256 bytes, so it is converted back before the comparison.
        QCOMPARE(cp1256::toUnicode(list.lastPrintableDocument()),
                 controls->FontDocument(table, "rtl"));
        // Building the table leaves the record and the current row where they were.
        QCOMPARE(list.ADOQuery1.recNo(), 5);
        QCOMPARE(list.TntDBGrid1->currentIndex().row(), 4);
        QVERIFY(list.printBrowser()->isHidden());
        QCOMPARE(list.printBrowser()->size(), QSize(0, 0));
        // The print browser is a hidden, zero-sized child of the list.
        QVERIFY(list.printBrowser()->parentWidget() == &list);

        // A second click reloads the table but keeps the first click's tick.
        QVERIFY(list.Timer1.isActive());
        QVERIFY(list.Timer1.isSingleShot());
        const int remaining = list.Timer1.remainingTime();
        QTest::qWait(20);
        list.TntImage1Click();
        QVERIFY(list.Timer1.isActive());
        // The remaining time only shrank, so the second click did not restart Timer1.
        QVERIFY(list.Timer1.remainingTime() < remaining);

        // The tick opens the preview under the program's page setup, then puts the user's back.
        QString headerDuringPreview;
        // openPrintPreview is replaced so the tick records the header in force during the preview
        // instead of opening a dialog.
        list.openPrintPreview = [&] { headerDuringPreview = *page.readString("header"); };
        wait.events.clear();
        list.Timer1Timer();
        // The stored header holds the program's value while the preview is open.
        QCOMPARE(headerDuringPreview, QString("&w&b "));
        QCOMPARE(*page.readString("header"), QString("user header"));
        QVERIFY(!list.Timer1.isActive());
        QCOMPARE(wait.events, QStringList{"hide"});
        QVERIFY(messages->errors.isEmpty());
    }

    // The preview runs the event loop; a list whose window is closed meanwhile is not touched
    // again at the tick's end.
    void closing_the_list_during_the_preview()
    {
        auto* list = new TSearchResults;
        const QPointer<TSearchResults> alive(list);
        list->ShowSearchResults(head + "Rules.Id<=" + QString::number(ids[2]));
        list->TntImage1Click();
        // The deletion is queued, then qWait runs the event loop, so the list is deleted inside
        // the preview call.
        auto closeMeanwhile = [list] {
            QTimer::singleShot(0, [list] { delete list; });
            QTest::qWait(20);
        };
        // std::ref makes the list call the lambda that lives on the test's stack. The function
        // object therefore survives the deletion of the list that calls it.
        list->openPrintPreview = std::ref(closeMeanwhile);
        wait.events.clear();
        wait.hiddenFor.clear();
        list->Timer1Timer();
        QVERIFY(!alive);
        QCOMPARE(wait.events, QStringList{"hide"});
        // The hide that follows the deletion passes a null control.
        QCOMPARE(wait.hiddenFor, QList<QObject*>{nullptr});
        QVERIFY(messages->errors.isEmpty());
    }

    void closing_the_list_before_the_print_tick_hides_the_wait_window()
    {
        auto* list = new TSearchResults;
        list->ShowSearchResults(head + "Rules.Id<=" + QString::number(ids[2]));
        list->TntImage1Click();
        QVERIFY(list->Timer1.isActive());
        wait.events.clear();
        wait.hiddenFor.clear();
        // Deleting the list while Timer1 is pending still hides the wait window, with a null
        // control.
        delete list;
        QCOMPARE(wait.events, QStringList{"hide"});
        QCOMPARE(wait.hiddenFor, QList<QObject*>{nullptr});
    }
};

// Builds main around a QApplication, which the grids and the windows shown here need.
QTEST_MAIN(TestSearchResults)
#include "tst_searchresults.moc"
