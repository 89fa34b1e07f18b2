// Every place that shows the version shows the package's: the command line, the demonstration
// database's Config row, the chrome's label, the Extended window's title, and the package's
// hand-written changelog and release list.

#include "Chrome.h"
#include "CliRun.h"
#include "MainForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

namespace {

// The first capture of `pattern` in a file of the tree or the build.
QString firstMatch(const QString& path, const QString& pattern)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(cannot read %1)").arg(path);
    return QRegularExpression(pattern).match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

class TestVersion : public QObject
{
    Q_OBJECT

    // What the Debian package's control file says: CPack's version.
    QString packageVersion;

private slots:
    void initTestCase()
    {
        packageVersion = firstMatch(QStringLiteral(DORVINA_CPACK_CONFIG),
                                    QStringLiteral("set\\(CPACK_PACKAGE_VERSION \"([^\"]*)\"\\)"));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)+$")).match(packageVersion)
                     .hasMatch(),
                 qPrintable(packageVersion));
    }

    void the_package_files_name_it()
    {
        const QString packaging = QStringLiteral(DORVINA_PACKAGING);
        QCOMPARE(firstMatch(packaging + QStringLiteral("/changelog"),
                            QStringLiteral("^dorvina \\(([^)]*)\\)")),
                 packageVersion);
        QCOMPARE(firstMatch(packaging + QStringLiteral("/dorvina.metainfo.xml"),
                            QStringLiteral("<release version=\"([^\"]*)\"")),
                 packageVersion);
    }

    void the_command_line_and_the_demonstration_database_show_it()
    {
        const test::CliResult version = test::dorvinaCli({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("dorvina %1\n").arg(packageVersion));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString db = dir.filePath(QStringLiteral("Db.mdb"));
        QCOMPARE(test::dorvinaCli({"makedb", "--rules", "1", "--out", db}).status, 0);
        const test::CliResult config =
            test::dorvinaCli({"sql", "--db", db, "select AppVersion from Config"});
        QCOMPARE(config.out, QStringLiteral("AppVersion\n%1\n").arg(packageVersion));
    }

    // Before they read the database's version, the windows show the program's own.
    void the_windows_show_it()
    {
        TFrame4 chrome;
        chrome.Timer1.stop();
        QCOMPARE(chrome.TntLabel4->text(), QStringLiteral("نسخه ") + packageVersion);
        TMainForm main;
        main.Timer1.stop();
        QCOMPARE(main.windowTitle(), QStringLiteral("Dorvina - نسخه ") + packageVersion);
    }
};

QTEST_MAIN(TestVersion)
#include "tst_version.moc"
