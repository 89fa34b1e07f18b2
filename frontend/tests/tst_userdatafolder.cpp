// The user's data folder: made private, given a database once, never half-written, and
// shared safely by two programs starting at once.

#include "DbError.h"
#include "UiHooks.h"
#include "UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dorvina;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records whether the wait window is up.
struct RecordedWait final : WaitPresenter
{
    bool shown = false;
    void showWait(QObject*, const QString&) override { shown = true; }
    void hideWait(QObject*) override { shown = false; }
};

} // namespace

class TestUserDataFolder : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString home;
    int builds = 0;
    DatabaseBuilder builder = [this](const QString& name) {
        ++builds;
        writeFile(name, "built");
    };

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        home = dir.filePath(QStringLiteral("home-%1").arg(QTest::currentTestFunction()));
        builds = 0;
    }

    void first_start_makes_a_private_folder_and_its_database()
    {
        const QString folder = home + QStringLiteral("/.local/share/dorvina");
        QCOMPARE(enterDataFolder(folder, builder), QString());
        QCOMPARE(QDir::currentPath(), QDir(folder).canonicalPath());
        QCOMPARE(builds, 1);
        QCOMPARE(readFile(folder + QStringLiteral("/Db.mdb")), QByteArray("built"));
        // Owner, group and others (not Qt's "user" flags, which repeat one of them).
        const auto modeBits = QFile::permissions(folder).toInt() & 0x7077;
        QCOMPARE(modeBits, 0x7000); // rwx------
        QVERIFY(!QFile::exists(folder + QStringLiteral("/Db.mdb.lock")));

        // The next start finds it.
        QDir::setCurrent(dir.path());
        QCOMPARE(enterDataFolder(folder, builder), QString());
        QCOMPARE(builds, 1);
    }

    void a_folder_that_cannot_be_made_is_reported()
    {
        writeFile(home, "a file where the home folder should be");
        const QString message = enterDataFolder(home + QStringLiteral("/dorvina"), builder);
        QVERIFY2(message.contains(home), qPrintable(message));
        QCOMPARE(builds, 0);
        QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    }

    void a_failed_build_leaves_no_database()
    {
        const QString message = enterDataFolder(home, [](const QString&) {
            throw DbError(QStringLiteral("No space left on device"));
        });
        QVERIFY2(message.contains(QStringLiteral("No space left on device")), qPrintable(message));
        QVERIFY(!QFile::exists(home + QStringLiteral("/Db.mdb")));
    }

    // After a build the program opens: the wait window stays up for it. A failed build takes
    // it down before its message; a database already there needs none.
    void the_wait_window_stays_up_after_a_build_until_the_program_opens()
    {
        RecordedWait wait;
        installWaitPresenter(&wait);
        QCOMPARE(enterDataFolder(home, builder), QString());
        QVERIFY(wait.shown);
        wait.shown = false;
        QCOMPARE(enterDataFolder(home, builder), QString());
        QVERIFY(!wait.shown);
        const QString failed = enterDataFolder(home + QStringLiteral("-full"), [](const QString&) {
            throw DbError(QStringLiteral("No space left on device"));
        });
        QVERIFY(!failed.isEmpty());
        QVERIFY(!wait.shown);
        installWaitPresenter(nullptr);
    }

    // Another program is building: this one waits for it and opens what it wrote.
    void a_second_program_waits_for_the_first_build()
    {
        QVERIFY(QDir().mkpath(home));
        auto other = std::make_unique<QLockFile>(home + QStringLiteral("/Db.mdb.lock"));
        QVERIFY(other->lock());
        QTimer::singleShot(300, [&] {
            writeFile(home + QStringLiteral("/Db.mdb"), "the other's");
            other.reset();
        });
        QCOMPARE(enterDataFolder(home, builder), QString());
        QCOMPARE(builds, 0);
        QCOMPARE(readFile(QStringLiteral("Db.mdb")), QByteArray("the other's"));
    }
};

QTEST_MAIN(TestUserDataFolder)
#include "tst_userdatafolder.moc"
