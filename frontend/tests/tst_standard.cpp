// The single-window edition driven offscreen: its start-up, the chrome's pictures and the
// windows they show.

#include "Chrome.h"
#include "EmbeddedBrowser.h"
#include "FadeInFrame.h"
#include "FixedLists.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "SearchResults.h"
#include "ShowBasket.h"
#include "SoftwareControls.h"
#include "StandardEdition.h"
#include "Terminology.h"
#include "UserStore.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QTextEdit>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace dorvina;

namespace {

// Always returns the same bold 16-point family and never cancels, so the settings click has a
// known result.
class ScriptedFonts final : public FontChooser
{
public:
    std::optional<QFont> chooseFont(const QFont&) override
    {
        QFont f(QStringLiteral("B Nazanin"));
        f.setPointSize(16);
        f.setBold(true);
        return f;
    }
};

// Counts web pages under every top-level widget, so a page left behind shows up even if the
// windows themselves are reused.
int webPages()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += int(w->findChildren<QWebEnginePage*>().size());
    return n;
}

} // namespace

class TestStandard : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<UserStore> store;

    std::unique_ptr<StandardEdition> start()
    {
        // The working directory is set first because the missing-database test shows the start
        // finds its database there.
        QDir::setCurrent(dir.path());
        return startStandardEdition(store.get());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        demo::CorpusOptions options;
        options.rules = 600;
        // The database lives in the temporary directory that start() makes current.
        demo::makeDatabase(dir.filePath("Db.mdb"), options, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
        // Installed as the current user store for every test. cleanupTestCase removes it.
        installCurrentUserStore(store.get());
    }

    void cleanupTestCase() { installCurrentUserStore(nullptr); }

    // The search panel reads the database while it is created: the wait window and the data
    // module are there first, and every window exists once the main window shows.
    void starts_every_window_in_order()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        QVERIFY(edition);
        QVERIFY(messages.errors.isEmpty());
        // Only the main window is visible after start. The loop below checks that every other
        // window exists but is hidden.
        QVERIFY(edition->Welcome->isVisible());
        QCOMPARE(edition->Wait->TntLabel1->text(), QStringLiteral("فراخواني اطلاعات"));
        for (QWidget* w : {static_cast<QWidget*>(edition->SearchRule.get()),
                           static_cast<QWidget*>(edition->RuleSearchResults.get()),
                           static_cast<QWidget*>(edition->BrowserWindow.get()),
                           static_cast<QWidget*>(edition->ShowRuleForm.get()),
                           static_cast<QWidget*>(edition->ShowSabadMainForm.get()),
                           static_cast<QWidget*>(edition->Gozaresh.get()),
                           static_cast<QWidget*>(edition->MainTerminology.get())})
            QVERIFY(w && !w->isVisible());
        // The search window is created at this exact size.
        QCOMPARE(edition->SearchRule->size(), QSize(966, 726));
        // The main window has no back picture; the others have one.
        QVERIFY(edition->Welcome->TFrame41->picture("Back")->isHidden());
        QVERIFY(!edition->SearchRule->TFrame41->picture("Back")->isHidden());
        // The settings picture only in the results and rule windows.
        QVERIFY(!edition->RuleSearchResults->TFrame41->picture("Settings")->isHidden());
        QVERIFY(!edition->ShowRuleForm->TFrame41->picture("Settings")->isHidden());
        QVERIFY(edition->SearchRule->TFrame41->picture("Settings")->isHidden());
        // The start-up flag reads "0" once start has finished.
        QCOMPARE(store->openKey(TWelcome::kStartupKey)->readString("Waiting"), QString("0"));
        // The version label is filled in later, so it is polled for up to three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(edition->Welcome->TFrame41->TntLabel4->text()
                                     == QStringLiteral("نسخه 1387.1"),
                                 3000);
    }

    // The main window's creation writes the start-up flag, so a start that fails later has
    // written it too.
    void without_the_database_the_program_ends_after_two_errors()
    {
        ScriptedMessages messages;
        // Deleted first, so the check below shows this failing start wrote the flag again.
        store->deleteKey(TWelcome::kStartupKey);
        QTemporaryDir empty;
        // An empty working directory holds no database file, so the start fails.
        QDir::setCurrent(empty.path());
        std::unique_ptr<StandardEdition> edition = startStandardEdition(store.get());
        QVERIFY(!edition);
        // A null edition and exactly two reported errors.
        QCOMPARE(messages.errors.size(), 2);
        QCOMPARE(store->openKey(TWelcome::kStartupKey)->readString("Waiting"), QString("0"));
    }

    // Activating the results window puts the keyboard on the list, wherever it was before.
    void the_results_window_gives_its_list_the_keys()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TMCIForm* window = edition->RuleSearchResults.get();
        QTableView* grid = edition->TSearchResults1->TntDBGrid1;
        // The results window must be active before focus is checked.
        edition->showFixedList(fixedlists::kInternalRegulations, fixedlists::kDateOrder);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(grid->hasFocus());
        // Focus is moved to a chrome button, so the next activation has to take it back.
        window->TFrame41->TntSpeedButton1->setFocus();
        QVERIFY(!grid->hasFocus());
        // Hidden, then shown again through another list: the grid gets the keys again.
        window->hide();
        edition->showFixedList(fixedlists::kConstitution, fixedlists::kConstitutionOrder);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(grid->hasFocus());
        const QModelIndex before = grid->currentIndex();
        // Down moves exactly one row, which shows keys really reach the grid.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), before.row() + 1);
    }

    // The glossary window gives its list and word column the room of the window.
    void the_glossary_fills_its_window()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        searchPanelHooks().showTerminologyWindow();
        TTerminologyControl* glossary = edition->TTerminologyControl1;
        QVERIFY(edition->MainTerminology->isVisible());
        // The grid's height and first column width are pinned to exact values.
        QCOMPARE(glossary->TntDBGrid1->height(), 385);
        QCOMPARE(glossary->TntDBGrid1->columnWidth(0), 705);
        QVERIFY(glossary->TntDBMemo1->height() >= 100);
        // The glossary control must end inside the client height plus the border.
        QVERIFY(glossary->geometry().bottom() <= TMCIForm::kClient.height() + TMCIForm::kBorder);
    }

    void exit_picture_glows_under_the_mouse()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TFrame4* chrome = edition->Welcome->TFrame41;
        TTntImage* glowed = chrome->picture("ExitAppGlowed");
        QVERIFY(glowed->isHidden());
        // The same point is given as the local, scene and global position.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // Entering the plain picture shows its glowed twin. A Leave on the twin hides it again.
        QApplication::sendEvent(chrome->picture("ExitApp"), &enter);
        QVERIFY(!glowed->isHidden());
        QCOMPARE(glowed->toolTip(), QStringLiteral("خروج از نرم افزار"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(glowed, &leave);
        QVERIFY(glowed->isHidden());
        // A glowed picture entering, or a plain one leaving, changes nothing.
        chrome->SiasatMouseEnter(glowed);
        QVERIFY(glowed->isHidden());
        // The column's lit items are always there.
        QVERIFY(!chrome->picture("RSGlowed")->isHidden());
    }

    // The right-hand column's lit items are drawn from the start and stay drawn whatever the
    // pointer does over them or their plain twins.
    void column_items_stay_drawn_after_the_pointer_passes()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TFrame4* chrome = edition->Welcome->TFrame41;
        // Each plain picture has a twin named by adding "Glowed".
        for (const char* name : {"AboutTarvand", "GhAI", "Cheshmandaz", "Siasat", "RS", "Reports",
                                 "Sabad", "ADM", "GhanooneAsasi"}) {
            const QString plain = QLatin1String(name);
            TTntImage* lit = chrome->picture(plain + QStringLiteral("Glowed"));
            QVERIFY2(lit && lit->hasPicture(), name);
            // Enter and leave go to both the plain picture and the twin, and the twin's leave
            // handler is then called directly. None of this may hide the twin.
            for (TTntImage* target : {chrome->picture(plain), lit}) {
                QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
                QApplication::sendEvent(target, &enter);
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(target, &leave);
            }
            chrome->SiasatGlowedMouseLeave(lit);
            QVERIFY2(lit->isVisible(), name);
        }
    }

    // A lit top-row button goes out as soon as the pointer is not over it, even when no leave
    // event came: one button lit at a time, none in a hidden window.
    void a_lit_button_goes_out_when_the_pointer_is_elsewhere()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TMCIForm* window = edition->Welcome.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        TFrame4* chrome = window->TFrame41;
        TTntImage* exitLit = chrome->picture("ExitAppGlowed");
        TTntImage* helpLit = chrome->picture("HelpGlowed");
        const auto enter = [&](const char* name) {
            TTntImage* plain = chrome->picture(QLatin1String(name));
            // The real cursor is moved as well as the event being sent, because releaseStaleGlows
            // goes by where the pointer is, not by events.
            QCursor::setPos(plain->mapToGlobal(plain->rect().center()));
            QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QApplication::sendEvent(plain, &event);
        };

        enter("ExitApp");
        enter("Help");
        QVERIFY(exitLit->isHidden());
        QVERIFY(!helpLit->isHidden());
        // Still under the pointer: still lit.
        chrome->releaseStaleGlows();
        QVERIFY(!helpLit->isHidden());
        // A jump onto the page, with no leave event on the way.
        QCursor::setPos(window->mapToGlobal(QPoint(400, 400)));
        // Polled: the glow goes out on its own within two seconds, with no leave event.
        QTRY_VERIFY_WITH_TIMEOUT(helpLit->isHidden(), 2000);

        enter("ExitApp");
        QVERIFY(!exitLit->isHidden());
        // Hiding the window puts out its lit button.
        window->hide();
        QVERIFY(exitLit->isHidden());
    }

    // Where nothing takes a minimised window off the screen, the window comes back to normal
    // with its page shown again.
    void a_window_left_on_screen_by_minimising_shows_its_page_again()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TWelcome* window = edition->Welcome.get();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QWidget* page = edition->Welcome->EmbeddedWB1->view();
        QVERIFY(page->isVisible());
        // The first chrome speed button minimises the window.
        window->TFrame41->TntSpeedButton1->click();
        QVERIFY(window->isMinimized());
        // The minimised window is still exposed, so the test waits for it to return to normal with
        // its page visible.
        QVERIFY(window->windowHandle()->isExposed());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized(), 3000);
        QVERIFY(page->isVisible());
    }

    void back_hides_the_window_and_reveals_the_one_under_it()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        // The search picture on the main window shows the search window. Its back picture then
        // hides it and leaves the main window showing.
        emit edition->Welcome->TFrame41->picture("RSGlowed")->clicked();
        QVERIFY(edition->SearchRule->isVisible());
        emit edition->SearchRule->TFrame41->picture("BackGlowed")->clicked();
        QVERIFY(!edition->SearchRule->isVisible());
        QVERIFY(edition->Welcome->isVisible());
    }

    void fixed_lists_rebuild_the_results_and_the_basket_is_reread()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TSearchResults& list = edition->resultsList();
        edition->showFixedList(fixedlists::kInternalRegulations, fixedlists::kDateOrder);
        // The internal-regulations list filters on RuleGroup=13.
        QVERIFY(list.ADOQuery1.sql().contains("RuleGroup=13"));
        emit edition->Welcome->TFrame41->picture("GhAIGlowed")->clicked();
        // The trailing space makes this match group 1 and not 13.
        QVERIFY(list.ADOQuery1.sql().contains("RuleGroup=1 "));
        QVERIFY(edition->RuleSearchResults->isVisible());

        // The basket row is inserted directly, so the count only grows if clicking the basket
        // picture rereads the list.
        const int before = edition->TListBasket1->ADOQuery1.recordCount();
        // The rule Id from column 1 of the first result row is passed as decimal text.
        SoftwareControls().InsertBasketRow(QByteArray::number(list.ADOQuery1.row(0)[1].integer),
                                           QStringLiteral("از کتابخانه"));
        emit edition->Welcome->TFrame41->picture("SabadGlowed")->clicked();
        QCOMPARE(edition->TListBasket1->ADOQuery1.recordCount(), before + 1);
        QVERIFY(edition->ShowSabadMainForm->isVisible());
        QVERIFY(messages.errors.isEmpty());
    }

    void a_second_showing_fades_in_from_transparent()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TMCIForm* window = edition->SearchRule.get();
        // The first showing comes first; hiding afterwards must leave alpha at 0, so the next show
        // fades in.
        edition->showWindow(window);
        window->hide();
        QCOMPARE(TFadeInControl::alphaValue(window), 0);
        TFadeInControl* fade = window->TFrame41->TFadeInControl1;
        window->show();
        // The fade timer starts on show; it is then stopped so ticks can be driven by hand.
        QVERIFY(fade->Timer1.isActive());
        fade->Timer1.stop();
        QList<int> values;
        for (int tick = 0; tick < 8; ++tick) {
            fade->Timer1Timer();
            values << TFadeInControl::alphaValue(window);
        }
        // Eight ticks from 0, each 2a+1, reach 255 on the last one.
        QCOMPARE(values, QList<int>({1, 3, 7, 15, 31, 63, 127, 255}));
    }

    void settings_picture_chooses_the_font_and_redraws()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        ScriptedFonts fonts;
        // The scripted chooser replaces the real dialog before the click.
        edition->setFontChooser(fonts);
        emit edition->RuleSearchResults->TFrame41->picture("SettingsGlowed")->clicked();
        // The chosen family reaches row 1 of the settings table, and the results frame is redrawn
        // in it.
        QCOMPARE(SoftwareControls().ReadValue("FontSettings", "FontName", "Id=1"),
                 QByteArray("B Nazanin"));
        QCOMPARE(edition->TSearchResults1->font().family(), QStringLiteral("B Nazanin"));
        QVERIFY(messages.errors.isEmpty());
    }

    // Showing and hiding windows again and again makes no new windows or pages.
    void showing_and_hiding_leaks_nothing()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        // Counted after start, so only windows or pages made by the loop would change the totals.
        const qsizetype windows = QApplication::topLevelWidgets().size();
        const int pages = webPages();
        for (int i = 0; i < 100; ++i) {
            // A page name that does not exist is used. The loop checks only that windows and pages
            // are reused.
            edition->ShowHtmlPage(QStringLiteral("no-such-page.htm"));
            edition->BrowserWindow->hide();
            edition->showWindow(edition->Gozaresh.get());
            edition->Gozaresh->hide();
        }
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QCOMPARE(webPages(), pages);
    }
};

QTEST_MAIN(TestStandard)
#include "tst_standard.moc"
