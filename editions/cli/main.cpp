/*
 * Starts the command-line tool. A QApplication is built only when reportNeedsRendering says the
 * arguments draw a chart; it then uses the offscreen platform unless QT_QPA_PLATFORM is already
 * set, and the Persian fonts are installed. Every other command runs under a QCoreApplication. The
 * arguments then go to run with the process's standard streams, and run's result becomes the exit
 * status.
 */
#include "Commands.h"
#include "Fonts.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Only a drawn chart needs the graphical application, and never a display.
    std::unique_ptr<QCoreApplication> app;
    if (dorvina::cli::reportNeedsRendering(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        dorvina::installPersianFonts();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Dorvina"));
    // The list is taken again from the application once it exists, and its first entry, the
    // program, is dropped so that run sees only what follows the program name.
    args = QCoreApplication::arguments();
    args.removeFirst();
    return dorvina::cli::run(args, stdin, stdout, stderr);
}
