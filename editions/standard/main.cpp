// DorvinaStandard: the single-window edition.

#include "Fonts.h"
#include "MessageBoxes.h"
#include "ProgramLook.h"
#include "TerminationSignals.h"
#include "UserDataFolder.h"
#include "StandardEdition.h"

#include <QApplication>

using namespace dorvina;

int main(int argc, char** argv)
{
    usePageFontAliases();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvina"));
    // The program ends through its quit window or by closing its main window, not when the
    // last of its windows is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    installPersianFonts();
    installProgramLook(app);
    WidgetMessages messages;
    installMessagePresenter(&messages);
    quitOnTerminationSignals();
    if (!enterUserDataFolderIfAsked(QCoreApplication::arguments())) {
        installMessagePresenter(nullptr);
        return 1;
    }

    int status = 1;
    if (std::unique_ptr<StandardEdition> edition = startStandardEdition())
        status = app.exec();
    installMessagePresenter(nullptr);
    return status;
}
