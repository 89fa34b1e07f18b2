/*
 * Qt Test cases for TSearchFrameControl, the search panel that collects terms, rule groups and a
 * date range and opens results windows. initTestCase builds a demo database of 300 rules and a
 * JSON user store in a temporary directory, then installs the software controls and a recording
 * wait presenter for the whole run. init gives each case fresh scripted message boxes, and cleanup
 * resets the panel hooks. Results go to the panel's own window, to a results window installed
 * through searchPanelHooks, or to MDI children when the panel lives in an MDI area. Helper queries
 * on the same connection compute the expected values from the generated data.
 */
#include "Codec1256.h"
#include "DbError.h"
#include "FarsiDate.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "SearchFrame.h"
#include "SearchResults.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace dorvina;

namespace {

// The two captions of the search button: kSearch while a term is typed or listed, kShowAll when
// the edit field is blank and the list is empty.
const QString kSearch = QStringLiteral("جستجو");
const QString kShowAll = QStringLiteral("نمايش تمام مصوبات");

// Records each wait message and counts hides, so a test can check what the panel announced while
// loading and searching.
class RecordingWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString& message) override { shown << message; }
    void hideWait(QObject*) override { ++hidden; }
    QStringList shown;
    int hidden = 0;
};

// The single-window edition's results window, as the panel sees it.
class FakeResultsWindow final : public ResultsWindow
{
public:
    // The panel fills this list and calls showResultsWindow only when the search found something.
    TSearchResults& resultsList() override { return list; }
    void showResultsWindow() override { ++shows; }
    TSearchResults list;
    int shows = 0;
};

// Joins item texts with '|' and, if checks is given, appends each item's checked state, so a whole
// list compares as one value.
QString itemTexts(const QListWidget* list, QList<bool>* checks = nullptr)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
        if (checks)
            *checks << (list->item(i)->checkState() == Qt::Checked);
    }
    return texts.join(QLatin1Char('|'));
}

} // namespace

class TestSearchFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void creation();
    void termList();
    void refusals_data();
    void refusals();
    void searchInOwnWindow();
    void searchWithoutHistory();
    void searchTextTheEngineRefuses_data();
    void searchTextTheEngineRefuses();
    void searchInInstalledWindow();
    void searchInMdiChildren();
    void enterPressesPageDefault();
    void checkChangesCoalesce();
    void glossaryButton();

private:
    // Returns the first field of the first row as text, or an empty string when no row comes back.
    QString scalar(const QString& statement);
    int rowCount(const QString& statement);
    // A word of a title of group 2 inside the preselected range: a term that finds rows.
    QString findableWord();

    // The database and the user store's file live here and are removed with the directory.
    QTemporaryDir m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TSoftwareControls> m_controls;
    RecordingWait m_wait;
    // Recreated by init for each case, so every case sees only its own message boxes.
    std::optional<ScriptedMessages> m_messages;
};

void TestSearchFrame::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString db = m_dir.filePath(QStringLiteral("Db.mdb"));
    demo::CorpusOptions options;
    options.rules = 300;
    // The tests take their expected counts and dates from this generated corpus by query rather
    // than from fixed values.
    demo::makeDatabase(db, options, true);
    m_store = std::make_unique<UserStore>(m_dir.filePath(QStringLiteral("registry.json")));
    m_controls = std::make_unique<TSoftwareControls>(m_store.get());
    // Panels built later reach the controls and the wait presenter through these process-wide
    // installs.
    installSoftwareControls(m_controls.get());
    m_controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    installWaitPresenter(&m_wait);
}

void TestSearchFrame::cleanupTestCase()
{
    // Uninstalls before the controls are destroyed, so no global hook points at a freed object.
    installWaitPresenter(nullptr);
    installSoftwareControls(nullptr);
    m_controls.reset();
}

void TestSearchFrame::init()
{
    m_messages.emplace();
    m_wait.shown.clear();
}

void TestSearchFrame::cleanup()
{
    m_messages.reset();
    // Hooks a case sets, such as a results window or the glossary callbacks, would otherwise reach
    // later cases' panels.
    searchPanelHooks() = SearchPanelHooks{};
}

QString TestSearchFrame::scalar(const QString& statement)
{
    Query query(m_controls->ADOConnection1);
    query.setSql(statement);
    query.open();
    return query.isEmpty() ? QString() : query.field(0).asString();
}

int TestSearchFrame::rowCount(const QString& statement)
{
    Query query(m_controls->ADOConnection1);
    query.setSql(statement);
    query.open();
    return query.recordCount();
}

QString TestSearchFrame::findableWord()
{
    // Takes the first blank-separated word of the lowest-Id such title; the result is empty when
    // no title qualifies.
    const QString title = scalar(QStringLiteral(
        "select Title from Rules where RuleGroup=2 and ApprovalDate>'1285/06/17' order by Id"));
    return title.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

void TestSearchFrame::creation()
{
    TSearchFrameControl panel;

    // One list entry per RuleGroups row; only the entry at index 1 is checked, and it is also the
    // current row.
    QCOMPARE(panel.RuleGroupsCheckListBox->count(),
             scalar(QStringLiteral("select count(*) from RuleGroups")).toInt());
    QList<bool> checks;
    itemTexts(panel.RuleGroupsCheckListBox, &checks);
    QList<bool> expected(checks.size(), false);
    expected[1] = true;
    QCOMPARE(checks, expected);
    QCOMPARE(panel.RuleGroupsCheckListBox->currentRow(), 1);
    // Group titles are shown after cp1256::fit, so the expected text goes through it too.
    QCOMPARE(panel.RuleGroupsCheckListBox->item(0)->text(),
             cp1256::fit(scalar(QStringLiteral("select GroupTitle from RuleGroups where Id=1"))));

    // The range of the second group after the fixed lower bound, both selectors on all years.
    const QString first = scalar(QStringLiteral(
        "select min(ApprovalDate) from Rules where RuleGroup=2 and ApprovalDate>'1285/06/17'"));
    const QString last = scalar(QStringLiteral(
        "select max(ApprovalDate) from Rules where RuleGroup=2 and ApprovalDate>'1285/06/17'"));
    QCOMPARE(panel.FarsiDate1->text(), first);
    QCOMPARE(panel.FarsiDate2->text(), last);
    // Both year lists span the first to the last approval year inclusive; for example, 1290 to
    // 1300 gives 11 entries.
    const int years = last.left(4).toInt() - first.left(4).toInt() + 1;
    QCOMPARE(panel.FarsiDate1->Year->count(), years);
    QCOMPARE(panel.FarsiDate2->Year->count(), years);
    // Loading showed exactly one wait message and hid the wait at least once.
    QCOMPARE(m_wait.shown, QStringList{QStringLiteral("فراخواني اطلاعات")});
    QVERIFY(m_wait.hidden > 0);

    QCOMPARE(panel.SearchNow->text(), kSearch);
    // The one-second timer runs from creation; when it fires it recomputes the date range.
    QVERIFY(panel.Timer1.isActive());
    QCOMPARE(panel.Timer1.interval(), 1000);
    QCOMPARE(panel.searchTypeIndex(), 0);
    QCOMPARE(panel.searchPlaceIndex(), 0);
    QVERIFY(!panel.ExactWord->isChecked());
    QVERIFY(panel.SimilarWords->isChecked());
    QCOMPARE(panel.SearchTabPage->currentWidget(), panel.AllSearch);
    QCOMPARE(panel.SearchTabPage->tabPosition(), QTabWidget::West);
    QCOMPARE(panel.SearchItems->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(panel.SearchTypeButtons->button(1)->text(), QStringLiteral("فصلی (یا)"));
    QCOMPARE(panel.RemoveAll->text(), QStringLiteral("حــــذف همــــــــه"));
    QCOMPARE(panel.DeleteAll->text(), QStringLiteral("حذف همه"));
    QVERIFY(panel.KeyboardLayout1 != nullptr);
    QVERIFY(m_messages->errors.isEmpty());
}

void TestSearchFrame::termList()
{
    TSearchFrameControl panel;
    const QString oil = QStringLiteral("نفت");

    // Blanks around the term are trimmed before it is listed, and the field is cleared after a
    // successful add.
    panel.SearchTerm->setText(QStringLiteral("  ") + oil + QStringLiteral(" "));
    panel.TntBitBtn1->click();
    QCOMPARE(itemTexts(panel.SearchItems), oil);
    QVERIFY(panel.SearchTerm->text().isEmpty());
    QCOMPARE(panel.SearchNow->text(), kSearch);

    panel.SearchTerm->setText(oil);
    // Adding the same term again and adding only blanks are both refused with an information box
    // and change nothing.
    panel.AddItemTolistAction->trigger();
    panel.SearchTerm->setText(QStringLiteral("   "));
    panel.AddItemTolistAction->trigger();
    QCOMPARE(m_messages->informations,
             (QStringList{QStringLiteral("عبارت مورد جستجو نمي تواند تکراري باشد."),
                          QStringLiteral("عبارت مورد جستجو نمي تواند خالي باشد.")}));
    QCOMPARE(itemTexts(panel.SearchItems), oil);
    QCOMPARE(panel.SearchTerm->text(), QStringLiteral("   ")); // left as it was

    // Keheh is stored as the Arabic kaf.
    panel.SearchTerm->setText(QStringLiteral("کار"));
    panel.TntBitBtn1->click();
    panel.SearchTerm->setText(QStringLiteral("گاز"));
    panel.TntBitBtn1->click();
    QCOMPARE(itemTexts(panel.SearchItems), oil + QStringLiteral("|") + QStringLiteral("كار")
                                               + QStringLiteral("|") + QStringLiteral("گاز"));

    // Removing several selected entries at once.
    panel.SearchItems->item(0)->setSelected(true);
    panel.SearchItems->item(2)->setSelected(true);
    panel.RemoveFromListBtn->click();
    QCOMPARE(itemTexts(panel.SearchItems), QStringLiteral("كار"));
    // With nothing selected, the remove button does nothing.
    panel.SearchItems->clearSelection();
    panel.RemoveFromListBtn->click();
    QCOMPARE(panel.SearchItems->count(), 1);

    QCOMPARE(panel.SearchNow->text(), kSearch);
    // After the list is emptied, the caption follows the edit field's trimmed content.
    panel.RemoveAll->click();
    QCOMPARE(panel.SearchItems->count(), 0);
    QCOMPARE(panel.SearchNow->text(), kShowAll);
    panel.SearchTerm->setText(QStringLiteral("x"));
    QCOMPARE(panel.SearchNow->text(), kSearch);
    panel.SearchTerm->setText(QStringLiteral("  "));
    QCOMPARE(panel.SearchNow->text(), kShowAll);
    // Only the two refusals above produced information boxes.
    QCOMPARE(m_messages->informations.size(), 2);
}

void TestSearchFrame::refusals_data()
{
    QTest::addColumn<int>("searchType");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("uncheckGroups");
    QTest::addColumn<QString>("message");

    // Refusal texts as the row names describe them: the "or" and "and" searches need a listed
    // term, and every search needs a checked group.
    const QString noGroup = QStringLiteral("لطفاً يکي از مجموعه ها را انتخاب فرماييد.");
    QTest::newRow("or without terms")
        << 1 << QStringList{} << false
        << QStringLiteral(".حد اقل یک عبارت جهت جستجوی فصلی (یا) مورد نیاز است");
    // Groups are unchecked here too, yet the missing terms are reported: the term check runs
    // before the group check.
    QTest::newRow("and without terms")
        << 2 << QStringList{} << true
        << QStringLiteral(".حد اقل یک عبارت جهت جستجوی عطفی (و) مورد نیاز است");
    QTest::newRow("no group") << 0 << QStringList{} << true << noGroup;
    QTest::newRow("no group with terms")
        << 1 << QStringList{QStringLiteral("نفت")} << true << noGroup;
}

void TestSearchFrame::refusals()
{
    QFETCH(int, searchType);
    QFETCH(QStringList, items);
    QFETCH(bool, uncheckGroups);
    QFETCH(QString, message);

    TSearchFrameControl panel;
    const int history = scalar(QStringLiteral("select count(*) from SearchHistory")).toInt();
    panel.setSearchTypeIndex(searchType);
    panel.SearchTerm->setText(QStringLiteral("قانون")); // ignored by the list searches
    panel.SearchItems->addItems(items);
    if (uncheckGroups) {
        for (int i = 0; i < panel.RuleGroupsCheckListBox->count(); ++i)
            panel.RuleGroupsCheckListBox->item(i)->setCheckState(Qt::Unchecked);
    }
    panel.SearchNow->click();
    // A refused search shows one information box, opens no results window and adds no history row.
    QCOMPARE(m_messages->informations, QStringList{message});
    QVERIFY(panel.standaloneResults() == nullptr);
    QCOMPARE(scalar(QStringLiteral("select count(*) from SearchHistory")).toInt(), history);
}

void TestSearchFrame::searchInOwnWindow()
{
    TSearchFrameControl panel;
    const QString word = findableWord();
    QVERIFY(!word.isEmpty());
    panel.SimilarWords->setChecked(false);
    panel.SearchTerm->setText(QStringLiteral(" ") + word + QStringLiteral(" "));
    // Clears the creation-time message, so the check below sees only the search's own.
    m_wait.shown.clear();
    panel.SearchExecute();

    TSearchResults* list = panel.standaloneResults();
    QVERIFY(list);
    // The statement is checked by its prefix, double blank included.
    QVERIFY(list->BaseStatement.startsWith(QStringLiteral("select  Rules.RuleGroup, Rules.Id,")));
    const int n = list->ADOQuery1.recordCount();
    QVERIFY(n > 0);
    // Every row found must be in the one checked group and inside the pickers' inclusive range;
    // the dates compare as equal-width strings.
    for (list->ADOQuery1.first(); !list->ADOQuery1.eof(); list->ADOQuery1.next()) {
        QCOMPARE(list->ADOQuery1.fieldByName(QStringLiteral("RuleGroup")).asString(),
                 QStringLiteral("2"));
        const QString date = list->ADOQuery1.fieldByName(QStringLiteral("ApprovalDate")).asString();
        QVERIFY(date >= panel.FarsiDate1->text() && date <= panel.FarsiDate2->text());
    }
    QCOMPARE(list->Found->text(),
             QStringLiteral("تعداد يافته ها :") + QString::number(n) + QStringLiteral(" مورد "));
    QCOMPARE(list->FromDate->text(), panel.FarsiDate1->text());
    QCOMPARE(list->ToDate->text(), panel.FarsiDate2->text());
    QVERIFY(list->window()->isVisible());
    // Without a results hook or an MDI area, the panel opens its own top-level window.
    QVERIFY(list->window() != panel.window());
    QVERIFY(m_wait.shown.contains(QStringLiteral("فراخواني نتايج")));
    // The term was recorded as typed, trimmed.
    QCOMPARE(
        m_controls->CountRows("SearchHistory", "SearchTerm=" + quoted(cp1256::fromUnicode(word))),
        1);
    QVERIFY(m_messages->informations.isEmpty());
}

// A history that cannot be written (a read-only or full file) leaves the results shown; the
// failure is reported in the error box after them.
void TestSearchFrame::searchWithoutHistory()
{
    Connection& db = m_controls->ADOConnection1;
    // Emptying the history makes the term new, so the panel tries an insert, which the trigger
    // rejects.
    db.execute(QStringLiteral("delete from SearchHistory")); // the term is new to the history
    // The trigger makes every insert into SearchHistory fail with that message.
    db.executeNative(
        QStringLiteral("CREATE TRIGGER NoHistory BEFORE INSERT ON SearchHistory BEGIN "
                       "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
    // Drops the trigger on every exit from the case, including an early return from a failed
    // QVERIFY, so later cases can write history again.
    struct DropTrigger
    {
        Connection& db;
        ~DropTrigger() { db.executeNative(QStringLiteral("DROP TRIGGER NoHistory")); }
    } dropTrigger{db};

    TSearchFrameControl panel;
    panel.SearchTerm->setText(findableWord());
    panel.SearchExecute();

    TSearchResults* list = panel.standaloneResults();
    QVERIFY(list);
    QVERIFY(list->ADOQuery1.recordCount() > 0);
    QVERIFY(list->window()->isVisible());
    // The engine's message follows the panel's Persian prefix word for word.
    QCOMPARE(m_messages->errors,
             QStringList{QStringLiteral("سابقه جستجو ذخيره نشد: attempt to write a readonly "
                                        "database")});
    // The table stays empty because the insert was aborted.
    QCOMPARE(scalar(QStringLiteral("select count(*) from SearchHistory")), QStringLiteral("0"));
}

// What the person typed is refused in Persian, the engine's own words after it; the panel
// stays usable.
void TestSearchFrame::searchTextTheEngineRefuses_data()
{
    QTest::addColumn<QStringList>("terms"); // one: the edit field; more: the list, "or"
    QTest::addColumn<bool>("similarWords");
    QTest::addColumn<QString>("message");
    // The expected texts come from the same helpers the panel uses, so the test checks which
    // message is chosen, not its wording.
    const QString unclosed = invalidPatternMessage();
    QTest::newRow("unclosed bracket") << QStringList{QStringLiteral("قانون [ب")} << true << unclosed;
    QTest::newRow("unclosed bracket, letters as typed")
        << QStringList{QStringLiteral("[الف")} << false << unclosed;
    QStringList many;
    // A thousand terms joined by "or" go past the engine's limit on expression depth, and
    // tooManyTermsMessage wraps the engine's text.
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("w%1").arg(i);
    QTest::newRow("too many terms") << many << false
                                    << tooManyTermsMessage(QStringLiteral(
                                           "Expression tree is too large (maximum depth 1000)"));
}

void TestSearchFrame::searchTextTheEngineRefuses()
{
    QFETCH(QStringList, terms);
    QFETCH(bool, similarWords);
    QFETCH(QString, message);
    FakeResultsWindow results;
    // With a results window installed, the check below can see that a refused search never brings
    // one up.
    searchPanelHooks().resultsWindow = &results;
    TSearchFrameControl panel;
    panel.SimilarWords->setChecked(similarWords);
    if (terms.size() == 1) {
        panel.SearchTerm->setText(terms.first());
    } else {
        // Several terms go into the list and run as an "or" search, type 1.
        panel.setSearchTypeIndex(1);
        panel.SearchItems->addItems(terms);
    }
    panel.SearchExecute();
    QCOMPARE(m_messages->errors, QStringList{message});
    QCOMPARE(results.shows, 0);
}

void TestSearchFrame::searchInInstalledWindow()
{
    FakeResultsWindow results;
    searchPanelHooks().resultsWindow = &results;
    TSearchFrameControl panel;

    panel.SearchTerm->setText(findableWord());
    panel.SearchExecute();
    QVERIFY(results.list.ADOQuery1.recordCount() > 0);
    QCOMPARE(results.shows, 1);
    // With a hook installed, the panel never makes its own results window.
    QVERIFY(panel.standaloneResults() == nullptr);

    // Nothing found: the list says so and the window is not brought up.
    panel.SearchTerm->setText(QStringLiteral("qqqzzzxq"));
    panel.SearchExecute();
    QCOMPARE(results.list.ADOQuery1.recordCount(), 0);
    QCOMPARE(results.shows, 1);
    QCOMPARE(results.list.Found->text(), QStringLiteral("تعداد يافته ها :0 مورد "));
    QCOMPARE(m_messages->informations.size(), 1);
}

void TestSearchFrame::searchInMdiChildren()
{
    QMdiArea area;
    area.resize(1200, 900);
    auto* panel = new TSearchFrameControl;
    QMdiSubWindow* host = area.addSubWindow(panel);
    // The host closes and deletes itself, and the last check relies on that to take the result
    // windows along.
    host->setAttribute(Qt::WA_DeleteOnClose);
    host->resize(760, 620);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    const QString word = findableWord();
    panel->SearchTerm->setText(word);
    panel->SearchExecute();
    panel->SearchTerm->setText(QStringLiteral("qqqzzzxq"));
    // The second search goes through the button, so the click path is covered as well as
    // SearchExecute.
    panel->SearchNow->click();

    const QList<QMdiSubWindow*> owned = panel->ownedChildWindows();
    QCOMPARE(owned.size(), 2);
    // The area holds the panel's host and the panel's two result windows.
    QCOMPARE(area.subWindowList().size(), 3);
    for (int i = 0; i < 2; ++i) {
        QMdiSubWindow* child = owned[i];
        auto* list = qobject_cast<TSearchResults*>(child->widget());
        QVERIFY(list);
        const int n = list->ADOQuery1.recordCount();
        // Only the first search, with the findable word, found rows.
        QCOMPARE(n > 0, i == 0);
        const QString term = i == 0 ? word : QStringLiteral("qqqzzzxq");
        QCOMPARE(child->windowTitle(), QStringLiteral(" جستجوی ") + term + QStringLiteral(":")
                                           + QString::number(n) + QStringLiteral(" مورد - "));
        QCOMPARE(child->mdiArea(), &area);
        QVERIFY(child->isVisible()); // also with nothing found
        // Each child is 100 pixels smaller than the panel in both directions.
        QCOMPARE(child->size(), QSize(panel->width() - 100, panel->height() - 100));
        QCOMPARE(child->layoutDirection(), Qt::RightToLeft);
        QVERIFY(child->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(list->Found->text(), QStringLiteral("تعداد يافته ها :") + QString::number(n)
                                          + QStringLiteral(" مورد "));
        QCOMPARE(list->ToDate->text(), panel->FarsiDate2->text());
    }

    // Closing the search window takes its result windows along.
    host->close();
    // The deletion is deferred, so the count is retried until the event loop has run.
    QTRY_COMPARE(area.subWindowList().size(), 0);
}

void TestSearchFrame::enterPressesPageDefault()
{
    TSearchFrameControl panel;
    // The first Mozoee row by RuleId gives a main and sub subject pair that has rules.
    const QString main = scalar(QStringLiteral("select Asli from Mozoee order by RuleId"));
    const QString sub = scalar(QStringLiteral("select Fari from Mozoee order by RuleId"));

    panel.SearchTabPage->setCurrentWidget(panel.MozoeeSearch);
    // The main subject combo is filled when its page first shows, with nothing selected.
    QCOMPARE(panel.TntComboBox1->count(),
             scalar(QStringLiteral("select count(*) from dbo_GorooheMozooeeAsli")).toInt());
    QCOMPARE(panel.TntComboBox1->currentIndex(), -1);
    QVERIFY(!panel.TntComboBox1->isEditable());
    const int mainIndex = panel.TntComboBox1->findText(main);
    QVERIFY(mainIndex >= 0);
    panel.TntComboBox1->setCurrentIndex(mainIndex);
    // Choosing a main subject fills the sub combo with that subject's distinct sub subjects, again
    // with nothing selected.
    QCOMPARE(
        panel.TntComboBox2->count(),
        rowCount(QStringLiteral("select distinct Fari from Mozoee where Asli=") + quoted(main)));
    QCOMPARE(panel.TntComboBox2->currentIndex(), -1);
    panel.TntComboBox2->setCurrentIndex(panel.TntComboBox2->findText(sub));

    // The main subject list is filled once.
    panel.SearchTabPage->setCurrentWidget(panel.AllSearch);
    panel.SearchTabPage->setCurrentWidget(panel.MozoeeSearch);
    QCOMPARE(panel.TntComboBox1->currentIndex(), mainIndex);

    const int history = scalar(QStringLiteral("select count(*) from SearchHistory")).toInt();
    panel.SearchTerm->setText(QStringLiteral("نفت"));
    // Return in the sub combo runs the subject search even though a term is typed, and the subject
    // search writes no history.
    QTest::keyClick(panel.TntComboBox2, Qt::Key_Return);
    TSearchResults* list = panel.standaloneResults();
    QVERIFY(list);
    QCOMPARE(list->BaseStatement, search::SearchQueryBuilder::SubjectStatement(main, sub));
    QVERIFY(list->ADOQuery1.recordCount() > 0);
    QCOMPARE(list->FromDate->text(), panel.FarsiDate1->text());
    QCOMPARE(scalar(QStringLiteral("select count(*) from SearchHistory")).toInt(), history);

    // Enter on the first page runs the term search.
    panel.SearchTabPage->setCurrentWidget(panel.AllSearch);
    // On the first page, the same key runs the term search into the same results list and replaces
    // its statement.
    QTest::keyClick(panel.SearchTerm, Qt::Key_Return);
    QVERIFY(list->BaseStatement.startsWith(QStringLiteral("select  Rules.RuleGroup")));
    QVERIFY(list->BaseStatement.contains(QStringLiteral("نفت")));
}

void TestSearchFrame::checkChangesCoalesce()
{
    TSearchFrameControl panel;
    QSignalSpy ranges(&panel, &TSearchFrameControl::dateRangeInitialised);
    // The timer runs from creation and recomputes the range once.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.Timer1.isActive(), 5000);
    // The timer's run from creation ends in exactly one dateRangeInitialised.
    QCOMPARE(ranges.size(), 1);
    ranges.clear();

    QListWidget* groups = panel.RuleGroupsCheckListBox;
    QVERIFY(groups->count() >= 3);
    // Three check changes within about 200 ms give one range computation once the timer fires, not
    // three.
    groups->item(0)->setCheckState(Qt::Checked);
    QTest::qWait(100);
    groups->item(2)->setCheckState(Qt::Checked);
    QTest::qWait(100);
    groups->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(ranges.size(), 0);
    QVERIFY(panel.Timer1.isActive());
    QTest::qWait(1200);
    QCOMPARE(ranges.size(), 1);
    QVERIFY(!panel.Timer1.isActive());

    // Groups 1 and 3 are now checked; the expected range uses the same condition with the fixed
    // lower bound.
    const QString groups13 = QStringLiteral(
        " from Rules where (RuleGroup=1 or RuleGroup=3) and ApprovalDate>'1285/06/17'");
    QCOMPARE(panel.FarsiDate1->text(),
             scalar(QStringLiteral("select min(ApprovalDate)") + groups13));
    QCOMPARE(panel.FarsiDate2->text(),
             scalar(QStringLiteral("select max(ApprovalDate)") + groups13));

    // With no group checked the dates stay.
    const QString from = panel.FarsiDate1->text();
    const QString to = panel.FarsiDate2->text();
    groups->item(0)->setCheckState(Qt::Unchecked);
    groups->item(2)->setCheckState(Qt::Unchecked);
    // With no group checked, the timer's run emits no signal and leaves the dates as they were.
    QTest::qWait(1200);
    QCOMPARE(ranges.size(), 1);
    QCOMPARE(panel.FarsiDate1->text(), from);
    QCOMPARE(panel.FarsiDate2->text(), to);
    QVERIFY(m_messages->errors.isEmpty());
}

void TestSearchFrame::glossaryButton()
{
    // Nothing installed: the button does nothing.
    {
        TSearchFrameControl panel;
        panel.TntBitBtn3->click();
        QVERIFY(panel.ownedChildWindows().isEmpty());
    }

    int shown = 0;
    int created = 0;
    // In the single-window edition the button calls showTerminologyWindow; createTerminologyFrame
    // is used only inside an MDI area.
    searchPanelHooks().showTerminologyWindow = [&] { ++shown; };
    searchPanelHooks().createTerminologyFrame = [&](QWidget* window) {
        ++created;
        return new QLabel(QStringLiteral("glossary"), window);
    };

    TSearchFrameControl single;
    single.TntBitBtn3->click();
    QCOMPARE(shown, 1);
    QCOMPARE(created, 0);

    QMdiArea area;
    area.resize(1200, 900);
    auto* panel = new TSearchFrameControl;
    QMdiSubWindow* host = area.addSubWindow(panel);
    host->resize(760, 620);
    area.show();
    panel->TntBitBtn3->click();
    panel->TntBitBtn3->click(); // the panel's one glossary window comes forward again
    QCOMPARE(created, 1);
    QCOMPARE(shown, 1);
    const QList<QMdiSubWindow*> owned = panel->ownedChildWindows();
    QCOMPARE(owned.size(), 1);
    QMdiSubWindow* glossary = owned.first();
    QCOMPARE(glossary->objectName(), QStringLiteral("Terminology"));
    QCOMPARE(glossary->windowTitle(), QStringLiteral("ترمینولوژی قوانین"));
    QCOMPARE(glossary->size(), QSize(400, 400));
    // The glossary sits at x equal to the host's width minus 450 and at y equal to 1.
    QCOMPARE(glossary->pos(), QPoint(host->width() - 450, 1));
    QVERIFY(glossary->isVisible());
    QCOMPARE(glossary->mdiArea(), &area);

    // Deleting the host removes the glossary window it owns as well.
    delete host;
    QCOMPARE(area.subWindowList().size(), 0);
}

QTEST_MAIN(TestSearchFrame)
#include "tst_searchframe.moc"
