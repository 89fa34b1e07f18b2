#include "ExtendedEdition.h"

#include "EmbeddedBrowser.h"
#include "ExtendedRuleOpener.h"
#include "MainForm.h"
#include "PagePrinter.h"
#include "QuitForm.h"
#include "SabadForm.h"
#include "SearchFrame.h"
#include "SearchHistory.h"
#include "ShowAtOnce.h"
#include "SoftwareControls.h"
#include "Terminology.h"
#include "UserDataFolder.h"
#include "UserStore.h"
#include "WaitWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QTimer>

namespace dorvina {

ExtendedEdition::ExtendedEdition()
{
    MainForm = std::make_unique<TMainForm>();
    // Rule and page windows come into this window later: it draws the browser's way from the
    // start, so that the first of them does not make the screen go black.
    prepareWindowForBrowsers(MainForm.get());
    SoftwareControls = std::make_unique<TSoftwareControls>();
    installSoftwareControls(SoftwareControls.get());
    // The browser's page setup exists before the data module saves the user's copy of it.
    PageDecoration::ensureInStore(currentUserStore());
    SoftwareControls->DataModuleCreate();
    SearchHistoryForm = std::make_unique<TSearchHistoryForm>();
    Wait = std::make_unique<TWait>();
    SabadWindow = std::make_unique<TSabadWindow>();
    installSabadWindow(SabadWindow.get());
    Form4 = std::make_unique<TForm4>();
    installForm4(Form4.get());
    Quit = std::make_unique<TQuit>(MainForm.get());
    AboutBox = std::make_unique<TAboutBox>(MainForm.get());
    MainForm->setQuitWindow(Quit.get());
    MainForm->setAboutBox(AboutBox.get());

    // What the lower screens ask of this edition.
    RuleOpener = std::make_unique<ExtendedRuleOpener>(MainForm->workArea());
    installRuleOpener(RuleOpener.get());
    searchPanelHooks().historyForm = SearchHistoryForm.get();
    searchPanelHooks().createTerminologyFrame = [](QWidget* window) -> QWidget* {
        auto* frame = new TTerminologyControl(window);
        frame->LoadAllTerms();
        return frame;
    };
}

ExtendedEdition::~ExtendedEdition()
{
    // The children go while the data module and the shared windows still exist.
    MainForm->workArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    searchPanelHooks() = SearchPanelHooks{};
    installRuleOpener(nullptr);
    installForm4(nullptr);
    installSabadWindow(nullptr);
    SoftwareControls->DataModuleDestroy();
    // The members then go in the reverse order of their creation.
}

void ExtendedEdition::show()
{
    showAndPaintNow(MainForm.get());
    endStartupWait();
    QTimer::singleShot(0, MainForm.get(), [] { startBrowserMachinery(); });
}

std::unique_ptr<ExtendedEdition> startExtendedEdition()
{
    auto edition = std::make_unique<ExtendedEdition>();
    edition->show();
    return edition;
}

} // namespace dorvina
