#include "ProgramLook.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace dorvina {

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/dorvina/dorvina.svg"));
}

QIcon commandIcon(const QString& themeName, const QString& ownName)
{
    const QIcon own(QStringLiteral(":/dorvina/%1.svg").arg(ownName));
    return themeName.isEmpty() ? own : QIcon::fromTheme(themeName, own);
}

void installProgramLook(QApplication& app)
{
    QApplication::setWindowIcon(programIcon());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase carries the buttons and dialogs of the widgets; the translator lives as long as
    // the application.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_fa"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace dorvina
