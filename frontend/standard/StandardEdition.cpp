/*
 * Builds and wires the single-window edition: the main window with its welcome page and hidden
 * print browser, a data module that installs the software controls globally, and each screen as a
 * chrome window holding one content frame. The StandardEdition constructor runs start-up in a
 * fixed order: main window shown and painted, wait window, data module, the other windows, then
 * the hooks. Those hooks route the chrome's pictures and the search panel to this object's show
 * routines. A search panel that cannot read the database throws StartupFailed, which
 * startStandardEdition turns into a null result. The destructor clears every hook installHooks
 * set, so no global callback keeps `this`.
 */
#include "StandardEdition.h"

#include "Browser.h"
#include "EmbeddedBrowser.h"
#include "FadeInFrame.h"
#include "FixedLists.h"
#include "MessageBoxes.h"
#include "PagePrinter.h"
#include "QuitForm.h"
#include "RuleFrame.h"
#include "SabadForm.h"
#include "SearchHistory.h"
#include "SearchInsideRule.h"
#include "SearchResults.h"
#include "ShowAtOnce.h"
#include "ShowBasket.h"
#include "SoftwareControls.h"
#include "Terminology.h"
#include "UserDataFolder.h"
#include "UserStore.h"
#include "VisualReports.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTableView>

namespace dorvina {

// ---- The main window --------------------------------------------------------------------------

const QString TWelcome::kStartupKey = QStringLiteral("Software\\Tarvand\\Dorvina\\Startup");

TWelcome::TWelcome() : TMCIForm(QStringLiteral("Dorvina 4"))
{
    // Starts fully transparent; the fade-in of the chrome brings it up when the window is shown.
    TFadeInControl::setAlphaValue(this, 0);
    // The main window cannot be left: it has no back picture.
    TFrame41->picture(QStringLiteral("Back"))->hide();
    // The welcome page browser, sized 733 x 569 and placed at client point (24, 130), with script
    // dialogs off and a context-menu handler that returns true for every point.
    EmbeddedWB1 = new TEmbeddedWB;
    EmbeddedWB1->setObjectName(QStringLiteral("EmbeddedWB1"));
    EmbeddedWB1->resize(733, 569);
    EmbeddedWB1->SetScriptDialogsEnabled(false);
    EmbeddedWB1->onContextMenu = [](const QPoint&) { return true; };
    setContent(EmbeddedWB1, QPoint(24, 130));
    // The print browser is a child of the main window that is never shown. Welcome is the first
    // member, so it is destroyed after the results window that prints through it.
    EmbeddedWB2 = new TEmbeddedWB(this);
    EmbeddedWB2->setObjectName(QStringLiteral("EmbeddedWB2"));
    EmbeddedWB2->SetPrintOrientation(QPageLayout::Portrait);
    EmbeddedWB2->resize(0, 0);
    EmbeddedWB2->hide();
}

void TWelcome::FormCreate()
{
    // The page is only asked for here; it loads while the constructor goes on to make the other
    // windows.
    EmbeddedWB1->Navigate(TBrowserControl::pageFile(QStringLiteral("about.htm")));
    WriteStartupFlag();
}

void TWelcome::WriteStartupFlag()
{
    // An empty optional writes nothing and shows nothing; only a thrown std::exception shows the
    // error box, and start-up continues either way.
    try {
        if (std::optional<UserStore::Key> key = currentUserStore().openKey(kStartupKey, true))
            key->writeString(QStringLiteral("Waiting"), QStringLiteral("0"));
    } catch (const std::exception&) {
        messagePresenter().error(QStringLiteral("Error Opening Registry!"));
    }
}

void TWelcome::closeEvent(QCloseEvent* event)
{
    TMCIForm::closeEvent(event);
    // Quits the event loop after the base handling, so closing the main window ends the run even
    // while other chrome windows are open.
    QCoreApplication::quit();
}

// ---- The edition ------------------------------------------------------------------------------

struct StandardEdition::DataModule
{
    // Set by the edition only after createWindows returns, so a StartupFailed thrown there leaves
    // it false and the destructor skips DataModuleDestroy.
    bool started = false;
    explicit DataModule(UserStore* store) : controls(store)
    {
        // The controls become the global ones before anything else runs, so DataModuleCreate and
        // the windows made later reach them through SoftwareControls(); a null store falls back to
        // the current user's store for the page setup.
        installSoftwareControls(&controls);
        // The browser's page setup exists before the data module saves the user's copy of it.
        PageDecoration::ensureInStore(store ? *store : currentUserStore());
        controls.DataModuleCreate();
    }
    ~DataModule()
    {
        // A start that failed has nothing of the user's to put back.
        if (started)
            controls.DataModuleDestroy();
        // Cleared after DataModuleDestroy and before the `controls` member it points at is
        // destroyed.
        installSoftwareControls(nullptr);
    }
    TSoftwareControls controls;
};

namespace {

// Thrown when a window's creation failed and said so itself.
struct StartupFailed
{
};

// A window of the chrome with its content frame over the middle.
std::unique_ptr<TMCIForm> chromeWindow(const QString& caption, QWidget* content,
                                       const QPoint& place)
{
    auto window = std::make_unique<TMCIForm>(caption);
    // With null content, as for SettingsForm, the window holds only the chrome and `place` is
    // ignored.
    if (content)
        window->setContent(content, place);
    return window;
}

void applyDisplayFont(QWidget* frame)
{
    // The frame's own font is passed through the user's font settings and set back; it runs again
    // after each font choice so the frame follows the new setting.
    QFont font = frame->font();
    SoftwareControls().ApplyFontSettings(font);
    frame->setFont(font);
}

} // namespace

StandardEdition::StandardEdition(UserStore* store)
{
    // 1 and 2: the main window and the wait window, which the search panel shows while it is
    // created; 3: the data module.
    Welcome = std::make_unique<TWelcome>();
    // Order matters: the main window is built and shown first, the data module exists before
    // createWindows because the search panel reads the database while it is made. installHooks
    // comes after createWindows, so a throw there leaves no hook to remove; a throwing constructor
    // runs only the members' destructors, not ~StandardEdition.
    Welcome->FormCreate();
    showChromeAtOnce();
    Wait = std::make_unique<TWait>();
    Data = std::make_unique<DataModule>(store);
    createWindows();
    Data->started = true;
    installHooks();
    // Restarted here because showChromeAtOnce stopped it; the version label is read only once the
    // data module exists.
    Welcome->TFrame41->Timer1.start();
}

StandardEdition::~StandardEdition()
{
    uninstallHooks();
}

void StandardEdition::createWindows()
{
    MCIForm = std::make_unique<TMCIForm>(QStringLiteral("Dorvina 4"));

    TSearchFrameControl1 = new TSearchFrameControl;
    TSearchFrameControl1->resize(733, 569);
    // The frame is not yet owned by any window, so it is deleted here before the throw.
    if (!TSearchFrameControl1->readAtCreation()) {
        delete TSearchFrameControl1;
        // Its error has been shown; the program ends without touching the database again.
        throw StartupFailed();
    }
    SearchRule = chromeWindow(QStringLiteral("Dorvina -  جستجو قانون"), TSearchFrameControl1,
                              QPoint(25, 130));

    TSearchResults1 = new TSearchResults;
    TSearchResults1->resize(733, 569);
    // The results list prints through the main window's hidden browser rather than a browser of
    // its own.
    TSearchResults1->setPrintBrowser(Welcome->EmbeddedWB2);
    RuleSearchResults = chromeWindow(QStringLiteral("Dorvina - نتايج جستجو"), TSearchResults1,
                                     QPoint(25, 130));
    applyDisplayFont(TSearchResults1);
    // Enter and the arrow keys work on the list as soon as its window comes up.
    RuleSearchResults->FormActivate = [this] {
        TSearchResults1->TntDBGrid1->setFocus(Qt::ActiveWindowFocusReason);
    };
    // The settings picture asks for a font, then reapplies the display font to the results frame.
    RuleSearchResults->TFrame41->enableSettings([this] {
        m_fontChoice.ChooseDisplayFont();
        applyDisplayFont(TSearchResults1);
    });

    TBrowserControl1 = new TBrowserControl;
    TBrowserControl1->resize(733, 569);
    BrowserWindow = chromeWindow(QStringLiteral("Dorvina"), TBrowserControl1, QPoint(25, 130));

    TTShowRuleFrame1 = new TTShowRuleFrame;
    TTShowRuleFrame1->resize(733, 569);
    ShowRuleForm = chromeWindow(QStringLiteral("Dorvina - نمايش قانون"), TTShowRuleFrame1,
                                QPoint(25, 130));
    TFadeInControl::setAlphaValue(ShowRuleForm.get(), 0);
    applyDisplayFont(TTShowRuleFrame1);
    ShowRuleForm->TFrame41->enableSettings([this] {
        m_fontChoice.ChooseDisplayFont();
        // toLongLong gives 0 for empty or non-numeric text, so with no rule shown nothing is
        // reloaded; an Id of "1234" reloads rule 1234 so its text picks up the new font.
        const qint64 shown = TTShowRuleFrame1->Id->text().toLongLong();
        if (shown > 0)
            TTShowRuleFrame1->LoadRule(shown);
        applyDisplayFont(TTShowRuleFrame1);
    });

    TListBasket1 = new TListBasket;
    TListBasket1->resize(733, 569);
    ShowSabadMainForm = chromeWindow(QStringLiteral("Dorvina -  سبد قوانين"), TListBasket1,
                                     QPoint(25, 130));

    SettingsForm = chromeWindow(QStringLiteral("Dorvina"), nullptr, {});

    TReports1 = new TReports;
    TReports1->resize(734, 568);
    Gozaresh = chromeWindow(QStringLiteral("Gozaresh"), TReports1, QPoint(24, 130));
    // Called after the frame is placed in its window.
    TReports1->InitReports();

    SearchHistoryForm = std::make_unique<TSearchHistoryForm>();
    SabadWindow = std::make_unique<TSabadWindow>();
    Form4 = std::make_unique<TForm4>();

    TTerminologyControl1 = new TTerminologyControl;
    TTerminologyControl1->resize(734, 570);
    TTerminologyControl1->setListSize(385, 705);
    MainTerminology = chromeWindow(QStringLiteral("ترمينولوژي قوانين"), TTerminologyControl1,
                                   QPoint(24, 130));
    // The quit dialog takes the main window as its parent.
    Quit = std::make_unique<TQuit>(Welcome.get());
}

void StandardEdition::installHooks()
{
    installRuleOpener(this);
    installSabadWindow(SabadWindow.get());
    installForm4(Form4.get());
    SearchPanelHooks& hooks = searchPanelHooks();
    hooks.resultsWindow = this;
    hooks.historyForm = SearchHistoryForm.get();
    // The terms are loaded again on every request, before the window comes up.
    hooks.showTerminologyWindow = [this] {
        TTerminologyControl1->LoadAllTerms();
        showWindow(MainTerminology.get());
    };
    setGlossaryHelpOpener([this] { ShowHtmlPage(QStringLiteral("Terminology.htm")); });

    ChromeActions& a = chromeActions();
    // exec() runs the quit dialog modally.
    a.exitApp = [this] { Quit->exec(); };
    a.lawSite = [this] { ShowUrl(SoftwareControls().LawSiteAddress()); };
    a.help = [this] { ShowHtmlPage(QStringLiteral("Help.htm")); };
    a.aboutMaker = [this] { ShowHtmlPage(QStringLiteral("abouttarvand.htm")); };
    a.vision = [this] { ShowHtmlPage(QStringLiteral("Cheshmandaz.htm")); };
    a.policies = [this] { ShowHtmlPage(QStringLiteral("siasat.htm")); };
    a.search = [this] { showWindow(SearchRule.get()); };
    a.reports = [this] { showWindow(Gozaresh.get()); };
    a.basket = [this] {
        // The basket list is reopened on each request, before its window is shown.
        TListBasket1->reopen();
        showWindow(ShowSabadMainForm.get());
    };
    a.constitution = [this] {
        showFixedList(fixedlists::kConstitution, fixedlists::kConstitutionOrder);
    };
    a.internalRegulations = [this] {
        showFixedList(fixedlists::kInternalRegulations, fixedlists::kDateOrder);
    };
    a.otherConstitutions = [this] {
        showFixedList(fixedlists::kOtherConstitutions, fixedlists::kDateOrder);
    };
}

void StandardEdition::uninstallHooks()
{
    // Cleared in exactly the reverse order of installHooks.
    chromeActions() = ChromeActions{};
    setGlossaryHelpOpener({});
    searchPanelHooks() = SearchPanelHooks{};
    installForm4(nullptr);
    installSabadWindow(nullptr);
    installRuleOpener(nullptr);
}

void StandardEdition::show()
{
    Welcome->show();
}

void StandardEdition::showChromeAtOnce()
{
    // The user sees the program at once; its page, already asked for, loads while the other
    // windows are made. The version label's reading waits for the data module (it starts
    // again once that exists).
    Welcome->TFrame41->Timer1.stop();
    showAndPaintNow(Welcome.get());
    endStartupWait();
}

void StandardEdition::showWindow(QWidget* window)
{
    // showNormal also restores a minimised or maximised window; raise and activateWindow bring it
    // in front, and the activation runs its FormActivate.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void StandardEdition::showFixedList(const QString& statement, const QString& orderColumn)
{
    TSearchResults1->ShowGroupList(statement, orderColumn);
    showWindow(RuleSearchResults.get());
}

void StandardEdition::ShowHtmlPage(const QString& page)
{
    ShowUrl(TBrowserControl::pageFile(page));
}

void StandardEdition::ShowUrl(const QString& address)
{
    // The in-page search of the browser frame is aimed at its page browser before each navigation.
    TBrowserControl1->TSearchInsideRuleForDownsideOfPage1->TargetBrowser =
        TBrowserControl1->WebBrowser1;
    TBrowserControl1->WebBrowser1->Navigate(address);
    // The browser window is placed where the main window is.
    BrowserWindow->move(Welcome->pos());
    showWindow(BrowserWindow.get());
}

void StandardEdition::ShowRuleWindow(qint64 ruleId)
{
    // Ids of zero or below load and show nothing.
    if (ruleId <= 0)
        return;
    TTShowRuleFrame1->LoadRule(ruleId);
    ShowRuleForm->move(Welcome->pos());
    showWindow(ShowRuleForm.get());
}

std::unique_ptr<StandardEdition> startStandardEdition(UserStore* store)
{
    std::unique_ptr<StandardEdition> edition;
    // A window that fails while it is created ends the program (its error shown first).
    try {
        // Two failure paths both give null: guarded reporting false, and StartupFailed from a
        // window that already showed its error. Only a fully built edition is shown.
        if (!guarded([&] { edition = std::make_unique<StandardEdition>(store); }))
            return nullptr;
    } catch (const StartupFailed&) {
        return nullptr;
    }
    edition->show();
    return edition;
}

} // namespace dorvina
