/*
 * Drives TListBasket against a temporary database holding the schema and fixture rules. The data
 * module, a recording wait presenter and a recording rule opener are installed globally for the
 * whole run. Each test empties Basket, gets a fresh ScriptedMessages whose errors list shows what
 * guarded reported, and clears the recorded waits and openings. Rows are planted with addRows, the
 * table is read back with stored, and the grid's model is read with shown. Each check can then
 * compare the table, the model and the widgets.
 */
#include "Database.h"
#include "MessageBoxes.h"
#include "QueryTableModel.h"
#include "RuleOpener.h"
#include "Schema.h"
#include "ShowBasket.h"
#include "SoftwareControls.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <memory>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

using namespace dorvina;

namespace {

// The same text the list passes to its wait window; the recorded events are compared with it.
const QString waitText = QStringLiteral("آماده سازي سبد قوانين");

// Rules 10 and 11 can be listed; rule 12's group is missing; there is no rule 99.
const char fixtureRows[] = R"sql(
INSERT INTO RuleGroups (Id, GroupTitle) VALUES (1, 'قانون اساسي'), (2, 'قوانين مجلس');
INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh) VALUES
  (10, 'قانون نفت', '1358/01/02', 2, 0), (11, 'پيمان', '1285/06/17', 1, 0),
  (12, 'بی‌گروه', '1370/05/05', 9, 0);
)sql";

// Records each show and hide in order, so a test can see that a failure left the wait window up.
class RecordedWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString& message) override { events << "show " + message; }
    void hideWait(QObject*) override { events << QStringLiteral("hide"); }
    QStringList events;
};

// Records which widget asked for which rule instead of opening anything.
class RecordedOpener final : public RuleOpener
{
public:
    void openRule(QWidget* list, qint64 ruleId) override { opened << qMakePair(list, ruleId); }
    QList<QPair<QWidget*, qint64>> opened;
};

} // namespace

class TestListBasket : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;
    std::unique_ptr<ScriptedMessages> messages;
    RecordedWait wait;
    RecordedOpener opener;

    void addRows(const QList<QPair<qint64, QString>>& rows)
    {
        NativeStatement insert(controls->ADOConnection1,
                               "INSERT INTO Basket (RuleId, Description) VALUES (?, ?)");
        // One prepared statement is bound and run once per pair.
        for (const auto& [ruleId, note] : rows) {
            insert.bind(1, ruleId);
            insert.bind(2, note);
            insert.run();
        }
    }

    // The stored basket as "rule:note", in the order of storing.
    QStringList stored()
    {
        Query q(controls->ADOConnection1);
        // Reads the table directly, including rows the list leaves out.
        q.setSql(QStringLiteral("select RuleId, Description from Basket order by Id"));
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.field(0).asString() + ':' + q.field(1).asString();
        return rows;
    }

    static QStringList shown(TListBasket& list)
    {
        QStringList rows;
        // Reads Id and Description from the model by field name, though neither is a grid column.
        for (int row = 0; row < list.model()->rowCount(); ++row)
            rows << list.model()->text(row, "Id") + ':' + list.model()->text(row, "Description");
        return rows;
    }

    static void select(TListBasket& list, int row)
    {
        // Column 1 is the title column; making it current fires the list's note update, as a
        // user's click would.
        list.TntDBGrid1->setCurrentIndex(list.model()->index(row, 1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("Db.mdb"));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        {
            Connection builder;
            builder.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
            createSchema(builder);
            builder.executeNative(QString::fromUtf8(fixtureRows));
        }
        store = std::make_unique<UserStore>(dir.filePath(QStringLiteral("registry.json")));
        controls = std::make_unique<TSoftwareControls>(store.get());
        // Installed before any TListBasket exists, because the list's constructor takes its
        // connection from the installed data module.
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        installWaitPresenter(&wait);
        installRuleOpener(&opener);
    }

    void cleanupTestCase()
    {
        // Uninstalled before the members they point at are destroyed.
        installRuleOpener(nullptr);
        installWaitPresenter(nullptr);
        installSoftwareControls(nullptr);
    }

    void init()
    {
        controls->ADOConnection1.executeNative(QStringLiteral("DELETE FROM Basket"));
        // A new ScriptedMessages for each test, so the error count starts at 0.
        messages = std::make_unique<ScriptedMessages>();
        wait.events.clear();
        opener.opened.clear();
    }

    void cleanup() { messages.reset(); }

    void list_shows_rows_of_known_rules_and_the_current_note()
    {
        addRows({{10, "first"},
                 {12, "group missing"},
                 {10, "second\nline"},
                 {99, "no rule"},
                 {11, ""}});
        // Before reopen the grid is empty, yet the headers, the fixed widths and the panel's
        // widgets are already set.
        TListBasket list;
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("تاریخ تصویب"));
        QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("عنوان"));
        QCOMPARE(list.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("گروه"));
        QCOMPARE(list.TntDBGrid1->columnWidth(0), 74);
        QCOMPARE(list.TntDBGrid1->columnWidth(2), 70);
        QCOMPARE(list.TntLabel1->text(), QStringLiteral("حذف از سبد"));
        QCOMPARE(list.TntLabel2->text(), QStringLiteral("توضیحات افزوده"));
        QCOMPARE(list.Image1->toolTip(), QStringLiteral("حذف"));
        QVERIFY(list.TntButton1->isHidden());
        QVERIFY(list.TntDBMemo1->isReadOnly());

        QVERIFY(list.reopen());
        QStringList rows = shown(list);
        rows.sort();
        // The rows of rules 12 and 99 are dropped by the list's joins; the result is sorted
        // because the statement fixes no order.
        QCOMPARE(rows, QStringList({"10:first", "10:second\nline", "11:"}));
        QCOMPARE(list.TntDBGrid1->currentIndex().row(), 0);
        // Visiting rows 2, 1 and 0 makes every step a change of current row, ending back on row 0.
        for (int row : {2, 1, 0}) {
            select(list, row);
            QCOMPARE(list.TntDBMemo1->toPlainText(), list.model()->text(row, "Description"));
        }
    }

    // The note starts at the right edge under "توضیحات افزوده", not beside the delete picture,
    // whether it begins with a Persian or a Latin letter.
    void note_reads_from_under_its_caption()
    {
        addRows({{10, QStringLiteral("ماده ۵ بررسی شود")}, {11, QStringLiteral("see article 5")}});
        TListBasket list;
        list.resize(733, 569);
        // Shown so that the layout and cursor geometry are real.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.reopen());
        for (int row : {0, 1}) {
            select(list, row);
            QTextCursor start(list.TntDBMemo1->document());
            QTextCursor end(list.TntDBMemo1->document());
            end.movePosition(QTextCursor::End);
            const int first = list.TntDBMemo1->cursorRect(start).x();
            const int last = list.TntDBMemo1->cursorRect(end).x();
            const int width = list.TntDBMemo1->viewport()->width();
            // One end of the text lies in the right quarter of the box, whether the note starts
            // with a Persian or a Latin letter.
            QVERIFY2(std::max(first, last) > width * 3 / 4,
                     qPrintable(QStringLiteral("%1 .. %2 of %3").arg(first).arg(last).arg(width)));
            const QPoint caption = list.TntLabel2->mapTo(&list, list.TntLabel2->rect().topRight());
            const QPoint note = list.TntDBMemo1->mapTo(&list, list.TntDBMemo1->rect().topRight());
            // The top-right corners of caption and note, in the list's coordinates, lie within 12
            // pixels of each other.
            QVERIFY(qAbs(caption.x() - note.x()) < 12);
        }
    }

    void removing_takes_the_selected_row_and_selects_the_first()
    {
        // The row of rule 99 is never listed, so it must survive every removal.
        addRows({{10, "a"}, {10, "b"}, {11, "c"}, {99, "no rule"}});
        TListBasket list;
        QVERIFY(list.reopen());
        const int row = shown(list).indexOf("10:b");
        QVERIFY(row >= 0);
        select(list, row);
        // The visible picture is clicked; the hidden TntButton1 runs the same handler.
        list.Image1->click();
        QCOMPARE(stored(), QStringList({"10:a", "11:c", "99:no rule"}));
        QCOMPARE(list.model()->rowCount(), 2);
        QCOMPARE(list.TntDBGrid1->currentIndex().row(), 0);
        // After the reopen, the query is on its first record as well as the grid on row 0.
        QCOMPARE(list.ADOQuery1.recNo(), 1);
        QCOMPARE(list.TntDBMemo1->toPlainText(), list.model()->text(0, "Description"));
        QCOMPARE(wait.events, QStringList({"show " + waitText, "hide"}));

        // Each call removes the current first row, so two calls remove the rows of rules 10 and
        // 11.
        list.TntButton1Click();
        list.TntButton1Click();
        QCOMPARE(stored(), QStringList({"99:no rule"}));
        // An empty list: nothing goes, the list is only reopened.
        wait.events.clear();
        list.TntButton1Click();
        QCOMPARE(stored(), QStringList({"99:no rule"}));
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(wait.events, QStringList({"show " + waitText, "hide"}));
        QVERIFY(messages->errors.isEmpty());
    }

    void failing_removal_reports_and_keeps_the_list()
    {
        addRows({{10, "a"}, {11, "b"}});
        TListBasket list;
        QVERIFY(list.reopen());
        // With the connection pointed at a file that does not exist, the removal fails before
        // reopenQuery runs, so the model keeps both rows.
        controls->ADOConnection1.setConnectionString(
            TSoftwareControls::ConnectionStringFor(dir.filePath(QStringLiteral("missing.mdb"))));
        list.TntButton1Click();
        QCOMPARE(messages->errors.size(), 1);
        QCOMPARE(list.model()->rowCount(), 2);
        // The wait window stays until the next operation hides it.
        QCOMPARE(wait.events, QStringList({"show " + waitText}));
        // A reopen now fails after the close, leaving the model empty and reporting a second
        // error.
        QVERIFY(!list.reopen());
        QCOMPARE(messages->errors.size(), 2);
        QCOMPARE(list.model()->rowCount(), 0);
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        // Back on the real file, both rows are still stored: the failed removal deleted nothing.
        QCOMPARE(stored().size(), 2);
    }

    void title_column_takes_the_width_left_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("allowance");
        // With fewer than two rows no scroll allowance is taken; from two rows on, 18 pixels are.
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one row") << 1 << 0;
        QTest::newRow("two rows") << 2 << 18;
        QTest::newRow("five rows") << 5 << 18;
    }

    void title_column_takes_the_width_left()
    {
        QFETCH(int, rows);
        QFETCH(int, allowance);
        for (int i = 0; i < rows; ++i)
            addRows({{10 + i % 2, QString::number(i)}});
        TListBasket list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.reopen());
        QCOMPARE(list.model()->rowCount(), rows);
        const QTableView* grid = list.TntDBGrid1;
        QCOMPARE(grid->columnWidth(1), grid->width() - 74 - 70 - allowance);
        // Widening by 101 pixels goes through resizeEvent and FrameResize, which fit the title
        // column again.
        list.resize(list.width() + 101, list.height());
        QCOMPARE(grid->columnWidth(1), grid->width() - 74 - 70 - allowance);
    }

    void double_click_opens_the_current_rule()
    {
        TListBasket list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.reopen());
        // A double-click on an empty list reaches the event filter and opens rule 0.
        QTest::mouseDClick(list.TntDBGrid1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opener.opened, (QList<QPair<QWidget*, qint64>>{{&list, 0}}));

        addRows({{10, "a"}, {11, "b"}});
        QVERIFY(list.reopen());
        // The list order is not fixed, so the row of rule 11 is looked up first.
        const int row = list.model()->text(0, "Id") == "11" ? 0 : 1;
        select(list, row);
        opener.opened.clear();
        list.TntDBGrid1DblClick();
        QCOMPARE(opener.opened, (QList<QPair<QWidget*, qint64>>{{&list, 11}}));
    }
};

// QTEST_MAIN creates the application object the widgets need.
QTEST_MAIN(TestListBasket)
#include "tst_listbasket.moc"
