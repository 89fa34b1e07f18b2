/*
 * Checks the font setup used for pages. With the program's configuration file, fc-match must
 * resolve each family that pages name to one of two accepted fonts. usePageFontAliases must set
 * FONTCONFIG_FILE only when the given folder holds fonts.conf and the variable was not already
 * set.
 */
#include "Fonts.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

class TestFonts : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts and ends with FONTCONFIG_FILE unset, because usePageFontAliases reads and
    // writes it and one test's value would change the next.
    void init() { qunsetenv("FONTCONFIG_FILE"); }
    void cleanup() { qunsetenv("FONTCONFIG_FILE"); }

    // The families that pages name resolve to an installed Persian font, not to a Latin face
    // that the browser would patch glyph by glyph.
    void pageFamiliesResolveToPersianFonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Tahoma") << "Tahoma";
        QTest::newRow("B Nazanin") << "B Nazanin";
    }
    void pageFamiliesResolveToPersianFonts()
    {
        QFETCH(QString, family);
        // The configuration's path comes from a macro.
        const QString conf = QStringLiteral(DORVINA_FONTS_CONF);
        QVERIFY(QFileInfo::exists(conf));
        QProcess match;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        match.setProcessEnvironment(env);
        // The format option makes fc-match print only the first family name of its best match.
        match.start(QStringLiteral("fc-match"), {QStringLiteral("--format=%{family[0]}"), family});
        // Waits up to 30 seconds; a missing or hanging fc-match fails here.
        QVERIFY(match.waitForFinished(30000));
        const QString resolved = QString::fromUtf8(match.readAllStandardOutput());
        // Either of the two accepted fonts passes, and the resolved name is printed on failure.
        QVERIFY2(resolved == QLatin1String("Nazli")
                     || resolved == QLatin1String("Noto Naskh Arabic"),
                 qPrintable(resolved));
    }

    void aliasesAreUsedUnlessTheUserChoseAConfiguration()
    {
        QTemporaryDir dir;
        // An empty temporary folder has no fonts.conf, so the call returns false and the variable
        // stays empty.
        QVERIFY(!usePageFontAliases(dir.path())); // no fonts.conf there
        QVERIFY(qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"));

        QFile file(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty file is enough here; the variable then holds the file's encoded path.
        QVERIFY(usePageFontAliases(dir.path()));
        QCOMPARE(qgetenv("FONTCONFIG_FILE"), QFile::encodeName(file.fileName()));

        qputenv("FONTCONFIG_FILE", "/home/someone/fonts.conf");
        // A value already set wins: the call returns false and leaves it unchanged even though
        // fonts.conf exists.
        QVERIFY(!usePageFontAliases(dir.path()));
        QCOMPARE(qgetenv("FONTCONFIG_FILE"), QByteArray("/home/someone/fonts.conf"));
    }
};

QTEST_GUILESS_MAIN(TestFonts)
#include "tst_fonts.moc"
