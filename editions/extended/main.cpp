// DorvinaExtended: the multiple-document edition.

#include "Fonts.h"
#include "MainForm.h"
#include "MessageBoxes.h"
#include "QuitForm.h"
#include "SearchFrame.h"
#include "SearchHistory.h"
#include "SoftwareControls.h"
#include "WaitWindow.h"

#include <QApplication>

using namespace dorvina;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvina"));
    installPersianFonts();
    WidgetMessages messages;
    installMessagePresenter(&messages);

    // The long-lived windows and the data module, in the order of start-up.
    TMainForm mainForm;
    TSoftwareControls softwareControls;
    installSoftwareControls(&softwareControls);
    softwareControls.DataModuleCreate();
    TSearchHistoryForm searchHistoryForm;
    searchPanelHooks().historyForm = &searchHistoryForm;
    TWait wait;
    TQuit quit(&mainForm);
    TAboutBox aboutBox(&mainForm);
    mainForm.setQuitWindow(&quit);
    mainForm.setAboutBox(&aboutBox);

    mainForm.show();
    const int status = app.exec();

    searchPanelHooks().historyForm = nullptr;
    softwareControls.DataModuleDestroy();
    installMessagePresenter(nullptr);
    return status;
}
