// DorvinaExtended: the multiple-document edition.

#include "ExtendedEdition.h"
#include "Fonts.h"
#include "MessageBoxes.h"
#include "ProgramLook.h"
#include "TerminationSignals.h"
#include "UserDataFolder.h"

#include <QApplication>

using namespace dorvina;

int main(int argc, char** argv)
{
    usePageFontAliases();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvina"));
    installPersianFonts();
    installProgramLook(app);
    WidgetMessages messages;
    // The presenter holds the address of the local messages object, so every return path below
    // uninstalls it before messages goes out of scope.
    installMessagePresenter(&messages);
    quitOnTerminationSignals();
    if (!enterUserDataFolderIfAsked(QCoreApplication::arguments())) {
        installMessagePresenter(nullptr);
        return 1;
    }

    int status = 1;
    // The event loop runs only while a started edition is held; if startExtendedEdition returns
    // nothing, the status stays 1.
    if (std::unique_ptr<ExtendedEdition> edition = startExtendedEdition())
        status = app.exec();
    installMessagePresenter(nullptr);
    return status;
}
