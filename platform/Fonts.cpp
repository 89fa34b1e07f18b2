#include "Fonts.h"

#include <QApplication>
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

} // namespace dorvina
