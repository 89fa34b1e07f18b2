/*
 * Tests UserStore, a tree of keys with typed text and integer values kept in a single JSON file.
 * Each test works on a store file in a subfolder of one temporary directory, and init deletes that
 * subfolder before every test. Several UserStore instances opened on the same path show that each
 * read goes to the file and each write keeps what others wrote. Further tests cover
 * case-insensitive names, replacement of the file by rename with owner-only permissions, refusal
 * of damaged files, and the process-wide current store.
 */
#include "UserStore.h"

#include <limits>
#include <optional>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace dorvina;

namespace {

// Components are separated by backslashes, as in every path passed to openKey.
const QString keyPath = QStringLiteral("Software\\Tarvand\\Dorvina\\Startup");

// A missing or unreadable file reads as empty bytes instead of failing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On a failed check, QVERIFY and QCOMPARE return only from this helper, after recording the
// failure.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestUserStore : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The file lies in a subfolder, so the first write must also create that folder.
    QString storePath() const { return dir.filePath(QStringLiteral("store/registry.json")); }

private slots:
    // Test mode redirects QStandardPaths, so defaultPath and the fallback current store never
    // touch the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // Runs before every test, so each one starts with no store file.
        QDir(dir.filePath(QStringLiteral("store"))).removeRecursively();
        QVERIFY(dir.isValid());
    }

    // The qint64 extremes cannot pass through a double unchanged, so they show that integers are
    // not stored as JSON floating-point numbers.
    void typedValuesSurviveAndKeepTheirType_data()
    {
        QTest::addColumn<UserStoreValue>("value");
        QTest::newRow("empty text") << UserStoreValue(QString());
        QTest::newRow("persian text") << UserStoreValue(QStringLiteral("سرصفحه «آزمایشی» ۱۲"));
        QTest::newRow("digits as text") << UserStoreValue(QStringLiteral("0"));
        QTest::newRow("zero") << UserStoreValue(qint64(0));
        QTest::newRow("largest") << UserStoreValue(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest") << UserStoreValue(std::numeric_limits<qint64>::min());
    }
    // The writer is destroyed before the reader opens the file, so the value must have reached
    // disk. Reading with the other type throws, while a missing name gives nullopt for any type.
    void typedValuesSurviveAndKeepTheirType()
    {
        QFETCH(UserStoreValue, value);
        {
            UserStore writer(storePath());
            auto key = writer.openKey(keyPath, true);
            QVERIFY(key);
            key->setValue(QStringLiteral("v"), value);
        }
        UserStore reader(storePath());
        auto key = reader.openKey(keyPath);
        QVERIFY(key);
        QCOMPARE(key->value(QStringLiteral("v")), std::optional<UserStoreValue>(value));
        const bool isText = std::holds_alternative<QString>(value);
        if (isText) {
            QCOMPARE(key->readString(QStringLiteral("v")), std::get<QString>(value));
            QVERIFY_THROWS_EXCEPTION(UserStoreError, key->readInteger(QStringLiteral("v")));
        } else {
            QCOMPARE(key->readInteger(QStringLiteral("v")), std::get<qint64>(value));
            QVERIFY_THROWS_EXCEPTION(UserStoreError, key->readString(QStringLiteral("v")));
        }
        // A missing value is absent, not an error, whatever type is asked for.
        QCOMPARE(key->value(QStringLiteral("missing")), std::nullopt);
        QCOMPARE(key->readString(QStringLiteral("missing")), std::nullopt);
        QCOMPARE(key->readInteger(QStringLiteral("missing")), std::nullopt);
    }

    // Opening without create returns null and writes no file. Creating a key also creates its
    // parents, and a path with an empty component (the doubled backslash) throws.
    void openingWithoutCreationCreatesNothing()
    {
        UserStore store(storePath());
        QVERIFY(!store.openKey(keyPath));
        QVERIFY(!QFile::exists(storePath())); // not even an empty file

        QVERIFY(store.openKey(keyPath, true));
        // Parents come into being with the key; a sibling does not.
        QVERIFY(store.openKey(QStringLiteral("Software\\Tarvand")));
        QVERIFY(!store.openKey(QStringLiteral("Software\\Other")));
        QCOMPARE(store.openKey(QStringLiteral("Software"))->subKeyNames(),
                 QStringList{QStringLiteral("Tarvand")});
        QVERIFY_THROWS_EXCEPTION(UserStoreError, store.openKey(QStringLiteral("Software\\\\x")));
    }

    // Lookup ignores case, but path() and valueNames() keep the spelling first created. A write
    // through a differently cased name replaces the value under the existing name.
    void namesIgnoreCaseAndKeepTheirFirstSpelling()
    {
        UserStore store(storePath());
        auto created = store.openKey(
            QStringLiteral("Software\\Microsoft\\Internet Explorer\\PageSetup"), true);
        created->writeString(QStringLiteral("Header"), QStringLiteral("one"));

        auto opened =
            store.openKey(QStringLiteral("SOFTWARE\\microsoft\\INTERNET explorer\\pagesetup"));
        QVERIFY(opened);
        QCOMPARE(opened->path(),
                 QStringLiteral("Software\\Microsoft\\Internet Explorer\\PageSetup"));
        QCOMPARE(opened->readString(QStringLiteral("HEADER")), QStringLiteral("one"));

        opened->writeString(QStringLiteral("header"), QStringLiteral("two"));
        QCOMPARE(created->valueNames(), QStringList{QStringLiteral("Header")});
        QCOMPARE(created->readString(QStringLiteral("Header")), QStringLiteral("two"));
    }

    // Two instances on one file: each read sees the other's latest write, and a write keeps values
    // it did not set. deleteValue returns true only while the value exists. Once a parent key is
    // deleted, handles to its child throw on both read and write.
    void seesWritesOfAnotherInstance()
    {
        UserStore first(storePath());
        UserStore second(storePath());
        auto mine = first.openKey(keyPath, true);
        auto theirs = second.openKey(keyPath);
        QVERIFY(theirs);

        theirs->writeInteger(QStringLiteral("Waiting"), 1);
        QCOMPARE(mine->readInteger(QStringLiteral("Waiting")), 1);
        mine->writeString(QStringLiteral("Other"), QStringLiteral("x")); // keeps their value
        QCOMPARE(theirs->readInteger(QStringLiteral("Waiting")), 1);

        QVERIFY(theirs->deleteValue(QStringLiteral("waiting")));
        QVERIFY(!theirs->deleteValue(QStringLiteral("waiting")));
        QCOMPARE(mine->value(QStringLiteral("Waiting")), std::nullopt);

        QVERIFY(second.deleteKey(QStringLiteral("software\\tarvand")));
        QVERIFY(!first.openKey(keyPath));
        QVERIFY_THROWS_EXCEPTION(UserStoreError, mine->readString(QStringLiteral("Other")));
        QVERIFY_THROWS_EXCEPTION(UserStoreError, mine->writeString(QStringLiteral("Other"), {}));
        QVERIFY(!first.openKey(keyPath)); // the failed write did not bring the key back
    }

    // The hard link still names the old file after the write, which proves the store is replaced
    // by rename rather than rewritten in place.
    void writesReplaceTheFileWholeAndPrivately()
    {
        UserStore store(storePath());
        auto key = store.openKey(keyPath, true); // makes the missing folder
        key->writeString(QStringLiteral("v"), QStringLiteral("old"));
        const QByteArray before = readAll(storePath());

        // A second name for the current file: an in-place rewrite would change what it shows,
        // a replacement by rename does not.
        const QString oldLink = dir.filePath(QStringLiteral("old-link"));
        QFile::remove(oldLink);
        QCOMPARE(::link(QFile::encodeName(storePath()).constData(),
                        QFile::encodeName(oldLink).constData()),
                 0);
        // ReadOther is added to the old file so the checks below show the new file does not
        // inherit it: owner read and write only, a folder closed to group and others, and no
        // leftover temporary files.
        QFile::setPermissions(storePath(), QFile::permissions(storePath()) | QFile::ReadOther);

        key->writeString(QStringLiteral("v"), QStringLiteral("new"));
        QCOMPARE(readAll(oldLink), before);
        QCOMPARE(UserStore(oldLink).openKey(keyPath)->readString(QStringLiteral("v")),
                 QStringLiteral("old"));
        QCOMPARE(key->readString(QStringLiteral("v")), QStringLiteral("new"));

        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        const auto permissions = QFile::permissions(storePath());
        QVERIFY(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!(permissions & (others | QFile::ExeOwner)));
        QVERIFY(!(QFile::permissions(QFileInfo(storePath()).path()) & others));
        // Nothing but the store is left in its folder.
        QCOMPARE(QDir(QFileInfo(storePath()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("registry.json")});
    }

    // Each content must be refused: empty, truncated, not an object, an unknown value type, a
    // fraction stored as int, and two key names that clash once case is ignored.
    void damagedFileIsReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("{\"format\": \"Dorvina user st");
        QTest::newRow("foreign json") << QByteArray("[1, 2, 3]");
        QTest::newRow("unknown type")
            << QByteArray(R"({"format": "Dorvina user store", "version": 1, "root": {"values":)"
                          R"( {"v": {"type": "binary", "value": "AA=="}}}})");
        QTest::newRow("fraction as int")
            << QByteArray(R"({"format": "Dorvina user store", "version": 1, "root": {"values":)"
                          R"( {"v": {"type": "int", "value": 1.5}}}})");
        QTest::newRow("names equal but for case")
            << QByteArray(R"({"format": "Dorvina user store", "version": 1, "root": {"keys":)"
                          R"( {"Software": {}, "SOFTWARE": {}}}})");
    }
    // The error names the file and says it is damaged. Every later call fails the same way, and
    // the file's bytes stay untouched even by openKey with create.
    void damagedFileIsReportedAndKept()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(storePath()).path()));
        writeAll(storePath(), content);

        UserStore store(storePath());
        try {
            store.openKey(keyPath, true);
            QFAIL("a damaged file was accepted");
        } catch (const UserStoreError& error) {
            const QString text = QString::fromStdString(error.what());
            QVERIFY2(text.contains(storePath()) && text.contains(QStringLiteral("damaged")),
                     qPrintable(text));
        }
        QVERIFY_THROWS_EXCEPTION(UserStoreError, store.openKey(keyPath));
        QVERIFY_THROWS_EXCEPTION(UserStoreError, store.deleteKey(keyPath));
        QCOMPARE(readAll(storePath()), content);
    }

    // Installing a store redirects currentUserStore; installing nullptr returns to a store at
    // defaultPath.
    void processStoreCanBeSubstituted()
    {
        UserStore mine(storePath());
        installCurrentUserStore(&mine);
        QCOMPARE(&currentUserStore(), &mine);
        installCurrentUserStore(nullptr);
        QVERIFY(&currentUserStore() != &mine);
        QCOMPARE(currentUserStore().filePath(), UserStore::defaultPath());
        QVERIFY(UserStore::defaultPath().endsWith(QStringLiteral("/Dorvina/registry.json")));
    }
};

// Runs with a QCoreApplication only; no GUI is needed.
QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
