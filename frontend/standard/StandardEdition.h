#pragma once

#include "Chrome.h"
#include "FontSettings.h"
#include "RuleOpener.h"
#include "SearchFrame.h"

#include <memory>

namespace dorvina {

class TBrowserControl;
class TEmbeddedWB;
class TForm4;
class TListBasket;
class TQuit;
class TReports;
class TSabadWindow;
class TSearchHistoryForm;
class TSearchResults;
class TSoftwareControls;
class TTShowRuleFrame;
class TTerminologyControl;
class TWait;
class UserStore;

// The main window: the welcome page, no back picture, and the hidden print browser the results
// list prints through. It fades in when first shown.
class TWelcome : public TMCIForm
{
    Q_OBJECT
public:
    TWelcome();
    TEmbeddedWB* EmbeddedWB1;
    TEmbeddedWB* EmbeddedWB2;
    void FormCreate();

    static const QString kStartupKey;
    // "Waiting" = "0" under the start-up key of the current user's store; a failure shows
    // "Error Opening Registry!" and start-up goes on.
    static void WriteStartupFlag();

protected:
    // Closing the main window ends the run.
    void closeEvent(QCloseEvent* event) override;
};

// The windows and shared pieces of the single-window edition, created in the order of
// start-up (members are constructed in declaration order) and kept until the end. The main
// window is shown as soon as it exists, its page loading while the others are made. A window
// that reads the database while it is created (the search window) throws when it cannot: the
// caller reports it and ends the program.
class StandardEdition : public RuleOpener, public ResultsWindow
{
public:
    // `store`: the per-user store for the data module (the current user's when null).
    explicit StandardEdition(UserStore* store = nullptr);
    ~StandardEdition() override;

    // Shows the main window.
    void show();

    // The routines of the main window that the other screens use.
    void ShowHtmlPage(const QString& page);
    void ShowUrl(const QString& address);
    void ShowRuleWindow(qint64 ruleId);

    // RuleOpener and ResultsWindow
    void openRule(QWidget*, qint64 ruleId) override { ShowRuleWindow(ruleId); }
    TSearchResults& resultsList() override { return *TSearchResults1; }
    void showResultsWindow() override { showWindow(RuleSearchResults.get()); }

    void showWindow(QWidget* window);
    // The fixed lists: the list rebuilt, then its window shown.
    void showFixedList(const QString& statement, const QString& orderColumn);
    // Tests answer the font dialog.
    void setFontChooser(FontChooser& chooser) { m_fontChoice.setChooser(chooser); }

    // Every window, in the order of creation.
    std::unique_ptr<TWelcome> Welcome;
    std::unique_ptr<TWait> Wait;
    struct DataModule;
    std::unique_ptr<DataModule> Data;
    std::unique_ptr<TMCIForm> MCIForm;
    std::unique_ptr<TMCIForm> SearchRule;
    std::unique_ptr<TMCIForm> RuleSearchResults;
    std::unique_ptr<TMCIForm> BrowserWindow;
    std::unique_ptr<TMCIForm> ShowRuleForm;
    std::unique_ptr<TMCIForm> ShowSabadMainForm;
    std::unique_ptr<TMCIForm> SettingsForm;
    std::unique_ptr<TMCIForm> Gozaresh;
    std::unique_ptr<TSearchHistoryForm> SearchHistoryForm;
    std::unique_ptr<TSabadWindow> SabadWindow;
    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TMCIForm> MainTerminology;
    std::unique_ptr<TQuit> Quit;

    TSearchFrameControl* TSearchFrameControl1 = nullptr;
    TSearchResults* TSearchResults1 = nullptr;
    TBrowserControl* TBrowserControl1 = nullptr;
    TTShowRuleFrame* TTShowRuleFrame1 = nullptr;
    TListBasket* TListBasket1 = nullptr;
    TReports* TReports1 = nullptr;
    TTerminologyControl* TTerminologyControl1 = nullptr;

private:
    // Shows the main window's chrome and lets it paint before the other windows are made.
    void showChromeAtOnce();
    void createWindows();
    void installHooks();
    void uninstallHooks();

    DialogFontChooser m_fontDialog;
    TDisplayFontChoice m_fontChoice{m_fontDialog};
};

// The whole start-up of the edition: the windows in their order, the main window shown. A
// failure while a window is created is shown in the error box and gives null (the program
// then ends with a failure status).
std::unique_ptr<StandardEdition> startStandardEdition(UserStore* store = nullptr);

} // namespace dorvina
