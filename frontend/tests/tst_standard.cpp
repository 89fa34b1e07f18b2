// The single-window edition driven offscreen: its start-up, the chrome's pictures and the
// windows they show.

#include "Chrome.h"
#include "FadeInFrame.h"
#include "FixedLists.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "SearchResults.h"
#include "ShowBasket.h"
#include "SoftwareControls.h"
#include "StandardEdition.h"
#include "UserStore.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

using namespace dorvina;

namespace {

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
        QDir::setCurrent(dir.path());
        return startStandardEdition(store.get());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        demo::CorpusOptions options;
        options.rules = 600;
        demo::makeDatabase(dir.filePath("Db.mdb"), options, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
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
        QCOMPARE(edition->SearchRule->size(), QSize(966, 726));
        // The main window has no back picture; the others have one.
        QVERIFY(edition->Welcome->TFrame41->picture("Back")->isHidden());
        QVERIFY(!edition->SearchRule->TFrame41->picture("Back")->isHidden());
        // The settings picture only in the results and rule windows.
        QVERIFY(!edition->RuleSearchResults->TFrame41->picture("Settings")->isHidden());
        QVERIFY(!edition->ShowRuleForm->TFrame41->picture("Settings")->isHidden());
        QVERIFY(edition->SearchRule->TFrame41->picture("Settings")->isHidden());
        QCOMPARE(store->openKey(TWelcome::kStartupKey)->readString("Waiting"), QString("0"));
        QTRY_VERIFY_WITH_TIMEOUT(edition->Welcome->TFrame41->TntLabel4->text()
                                     == QStringLiteral("نسخه 1387.1"),
                                 3000);
    }

    void without_the_database_the_program_ends_after_two_errors()
    {
        ScriptedMessages messages;
        QTemporaryDir empty;
        QDir::setCurrent(empty.path());
        std::unique_ptr<StandardEdition> edition = startStandardEdition(store.get());
        QVERIFY(!edition);
        QCOMPARE(messages.errors.size(), 2);
    }

    void exit_picture_glows_under_the_mouse()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        TFrame4* chrome = edition->Welcome->TFrame41;
        TTntImage* glowed = chrome->picture("ExitAppGlowed");
        QVERIFY(glowed->isHidden());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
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

    void back_hides_the_window_and_reveals_the_one_under_it()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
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
        QVERIFY(list.ADOQuery1.sql().contains("RuleGroup=13"));
        emit edition->Welcome->TFrame41->picture("GhAIGlowed")->clicked();
        QVERIFY(list.ADOQuery1.sql().contains("RuleGroup=1 "));
        QVERIFY(edition->RuleSearchResults->isVisible());

        const int before = edition->TListBasket1->ADOQuery1.recordCount();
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
        edition->showWindow(window);
        window->hide();
        QCOMPARE(TFadeInControl::alphaValue(window), 0);
        TFadeInControl* fade = window->TFrame41->TFadeInControl1;
        window->show();
        QVERIFY(fade->Timer1.isActive());
        fade->Timer1.stop();
        QList<int> values;
        for (int tick = 0; tick < 8; ++tick) {
            fade->Timer1Timer();
            values << TFadeInControl::alphaValue(window);
        }
        QCOMPARE(values, QList<int>({1, 3, 7, 15, 31, 63, 127, 255}));
    }

    void settings_picture_chooses_the_font_and_redraws()
    {
        ScriptedMessages messages;
        std::unique_ptr<StandardEdition> edition = start();
        ScriptedFonts fonts;
        edition->setFontChooser(fonts);
        emit edition->RuleSearchResults->TFrame41->picture("SettingsGlowed")->clicked();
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
        const qsizetype windows = QApplication::topLevelWidgets().size();
        const int pages = webPages();
        for (int i = 0; i < 100; ++i) {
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
