#include "Commands.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dorvina"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return dorvina::cli::run(args, stdin, stdout, stderr);
}
