// DorvinaExtended: the multiple-document edition.

#include "EmbeddedBrowser.h"
#include "ExtendedRuleOpener.h"
#include "Fonts.h"
#include "MainForm.h"
#include "MessageBoxes.h"
#include "PagePrinter.h"
#include "ProgramLook.h"
#include "TerminationSignals.h"
#include "UserDataFolder.h"
#include "QuitForm.h"
#include "SabadForm.h"
#include "SearchFrame.h"
#include "SearchHistory.h"
#include "ShowAtOnce.h"
#include "SoftwareControls.h"
#include "Terminology.h"
#include "UserStore.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QTimer>

using namespace dorvina;

int main(int argc, char** argv)
{
    usePageFontAliases();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvina"));
    installPersianFonts();
    installProgramLook(app);
    WidgetMessages messages;
    installMessagePresenter(&messages);
    quitOnTerminationSignals();
    if (!enterUserDataFolderIfAsked(QCoreApplication::arguments())) {
        installMessagePresenter(nullptr);
        return 1;
    }

    // The long-lived windows and the data module, in the order of start-up.
    TMainForm mainForm;
    // Rule and page windows come into this window later: it draws the browser's way from the
    // start, so that the first of them does not make the screen go black.
    prepareWindowForBrowsers(&mainForm);
    TSoftwareControls softwareControls;
    installSoftwareControls(&softwareControls);
    // The browser's page setup exists before the data module saves the user's copy of it.
    PageDecoration::ensureInStore(currentUserStore());
    softwareControls.DataModuleCreate();
    TSearchHistoryForm searchHistoryForm;
    TWait wait;
    TSabadWindow sabadWindow;
    installSabadWindow(&sabadWindow);
    TForm4 form4;
    installForm4(&form4);
    TQuit quit(&mainForm);
    TAboutBox aboutBox(&mainForm);
    mainForm.setQuitWindow(&quit);
    mainForm.setAboutBox(&aboutBox);

    // What the lower screens ask of this edition.
    ExtendedRuleOpener ruleOpener(mainForm.workArea());
    installRuleOpener(&ruleOpener);
    searchPanelHooks().historyForm = &searchHistoryForm;
    searchPanelHooks().createTerminologyFrame = [](QWidget* window) -> QWidget* {
        auto* frame = new TTerminologyControl(window);
        frame->LoadAllTerms();
        return frame;
    };

    showAndPaintNow(&mainForm);
    endStartupWait();
    // The browser's machinery starts once the window is on the screen, before a page is asked
    // for.
    QTimer::singleShot(0, &mainForm, [] { startBrowserMachinery(); });
    const int status = app.exec();
    // The children go while the data module and the shared windows still exist.
    mainForm.workArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    searchPanelHooks() = SearchPanelHooks{};
    installRuleOpener(nullptr);
    installForm4(nullptr);
    installSabadWindow(nullptr);
    softwareControls.DataModuleDestroy();
    installMessagePresenter(nullptr);
    return status;
}
