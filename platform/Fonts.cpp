#include "Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

namespace dorvina {

void installPersianFonts()
{
    // Persian families installed by the set-up script, best first.
    const QStringList persian = {QStringLiteral("Nazli"), QStringLiteral("Homa"),
                                 QStringLiteral("Noto Naskh Arabic"),
                                 QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")};
    QStringList available;
    const QStringList families = QFontDatabase::families();
    for (const QString& f : persian)
        if (families.contains(f, Qt::CaseInsensitive))
            available << f;
    for (const char* named : {"Tahoma", "Mitra", "B Mitra", "B Nazanin", "Arial"})
        QFont::insertSubstitutions(QString::fromLatin1(named), available);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    QApplication::setFont(font);
}

bool usePageFontAliases(const QString& folder)
{
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        return false;
    // No application exists yet to tell its folder.
    const QString dir =
        folder.isEmpty()
            ? QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path()
            : folder;
    const QString file = QDir(dir).filePath(QStringLiteral("fonts.conf"));
    if (!QFileInfo::exists(file))
        return false;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file));
    return true;
}

} // namespace dorvina
