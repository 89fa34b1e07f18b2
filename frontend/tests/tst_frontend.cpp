/*
 * Drives the multi-window frontend in one process against a generated demo database of 300 rules.
 * initTestCase builds the database and user store, installs the software controls and points their
 * connection at the file. Every test then uses those shared controls. Tests build their own main
 * form, mostly stopping Timer1 so its timed work does not run, and read state through public
 * members, children looked up by object name and a ScriptedMessages collector for errors. Modal
 * windows are driven from zero-delay timers, which fire inside the window's own event loop.
 */
#include "Codec1256.h"
#include "ExtendedRuleOpener.h"
#include "FadeInFrame.h"
#include "MainForm.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "QuitForm.h"
#include "RuleFrame.h"
#include "SabadForm.h"
#include "SearchResults.h"
#include "SoftwareControls.h"
#include "UserStore.h"
#include "ReportChart.h"
#include "VisualReports.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QTextEdit>

using namespace dorvina;

class TestFrontend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        options.rules = 300;
        demo::makeDatabase(path, options, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
    }

    void quit_window_defaults_to_no()
    {
        TQuit quit;
        QVERIFY(quit.TntBitBtn1->isDefault());
        QCOMPARE(quit.TntBitBtn1->text(), QString("خیر"));
        // Enter in the window chooses "خیر": the window closes rejected, nothing quits.
        QTimer::singleShot(0, &quit, [&quit] { QTest::keyClick(&quit, Qt::Key_Return); });
        // exec() blocks, so the key press is posted on a zero-delay timer that runs inside exec's
        // loop. A Rejected result shows the default button took Enter.
        QCOMPARE(quit.exec(), int(QDialog::Rejected));
    }

    void wait_window_shows_the_last_message()
    {
        TWait wait;
        QLabel target;
        controls->ShowWaitWindow(&target, "first");
        // The second message is passed as raw bytes in the program's single-byte encoding. The
        // label keeps only the last message shown.
        controls->ShowWaitWindow(&target, QByteArray("\xDD\xD1\xC7\xCE\xE6\xC7\xE4\xED"));
        QVERIFY(wait.isVisible());
        // The label holds the bytes converted to Unicode.
        QCOMPARE(wait.TntLabel1->text(), QString("فراخواني"));
        // While the wait window shows, the target carries the wait cursor.
        QCOMPARE(target.cursor().shape(), Qt::WaitCursor);
        controls->HideWaitWindow(&target); // no nesting: one hide ends every show
        QVERIFY(!wait.isVisible());
        controls->HideWaitWindow(&target); // hiding a hidden window changes nothing
        QVERIFY(!wait.isVisible());
    }

    void wait_window_goes_before_a_message_box()
    {
        TWait wait;
        QLabel target;
        controls->ShowWaitWindow(&target, "work");
        QVERIFY(wait.isVisible());
        WidgetMessages boxes;
        // Starts true, so if the timer never ran the check below fails instead of passing.
        bool waitShownUnderBox = true;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            waitShownUnderBox = wait.isVisible();
            if (box)
                box->close();
        });
        // error() waits in the box's event loop. The timer reads the wait window's visibility from
        // inside that loop, then closes the box.
        boxes.error(QStringLiteral("failed"));
        QVERIFY(!waitShownUnderBox);
        // The caller's own hide afterwards still ends the busy cursor.
        controls->HideWaitWindow(&target);
        QCOMPARE(target.cursor().shape(), Qt::ArrowCursor);
    }

    void wait_panel_fits_its_message()
    {
        TWait wait;
        // Sixty copies of one Arabic letter, passed through cp1256 the way the program passes its
        // messages.
        const QString longMessage(60, QChar(0x0645));
        controls->ShowWaitWindow(nullptr, cp1256::fromUnicode(longMessage));
        // Passes if the label is at least as wide as the text, or if the window is exactly 640
        // wide.
        QVERIFY(wait.TntLabel1->width() >= wait.TntLabel1->fontMetrics().horizontalAdvance(longMessage)
                || wait.width() == 640);
        QVERIFY(wait.TntImage1->isVisible());
        // A null target is accepted by both show and hide.
        controls->HideWaitWindow(nullptr);
    }

    void fade_in_doubles_to_opaque()
    {
        QWidget window;
        auto* chrome = new QWidget(&window);
        auto* fade = new TFadeInControl(chrome);
        // Stopped so that each tick is a hand-made call to Timer1Timer.
        fade->Timer1.stop();
        window.show();
        // From 0, each tick sets alpha to 2a+1: 0, 1, 3, 7 and so on up to 255, where it stays.
        TFadeInControl::setAlphaValue(&window, 0);
        QList<int> values;
        for (int tick = 0; tick < 9; ++tick) {
            fade->Timer1Timer();
            values << TFadeInControl::alphaValue(&window);
        }
        QCOMPARE(values, QList<int>({1, 3, 7, 15, 31, 63, 127, 255, 255}));
        // A hidden window gets 1, then 3 in the same tick, and the timer stops.
        window.hide();
        TFadeInControl::setAlphaValue(&window, 0);
        fade->Timer1.start();
        // One hand-made tick on the hidden window.
        fade->Timer1Timer();
        QCOMPARE(TFadeInControl::alphaValue(&window), 3);
        QVERIFY(!fade->Timer1.isActive());
    }

    void fixed_lists_open_one_child_each()
    {
        ScriptedMessages messages;
        TMainForm main;
        main.Timer1.stop();
        main.show();
        // Each N4Click opens its own child, so two clicks give two windows and the first is not
        // reused.
        main.N4Click();
        main.N4Click();
        const QList<QMdiSubWindow*> children = main.workArea()->subWindowList();
        QCOMPARE(children.size(), 2);
        auto* list = qobject_cast<TSearchResults*>(children.first()->widget());
        QVERIFY(list);
        const int n = list->ADOQuery1.recordCount();
        QVERIFY(n > 0);
        // The title is the fixed text, then the record count, then a suffix. With n = 12, "12"
        // sits between them.
        QCOMPARE(children.first()->windowTitle(),
                 QString("نمایش مصوبات انتخابی") + QString::number(n) + " مورد - ");
        // The query ends with the order clause exactly, including its double space.
        QVERIFY(list->ADOQuery1.sql().endsWith(" order by  rules.Id "));
        QVERIFY(messages.errors.isEmpty());
        QVERIFY(main.windowTitle().startsWith("Dorvina - نسخه "));
    }

    void hint_leaves_the_status_bar_with_the_pointer()
    {
        TMainForm main;
        main.Timer1.stop();
        main.show();
        QToolBar* tools = main.findChild<QToolBar*>(QStringLiteral("ToolBar2"));
        QWidget* copyButton = tools->widgetForAction(main.EditCopy1);
        QMenu* rules = main.findChild<QMenu*>(QStringLiteral("N3"));
        // The toolbar copy button and the rules menu each get a synthetic Leave, and each must
        // clear the hint shown just before it.
        for (QWidget* left : {copyButton, static_cast<QWidget*>(rules)}) {
            main.statusBar()->showMessage(QStringLiteral("hint"));
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(left, &leave);
            QVERIFY2(main.statusBar()->currentMessage().isEmpty(), qPrintable(left->objectName()));
        }
    }

    void every_menu_item_is_there()
    {
        TMainForm main;
        main.Timer1.stop();
        QStringList names;
        // Actions without an object name are skipped.
        for (QAction* a : main.findChildren<QAction*>())
            if (!a->objectName().isEmpty())
                names << a->objectName();
        // Every listed object name must exist among the form's actions.
        for (const char* name : {"N13", "N15", "N4", "N20", "N5", "N6", "N7", "N9", "N21", "N11",
                                 "WindowCascadeItem", "WindowTileItem", "WindowTileItem2",
                                 "WindowMinimizeItem", "WindowArrangeItem", "N2", "N16", "N01",
                                 "HelpAboutItem", "EditCopy1"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        // Every named action that is not a separator needs a status tip.
        for (QAction* a : main.findChildren<QAction*>())
            if (!a->objectName().isEmpty() && !a->isSeparator())
                QVERIFY2(!a->statusTip().isEmpty(), qPrintable(a->objectName()));
    }

    // Each choice opens one more chart window, with its lists and the per-term chart.
    void reports_open_independent_children()
    {
        ScriptedMessages messages;
        TMainForm main;
        main.Timer1.stop();
        main.show();
        // Two calls on one form give two distinct children.
        QMdiSubWindow* first = main.OpenReportsChild();
        QMdiSubWindow* second = main.OpenReportsChild();
        QVERIFY(first != second);
        QCOMPARE(first->windowTitle(), QString("گزارشهای آماری"));
        for (QMdiSubWindow* child : {first, second}) {
            auto* reports = qobject_cast<TReports*>(child->widget());
            QVERIFY(reports);
            QCOMPARE(reports->chart->title(), reports::kTermTitle);
            QVERIFY(reports->TntComboBox1->count() > 0);
        }
        auto* a = qobject_cast<TReports*>(first->widget());
        // Acting on the first report window must leave the second window's chart title as it was.
        a->Button1Click();
        QCOMPARE(qobject_cast<TReports*>(second->widget())->chart->title(), reports::kTermTitle);
        QVERIFY(messages.errors.isEmpty());
    }

    void search_child_opens_once_after_two_seconds()
    {
        ScriptedMessages messages;
        TMainForm main;
        main.show();
        QMdiSubWindow* first = main.OpenSearchChild();
        QVERIFY(first);
        // Timer1 is left running here, and the test waits until it stops so its delayed work has
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(!main.Timer1.isActive(), 5000);
        // The timer only brought the open search child forward.
        QCOMPARE(main.workArea()->subWindowList().size(), 1);
        QCOMPARE(main.workArea()->subWindowList().first(), first);
        QCOMPARE(first->windowTitle(), QString("جستجوی قوانین"));
        first->close();
        // The child leaves the list through the event loop, so the count is polled.
        QTRY_COMPARE(main.workArea()->subWindowList().size(), 0);
        // Once the child is closed, a new one is created again.
        QVERIFY(main.OpenSearchChild() != nullptr);
        QCOMPARE(main.workArea()->subWindowList().size(), 1);
    }

    // Two rows: a single-line edit and a read-only plain text box.
    void copy_is_enabled_only_while_the_focused_text_has_a_selection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line") << "line";
        // The basket's note box.
        QTest::newRow("plain text box") << "plain";
    }
    void copy_is_enabled_only_while_the_focused_text_has_a_selection()
    {
        QFETCH(QString, kind);
        TMainForm main;
        main.Timer1.stop();
        QWidget* edit = nullptr;
        std::function<void()> selectAll, deselect;
        // Each branch gives a way to select all the text and a way to clear the selection.
        if (kind == "line") {
            auto* line = new QLineEdit(QStringLiteral("ماده یک"));
            selectAll = [line] { line->selectAll(); };
            deselect = [line] { line->deselect(); };
            edit = line;
        } else {
            auto* plain = new QPlainTextEdit(QStringLiteral("ماده یک"));
            plain->setReadOnly(true);
            selectAll = [plain] { plain->selectAll(); };
            // The plain box clears its selection by moving the cursor to the end.
            deselect = [plain] { plain->moveCursor(QTextCursor::End); };
            edit = plain;
        }
        // The sub-window takes ownership of the edit, so the raw new is released with the form.
        main.workArea()->addSubWindow(edit)->show();
        main.show();
        // Focus only reaches the edit once the main window is active, so the test waits for that
        // before setFocus.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        edit->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QVERIFY(!main.EditCopy1->isEnabled());
        selectAll();
        QVERIFY(main.EditCopy1->isEnabled());
        // Cleared first, so the comparison below can only pass through the triggered copy.
        QApplication::clipboard()->clear();
        main.EditCopy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ماده یک"));
        deselect();
        QVERIFY(!main.EditCopy1->isEnabled());
    }

    void rule_windows_belong_to_their_list_and_keep_their_basket_rule()
    {
        ScriptedMessages messages;
        TMainForm main;
        main.Timer1.stop();
        main.show();
        TSabadWindow sabad;
        // The basket window and the rule opener are installed globally. They are removed at the
        // end, before these locals are destroyed.
        installSabadWindow(&sabad);
        ExtendedRuleOpener opener(main.workArea());
        installRuleOpener(&opener);

        QMdiSubWindow* listWindow =
            main.OpenRuleListChild(TMainForm::kConstitutionStatement, "rules.Id");
        auto* list = qobject_cast<TSearchResults*>(listWindow->widget());
        QVERIFY(list && list->ADOQuery1.recordCount() >= 2);
        const qint64 first = list->ADOQuery1.row(0)[1].integer; // Rules.Id
        const qint64 second = list->ADOQuery1.row(1)[1].integer;
        QMdiSubWindow* a = opener.ShowRuleChild(list, first);
        QMdiSubWindow* b = opener.ShowRuleChild(list, second);
        // The list window plus two rule windows make three children.
        QCOMPARE(main.workArea()->subWindowList().size(), 3);
        QCOMPARE(a->windowTitle(), list->ADOQuery1.row(0)[2].text); // the rule's title

        // The basket window was last primed by the second viewer; saving from the first
        // viewer stores the note for the first viewer's rule.
        auto* viewerA = qobject_cast<TTShowRuleFrame*>(a->widget());
        QVERIFY(viewerA);
        // The note is typed and saved from a timer that runs once TntBitBtn1Click has opened the
        // basket window. The text mixes double quotes and an apostrophe, so the stored note shows
        // both survive the insert.
        QTimer::singleShot(0, &sabad, [&sabad] {
            sabad.TSabadFrame1->TntMemo1->setPlainText("یادداشت \"اول\" it's");
            sabad.TSabadFrame1->SaveClick();
        });
        viewerA->TntBitBtn1Click();
        Query q(controls->ADOConnection1);
        q.setSql(QString("select RuleId, Description from Basket"));
        q.open();
        // Exactly one basket row, belonging to the first viewer's rule.
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.field(0).asInteger(), first);
        QCOMPARE(q.field(1).asString(), QString("یادداشت \"اول\" it's"));
        QVERIFY(messages.errors.isEmpty());

        // Closing the list closes the rule windows it opened.
        listWindow->close();
        // Rule windows close through the event loop, so the count is polled until the list and its
        // children are all gone.
        QTRY_COMPARE(main.workArea()->subWindowList().size(), 0);
        Q_UNUSED(b);
        // Cleared so no later code reaches the destroyed opener or basket window.
        installRuleOpener(nullptr);
        installSabadWindow(nullptr);
    }

private:
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;
};

QTEST_MAIN(TestFrontend)
#include "tst_frontend.moc"
