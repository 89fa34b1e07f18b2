// Every window the multiple-document edition opens lies whole inside the work area, whatever
// the display: the offscreen display (800 x 600) is smaller than the one the sizes were chosen
// for, so the main window and most children must be fitted.

#include "ExtendedRuleOpener.h"
#include "MainForm.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "QuitForm.h"
#include "SabadForm.h"
#include "SearchFrame.h"
#include "SearchResults.h"
#include "SoftwareControls.h"
#include "UserStore.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

// One temporary database of 300 rules and one user store serve every test; each test makes its own
// main window.
class TestChildPlacement : public QObject
{
    Q_OBJECT

    static QRect area(TMainForm& main) { return workAreaRect(main.workArea()); }

    static void verifyInside(TMainForm& main, QMdiSubWindow* child)
    {
        // The failure message names the child's title, position and size and the area's size, for
        // example "Search: 10,5 900x700 outside 780x540".
        QVERIFY2(area(main).contains(child->geometry()),
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5 outside %6x%7")
                                .arg(child->windowTitle())
                                .arg(child->x())
                                .arg(child->y())
                                .arg(child->width())
                                .arg(child->height())
                                .arg(area(main).width())
                                .arg(area(main).height())));
    }

    static TSearchFrameControl* panelOf(QMdiSubWindow* child)
    {
        // Returns the first search panel found among the child's descendants, or null when there
        // is none.
        return child->findChild<TSearchFrameControl*>();
    }

private slots:
    void initTestCase()
    {
        // The database file, the store's registry.json and the installed controls all live in the
        // temporary folder, and the connection string points at that database.
        QVERIFY(dir.isValid());
        path = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        options.rules = 300;
        demo::makeDatabase(path, options, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        // The glossary frame the search panel asks for is replaced by a plain line edit named
        // Edit1.
        searchPanelHooks().createTerminologyFrame = [](QWidget* window) -> QWidget* {
            auto* box = new QLineEdit(window);
            box->setObjectName(QStringLiteral("Edit1"));
            return box;
        };
    }

    // Resets the hooks so no callback outlives the test case.
    void cleanupTestCase() { searchPanelHooks() = SearchPanelHooks{}; }

    void main_window_and_dialogs_are_centred_on_the_screen()
    {
        TMainForm main;
        main.Timer1.stop();
        const QRect screen = main.screen()->availableGeometry();
        QVERIFY(screen.contains(main.geometry()));
        // Two pixels of slack for rounding when centring.
        QVERIFY(qAbs(main.geometry().center().x() - screen.center().x()) <= 2);

        // The quit window centres on the screen, not on its parent.
        main.move(0, 0);
        main.show();
        TQuit quit(&main);
        // A zero-delay shot runs once exec's loop is running: it checks the dialog's centre on
        // both axes, then rejects so exec returns.
        QTimer::singleShot(0, &quit, [&quit, screen] {
            QVERIFY(qAbs(quit.geometry().center().x() - screen.center().x()) <= 2);
            QVERIFY(qAbs(quit.geometry().center().y() - screen.center().y()) <= 2);
            quit.reject();
        });
        quit.exec();
    }

    void every_new_child_lies_inside_the_work_area()
    {
        // Captures the message boxes; the test ends by checking that no error was shown.
        ScriptedMessages messages;
        TMainForm main;
        main.Timer1.stop();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ExtendedRuleOpener opener(main.workArea());
        installRuleOpener(&opener);
        TSabadWindow sabad;
        installSabadWindow(&sabad);

        QMdiSubWindow* search = main.OpenSearchChild();
        verifyInside(main, search);
        // A child larger than the area is shrunk, not cut: the panel then scrolls.
        QVERIFY(search->findChild<QScrollArea*>());
        QMdiSubWindow* basket = main.OpenBasketChild();
        verifyInside(main, basket);
        QMdiSubWindow* page =
            main.OpenPageChild(QStringLiteral("file://help.htm"), QStringLiteral("راهنما"));
        verifyInside(main, page);
        // The pane's bottom panel (print preview) is not cut by the window's title bar.
        QVERIFY2(page->widget()->height() >= page->widget()->minimumHeight(),
                 qPrintable(QString::number(page->widget()->height())));
        QMdiSubWindow* list = main.OpenRuleListChild(TMainForm::kConstitutionStatement,
                                                     QStringLiteral("rules.Id"));
        verifyInside(main, list);
        auto* results = qobject_cast<TSearchResults*>(list->widget());
        QVERIFY(results && results->ADOQuery1.recordCount() > 0);
        // Column 1 of the list's first row is taken as the rule's id.
        QMdiSubWindow* rule = opener.ShowRuleChild(results, results->ADOQuery1.row(0)[1].integer);
        verifyInside(main, rule);

        // A search from the panel opens its results inside the area too.
        TSearchFrameControl* panel = panelOf(search);
        panel->SearchTerm->setText(QStringLiteral("قانون"));
        const int before = int(main.workArea()->subWindowList().size());
        panel->SearchNow->click();
        // A search from the panel adds exactly one child.
        QCOMPARE(int(main.workArea()->subWindowList().size()), before + 1);
        verifyInside(main, main.workArea()->subWindowList().last());

        // Tiled one above the other, the search panel keeps its size and its window scrolls.
        main.tileHorizontally();
        QVERIFY(search->height() < TMainForm::kSearchPanelMinimum.height());
        QVERIFY(panel->height() >= TMainForm::kSearchPanelMinimum.height());
        // QTRY_VERIFY retries because the scroll bar's visibility follows the layout after tiling.
        QTRY_VERIFY(search->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());

        // Cascade keeps every child whole inside the area, with the title bars stepping; the
        // child that was active stays active and ends in front of the others.
        QMdiSubWindow* wasActive = main.workArea()->subWindowList().first();
        main.workArea()->setActiveSubWindow(wasActive);
        main.cascade();
        QCOMPARE(main.workArea()->activeSubWindow(), wasActive);
        QCOMPARE(main.workArea()->subWindowList(QMdiArea::StackingOrder).last(), wasActive);
        QSet<int> tops;
        for (QMdiSubWindow* child : main.workArea()->subWindowList()) {
            verifyInside(main, child);
            tops << child->y();
        }
        // More than one distinct top edge shows the title bars stepping.
        QVERIFY(tops.size() > 1);

        // Minimised children line up along the bottom from the right.
        main.minimizeAll();
        QList<QMdiSubWindow*> children = main.workArea()->subWindowList();
        for (QMdiSubWindow* child : children) {
            QVERIFY(child->isMinimized());
            verifyInside(main, child);
        }
        // The first-created child sits in the bottom-right corner and the second lies to its left.
        QCOMPARE(children.first()->geometry().right(), area(main).right());
        QCOMPARE(children.first()->geometry().bottom(), area(main).bottom());
        QVERIFY(children.at(1)->x() < children.first()->x());

        QVERIFY(messages.errors.isEmpty());
        installSabadWindow(nullptr);
        installRuleOpener(nullptr);
    }

    void glossary_child_keeps_its_size_beside_a_maximised_search_child_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("search child normal") << false;
        QTest::newRow("search child maximised") << true;
    }
    // Runs twice, with the search child normal and maximised.
    void glossary_child_keeps_its_size_beside_a_maximised_search_child()
    {
        QFETCH(bool, maximised);
        ScriptedMessages messages;
        TMainForm main;
        main.Timer1.stop();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QMdiSubWindow* search = main.OpenSearchChild();
        if (maximised)
            search->showMaximized();
        // Opens the glossary child, which the loop below finds by the object name "Terminology".
        panelOf(search)->TntBitBtn3Click();
        QMdiSubWindow* glossary = nullptr;
        for (QMdiSubWindow* child : main.workArea()->subWindowList())
            if (child->objectName() == QLatin1String("Terminology"))
                glossary = child;
        QVERIFY(glossary);
        QVERIFY(!glossary->isMaximized());
        QCOMPARE(glossary->size(), QSize(400, 400));
        verifyInside(main, glossary);
        // The glossary should sit 50 pixels in from the search child's right edge, clamped into
        // the area: a 700-wide search child gives 250; in a 600-wide area the upper bound 200
        // wins, so 200 is expected.
        const int wantedLeft = search->width() - 400 - 50;
        QCOMPARE(glossary->x(), std::clamp(wantedLeft, 0, area(main).width() - 400));
        QCOMPARE(glossary->y(), 1);
        QCOMPARE(search->isMaximized(), maximised);

        // Bringing the search child forward again keeps its state.
        QCOMPARE(main.OpenSearchChild(), search);
        QCOMPARE(search->isMaximized(), maximised);
        QCOMPARE(main.workArea()->activeSubWindow(), search);
        QVERIFY(messages.errors.isEmpty());
    }

private:
    // Kept for the whole run, so the database and store persist between test functions.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;
};

QTEST_MAIN(TestChildPlacement)
#include "tst_childplacement.moc"
