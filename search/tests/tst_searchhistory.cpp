/*
 * Drives the search history window and the search panel against a generated rule database,
 * checking both what the window shows and what the SearchHistory table holds. One
 * TSoftwareControls is installed globally for the whole run, and the helpers query the table
 * through its connection. Each test starts from an empty SearchHistory table and a fresh
 * ScriptedMessages, and must end with no recorded error message. Every test opens the window
 * through whileOpen, which queues its checks before the blocking open and verifies afterwards that
 * closing the window also closed its table.
 */
#include "Codec1256.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "QueryTableModel.h"
#include "SearchFrame.h"
#include "SearchHistory.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace dorvina;

class TestSearchHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void roundTripThroughPanel();
    void deleteOne();
    void deleteAllAndEmptyHistory();

private:
    // Opens the window modally on `target` and runs `inside` while it is shown; the window is
    // closed afterwards if `inside` left it open. Returns whether it was still open.
    bool whileOpen(TSearchHistoryForm& form, QLineEdit* target,
                   const std::function<void()>& inside);
    static QStringList shownTerms(const TSearchHistoryForm& form);
    QStringList storedTerms();
    void record(const QString& term);

    // Holds Db.mdb and registry.json for the whole run; QTemporaryDir removes both when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TSoftwareControls> m_controls;
    // Kept in an optional so init can build a new ScriptedMessages for each test and cleanup can
    // drop it after checking its errors.
    std::optional<ScriptedMessages> m_messages;
};

void TestSearchHistory::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString db = m_dir.filePath(QStringLiteral("Db.mdb"));
    demo::CorpusOptions options;
    options.rules = 300;
    // The rule database and the store file both live in the temporary directory, so nothing
    // outlives the run.
    demo::makeDatabase(db, options, true);
    m_store = std::make_unique<UserStore>(m_dir.filePath(QStringLiteral("registry.json")));
    m_controls = std::make_unique<TSoftwareControls>(m_store.get());
    // The controls are installed once, before any test builds a panel or a form, and stay
    // installed until cleanupTestCase.
    installSoftwareControls(m_controls.get());
    m_controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
}

void TestSearchHistory::cleanupTestCase()
{
    // Uninstalled before reset destroys the controls, so the global never refers to a destroyed
    // object.
    installSoftwareControls(nullptr);
    m_controls.reset();
}

void TestSearchHistory::init()
{
    m_messages.emplace();
    // Every comparison lists the whole table, so each test must start with no history rows.
    m_controls->ADOConnection1.execute(QStringLiteral("delete from SearchHistory"));
}

void TestSearchHistory::cleanup()
{
    QVERIFY(m_messages->errors.isEmpty());
    m_messages.reset();
    // Resetting the hooks clears the history form pointer that roundTripThroughPanel set.
    searchPanelHooks() = SearchPanelHooks{};
}

bool TestSearchHistory::whileOpen(TSearchHistoryForm& form, QLineEdit* target,
                                  const std::function<void()>& inside)
{
    bool ran = false;
    bool stillOpen = false;
    // A zero-delay timer fires only once events are processed, which is inside the loop run by
    // open, so `inside` runs while the window is shown; reject then closes the window if `inside`
    // did not.
    QTimer::singleShot(0, &form, [&] {
        ran = true;
        QVERIFY(form.isVisible());
        QVERIFY(form.isModal());
        inside();
        stillOpen = form.isVisible();
        if (stillOpen)
            form.reject();
    });
    form.open(target);
    // QVERIFY returns without a value when it fails, so checks in this bool function are wrapped
    // in void lambdas that are called at once.
    [&] { QVERIFY(ran); }();
    // Every way of closing the window closes the table.
    [&] { QVERIFY(!form.TSearchHistoryControl1->ADOTable1.rows().isOpen()); }();
    return stillOpen;
}

QStringList TestSearchHistory::shownTerms(const TSearchHistoryForm& form)
{
    // Reads column 0 of the form's model, which is what the grid shows, in model order.
    const QueryTableModel* model = form.TSearchHistoryControl1->DataSource1;
    QStringList terms;
    for (int row = 0; row < model->rowCount(); ++row)
        terms << model->data(model->index(row, 0)).toString();
    return terms;
}

QStringList TestSearchHistory::storedTerms()
{
    // Reads the table directly, without going through the window, to check what was stored.
    Query query(m_controls->ADOConnection1);
    query.setSql(QStringLiteral("select SearchTerm from SearchHistory"));
    query.open();
    QStringList terms;
    for (query.first(); !query.eof(); query.next())
        terms << query.field(0).asString();
    return terms;
}

void TestSearchHistory::record(const QString& term)
{
    // Inserts a row without running a search, so the term is neither trimmed nor folded; it is
    // encoded to code page 1256 and passed through quoted.
    m_controls->InsertRow("SearchHistory", "SearchTerm", quoted(cp1256::fromUnicode(term)));
}

void TestSearchHistory::roundTripThroughPanel()
{
    TSearchHistoryForm form;
    // With the hook set, the panel's history button opens this form.
    searchPanelHooks().historyForm = &form;
    TSearchFrameControl panel;
    const QString oil = QStringLiteral("نفت");
    const QString gas = QStringLiteral("گاز");

    // Searching twice for the same term keeps one row; a list search records every entry.
    panel.SearchTerm->setText(oil);
    panel.SearchExecute();
    panel.SearchExecute();
    // Type 1 searches the list; oil is already stored, so only gas adds a row, which gives {oil,
    // gas}.
    panel.setSearchTypeIndex(1);
    panel.SearchItems->addItems({oil, gas});
    panel.SearchExecute();
    QCOMPARE(storedTerms(), (QStringList{oil, gas}));

    panel.RemoveAll->click();
    panel.SearchTerm->clear();
    // No term and no list entries give the show-all caption.
    QCOMPARE(panel.SearchNow->text(), QStringLiteral("نمايش تمام مصوبات"));

    whileOpen(form, panel.SearchTerm, [&] {
        QCOMPARE(shownTerms(form), (QStringList{oil, gas}));
        QTableView* grid = form.TSearchHistoryControl1->TntDBGrid1;
        QCOMPARE(grid->model()->columnCount(), 1);
        QVERIFY(grid->horizontalHeader()->isHidden());
        QVERIFY(grid->verticalHeader()->isHidden());
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(form.windowTitle(), QStringLiteral("سابقه جستجو"));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        // Row 1 is gas; TntButton1 picks the current row and closes the window.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        form.TSearchHistoryControl1->TntButton1->click();
    });
    // The pick went into the edit field, not into the list, and the caption followed.
    QCOMPARE(panel.SearchTerm->text(), gas);
    QCOMPARE(panel.SearchItems->count(), 0);
    QCOMPARE(panel.SearchNow->text(), QStringLiteral("جستجو"));

    // A term searched after the window closed is listed at the next opening, which the
    // panel's history button makes.
    panel.setSearchTypeIndex(0);
    // The surrounding blanks are trimmed before recording and the quote is stored as typed, as the
    // expected third row shows.
    panel.SearchTerm->setText(QStringLiteral("  O'Neil "));
    panel.SearchExecute();
    QStringList seen;
    // Queued before the click because the click opens the form modally and returns only after the
    // form has closed.
    QTimer::singleShot(0, &form, [&] {
        seen = shownTerms(form);
        form.TSearchHistoryControl1->TntButton1->click(); // the first row
    });
    panel.TntBitBtn2->click();
    QCOMPARE(seen, (QStringList{oil, gas, QStringLiteral("O'Neil")}));
    QCOMPARE(panel.SearchTerm->text(), oil);
    QVERIFY(!form.isVisible());
}

void TestSearchHistory::deleteOne()
{
    const QStringList terms{QStringLiteral("اول"), QStringLiteral("دوم"), QStringLiteral("سوم")};
    for (const QString& term : terms)
        record(term);
    TSearchHistoryForm form;
    QLineEdit edit;

    const bool stillOpen = whileOpen(form, &edit, [&] {
        QTableView* grid = form.TSearchHistoryControl1->TntDBGrid1;
        // Makes the middle term current, so the test can see which row becomes current after the
        // delete.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        form.TSearchHistoryControl1->TntButton2->click();
        QCOMPARE(shownTerms(form), (QStringList{terms[0], terms[2]}));
        // The row after the deleted one is current: deleting again removes it.
        form.TSearchHistoryControl1->TntButton2->click();
        QCOMPARE(shownTerms(form), QStringList{terms[0]});
    });
    // Deleting leaves the window open, so whileOpen closed it; each delete reaches the table at
    // once, and the edit field is never touched.
    QVERIFY(stillOpen);
    QCOMPARE(storedTerms(), QStringList{terms[0]});
    QVERIFY(edit.text().isEmpty());
}

void TestSearchHistory::deleteAllAndEmptyHistory()
{
    record(QStringLiteral("اول"));
    record(QStringLiteral("دوم"));
    TSearchHistoryForm form;
    QLineEdit edit;
    edit.setText(QStringLiteral("متن قبلي"));

    // TntButton3 deletes every row and closes the window itself, so whileOpen reports it closed,
    // and the edit keeps its earlier text.
    QVERIFY(!whileOpen(form, &edit, [&] {
        QCOMPARE(shownTerms(form).size(), 2);
        form.TSearchHistoryControl1->TntButton3->click();
    }));
    QVERIFY(storedTerms().isEmpty());
    QCOMPARE(edit.text(), QStringLiteral("متن قبلي"));

    // Next opening: an empty list; deleting does nothing and keeps the window open.
    QVERIFY(whileOpen(form, &edit, [&] {
        QVERIFY(shownTerms(form).isEmpty());
        form.TSearchHistoryControl1->TntButton2->click();
    }));
    // Picking from an empty history empties the edit field and closes the window.
    QVERIFY(!whileOpen(form, &edit, [&] { form.TSearchHistoryControl1->TntButton1->click(); }));
    QVERIFY(edit.text().isEmpty());
}

QTEST_MAIN(TestSearchHistory)
#include "tst_searchhistory.moc"
