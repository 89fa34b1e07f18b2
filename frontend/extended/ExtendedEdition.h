#pragma once

#include <memory>

namespace dorvina {

class ExtendedRuleOpener;
class TAboutBox;
class TForm4;
class TMainForm;
class TQuit;
class TSabadWindow;
class TSearchHistoryForm;
class TSoftwareControls;
class TWait;

// The long-lived windows and the data module of the multiple-document edition, created in the
// order of start-up and kept until the end. Its end closes the children while the data module
// and the shared windows still exist, then takes back what it installed.
class ExtendedEdition
{
public:
    ExtendedEdition();
    ~ExtendedEdition();
    ExtendedEdition(const ExtendedEdition&) = delete;
    ExtendedEdition& operator=(const ExtendedEdition&) = delete;

    // Shows the main window at once and starts the browser's machinery once it is on the
    // screen, before a page is asked for.
    void show();

    // In the order of creation.
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TSoftwareControls> SoftwareControls;
    std::unique_ptr<TSearchHistoryForm> SearchHistoryForm;
    std::unique_ptr<TWait> Wait;
    std::unique_ptr<TSabadWindow> SabadWindow;
    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TQuit> Quit;
    std::unique_ptr<TAboutBox> AboutBox;
    std::unique_ptr<ExtendedRuleOpener> RuleOpener;
};

// The whole start-up of the edition: the windows in their order, the main window shown.
std::unique_ptr<ExtendedEdition> startExtendedEdition();

} // namespace dorvina
