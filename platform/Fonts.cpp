/*
 * Makes Persian text show in an installed Arabic-script font. installPersianFonts maps the
 * families the screens name onto the installed Persian families and sets a right-to-left
 * application font. persianFamilyFor picks one family for a given name. usePageFontAliases points
 * the font configuration at a fonts.conf before the application exists.
 */
#include "Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

namespace dorvina {
namespace {

// Persian families the package depends on, best first; fonts.conf names the same first two.
QStringList installedPersianFamilies()
{
    // The order is the preference: substitutions and persianFamilyFor try these best first.
    const QStringList persian = {QStringLiteral("Nazli"), QStringLiteral("Homa"),
                                 QStringLiteral("Noto Naskh Arabic"),
                                 QStringLiteral("Noto Sans Arabic"), QStringLiteral("DejaVu Sans")};
    QStringList available;
    const QStringList families = QFontDatabase::families();
    // Keeps this list's order and spelling rather than the database's; missing families are
    // dropped, so the result may be empty.
    for (const QString& f : persian)
        if (families.contains(f, Qt::CaseInsensitive))
            available << f;
    return available;
}

bool writesArabic(const QString& family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Arabic);
}

} // namespace

void installPersianFonts()
{
    const QStringList available = installedPersianFamilies();
    // Each named family gets the whole available list as substitutes, in preference order.
    for (const char* named : {"Tahoma", "Mitra", "B Mitra", "B Nazanin", "Arial"})
        QFont::insertSubstitutions(QString::fromLatin1(named), available);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    QApplication::setFont(font);
}

QString persianFamilyFor(const QString& named)
{
    if (QFontDatabase::families().contains(named, Qt::CaseInsensitive) && writesArabic(named))
        return named;
    for (const QString& family : installedPersianFamilies())
        if (writesArabic(family))
            return family;
    // As a last resort, the first family the database reports for Arabic; the loop returns on its
    // first pass.
    for (const QString& family : QFontDatabase::families(QFontDatabase::Arabic))
        return family;
    return {};
}

bool usePageFontAliases(const QString& folder)
{
    // A variable that is already set is the user's own configuration and is left alone.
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
    // This sets the variable for the whole process.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file));
    return true;
}

} // namespace dorvina
