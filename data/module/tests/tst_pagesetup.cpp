/*
 * Tests PrintPageSetup, which swaps five print page texts (header, footer and three margins) kept
 * under one UserStore key. Prepare saves the user's values into SavedPageSetup and writes the
 * program's own values. Restore writes the saved values back, and Read and Write move the texts
 * between the key and SavedPageSetup. Each test gets a fresh JSON-backed store in a new temporary
 * directory and sends error messages to RecordingMessages, so a test can assert exactly which
 * errors were shown. The margin_top value lies outside the five, so tests use it to check that
 * nothing else under the key is touched.
 */
#include "PageSetup.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <memory>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

namespace {

// The one error text these tests expect for every failing store access.
const QString errorText =
    QStringLiteral("Error while getting page print values from the registry!");
// Written out with escapes so that a slip in the program's literal shows.
const QString footerText = QStringLiteral("\u0635\u0641\u062d\u0647 &p \u0627\u0632 &P&bTarvand - "
                                          "Dorvina - \u0628\u0647\u0627\u0631 1387 ");

// Each of the five fields gets a distinct value, so a swapped or skipped field shows up in a
// comparison.
const PageSetupTexts userValues{QStringLiteral("&w&bPage &p of &P"), QStringLiteral("&u&b&d"),
                                QStringLiteral("0.5"), QStringLiteral("0.6"),
                                QStringLiteral("0.7")};

// Keeps every error text in order; information messages are dropped and every question is answered
// no.
class RecordingMessages final : public MessagePresenter
{
public:
    QStringList errors;
    void error(const QString& text) override { errors << text; }
    void information(const QString&) override {}
    bool question(const QString&) override { return false; }
};

} // namespace

class TestPageSetup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UserStore> store;
    RecordingMessages messages;

    // Opens the page key, creating it if needed, and dereferences the result, so the open is
    // assumed to succeed.
    UserStore::Key pageKey() { return *store->openKey(PrintPageSetup::keyPath, true); }

    // Also writes margin_top as 0.4, a value PrintPageSetup does not own, so a test can check that
    // it survives.
    void putUserValues(const PageSetupTexts& values)
    {
        UserStore::Key key = pageKey();
        key.writeString(QStringLiteral("header"), values.header);
        key.writeString(QStringLiteral("footer"), values.footer);
        key.writeString(QStringLiteral("margin_bottom"), values.marginBottom);
        key.writeString(QStringLiteral("margin_left"), values.marginLeft);
        key.writeString(QStringLiteral("margin_right"), values.marginRight);
        key.writeString(QStringLiteral("margin_top"), QStringLiteral("0.4"));
    }

    PageSetupTexts storedValues()
    {
        UserStore::Key key = pageKey();
        const auto read = [&key](const char* name) {
            return key.readString(QString::fromLatin1(name)).value_or(QStringLiteral("<none>"));
        };
        return {read("header"), read("footer"), read("margin_bottom"), read("margin_left"),
                read("margin_right")};
    }

    // The values prepare must write: the given header, the fixed footer and 0.75 for all three
    // margins.
    static PageSetupTexts programValues(const QString& header)
    {
        const QString margin = QStringLiteral("0.75");
        return {header, footerText, margin, margin, margin};
    }

private slots:
    // Runs before each test; the new temporary directory means the store file starts out absent.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        store = std::make_unique<UserStore>(dir->filePath(QStringLiteral("registry.json")));
        messages.errors.clear();
        installMessagePresenter(&messages);
    }
    // Uninstalls the presenter so that messages no longer reach this object after the test.
    void cleanup() { installMessagePresenter(nullptr); }

    // The header is "&w&b " followed by the title, passed through FitHeader. For 86 characters the
    // string is 91 long, so FitHeader keeps its first 90 and puts an ellipsis in front, which
    // drops the final Z. For 85 characters the string is exactly 90 long and stays whole.
    void prepareWritesProgramValuesAndRestoreBringsUsersBack_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        const QString title85 = QString(84, u'\u0642') + u'Z';
        const QString title86 = QString(85, u'\u0642') + u'Z';
        QTest::newRow("empty title") << QString() << QStringLiteral("&w&b ");
        QTest::newRow("85 characters, whole") << title85 << QStringLiteral("&w&b ") + title85;
        QTest::newRow("86 characters, cut")
            << title86 << QStringLiteral("\u2026&w&b ") + QString(85, u'\u0642');
        // Persian yeh becomes Arabic yeh, what the code page lacks becomes "?".
        QTest::newRow("code page")
            << QStringLiteral("قانون \u06cc\u4e2d") << QStringLiteral("&w&b قانون \u064a?");
    }
    // One full round trip: the user's values go to SavedPageSetup and the program's go to the
    // store. Restore then writes the user's values back without any message, while margin_top
    // stays 0.4 throughout.
    void prepareWritesProgramValuesAndRestoreBringsUsersBack()
    {
        QFETCH(QString, title);
        QFETCH(QString, header);
        putUserValues(userValues);

        PrintPageSetup setup(*store);
        setup.PreparePrintPageSetup(title);
        QCOMPARE(setup.SavedPageSetup, userValues);
        QCOMPARE(storedValues(), programValues(header));
        QCOMPARE(pageKey().readString(QStringLiteral("margin_top")), QStringLiteral("0.4"));

        setup.RestorePrintPageSetup();
        QCOMPARE(storedValues(), userValues);
        QCOMPARE(messages.errors, QStringList());
    }

    // Up to 90 characters pass through unchanged. At 91 characters the first 90 are kept behind an
    // ellipsis, giving a size of 91.
    void fitHeaderCutsAfterNinetyCharacters()
    {
        const QString ninety = QString(89, u'a') + u'b';
        QCOMPARE(PrintPageSetup::FitHeader(ninety), ninety);
        const QString cut = PrintPageSetup::FitHeader(ninety + u'c');
        QCOMPARE(cut.size(), 91);
        QCOMPARE(cut, u'\u2026' + ninety);
    }

    // Read replaces every field, and a name missing from the key becomes empty text rather than
    // keeping the old saved value.
    void missingValuesReadAsEmptyText()
    {
        pageKey().writeString(QStringLiteral("footer"), QStringLiteral("f"));
        PrintPageSetup setup(*store);
        setup.SavedPageSetup = userValues;
        setup.ReadPageSetup();
        QCOMPARE(setup.SavedPageSetup, (PageSetupTexts{{}, QStringLiteral("f"), {}, {}, {}}));
    }

    // Only a different key exists here. None of the four calls creates the page key or changes
    // SavedPageSetup, and none shows a message.
    void missingKeyIsLeftAloneSilently()
    {
        store->openKey(QStringLiteral("Software\\Microsoft\\Internet Explorer"), true);
        PrintPageSetup setup(*store);
        setup.SavedPageSetup = userValues;
        setup.ReadPageSetup();
        setup.PreparePrintPageSetup(QStringLiteral("title"));
        setup.RestorePrintPageSetup();
        setup.WritePageSetup();
        QCOMPARE(setup.SavedPageSetup, userValues);
        QVERIFY(!store->openKey(PrintPageSetup::keyPath));
        QCOMPARE(messages.errors, QStringList());
    }

    // The fields are read in the order header, footer, bottom, left, right. The integer stops
    // reading at margin_left with exactly one message, so the first three take the stored values
    // and the last two keep their old ones.
    void numberValueStopsReadingWithOneMessage()
    {
        putUserValues(userValues);
        pageKey().writeInteger(QStringLiteral("margin_left"), 1);

        PrintPageSetup setup(*store);
        const PageSetupTexts before{QStringLiteral("h0"), QStringLiteral("f0"),
                                    QStringLiteral("b0"), QStringLiteral("l0"),
                                    QStringLiteral("r0")};
        setup.SavedPageSetup = before;
        setup.ReadPageSetup();
        QCOMPARE(messages.errors, QStringList{errorText});
        QCOMPARE(setup.SavedPageSetup,
                 (PageSetupTexts{userValues.header, userValues.footer, userValues.marginBottom,
                                 before.marginLeft, before.marginRight}));
    }

    // The store file is corrupted after the values are written. Each of the three failing accesses
    // reports once, and none of them rewrites the file.
    void damagedStoreIsReportedNotOverwritten()
    {
        putUserValues(userValues);
        QFile file(store->filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{ broken");
        file.close();

        PrintPageSetup setup(*store);
        setup.PreparePrintPageSetup(QString());
        setup.RestorePrintPageSetup();
        QCOMPARE(messages.errors, QStringList(3, errorText)); // read, program write, write back
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{ broken"));
    }

    // A second prepare before the restore must not take the program's values for the user's.
    void secondPrepareKeepsTheUsersValues()
    {
        // After the first prepare, the store holds the program's values; a second read at this
        // point would save those as the user's values.
        putUserValues(userValues);
        PrintPageSetup setup(*store);
        setup.PreparePrintPageSetup(QStringLiteral("first"));
        setup.PreparePrintPageSetup(QStringLiteral("second"));
        QCOMPARE(storedValues(), programValues(QStringLiteral("&w&b second")));
        QCOMPARE(setup.SavedPageSetup, userValues);
        setup.RestorePrintPageSetup();
        QCOMPARE(storedValues(), userValues);

        // After the restore the next prepare reads again and sees the user's later changes.
        PageSetupTexts changed = userValues;
        // The changed value checks that restore clears the saved state, so that the next prepare
        // reads the store again.
        changed.marginLeft = QStringLiteral("1.0");
        putUserValues(changed);
        setup.PreparePrintPageSetup(QString());
        setup.RestorePrintPageSetup();
        QCOMPARE(storedValues(), changed);
        QCOMPARE(messages.errors, QStringList());
    }

    // Start-up reads the user's values; exit puts the header and footer kept in the database
    // in front of them and writes all five.
    void exitWritesWhatTheDataModuleSets()
    {
        // Read fills SavedPageSetup from the store. Write then stores whatever the fields hold at
        // that point, so the header and footer set in between replace the user's while the margins
        // stay as they were.
        putUserValues(userValues);
        PrintPageSetup setup(*store);
        setup.ReadPageSetup();
        QCOMPARE(setup.SavedPageSetup, userValues);
        setup.SavedPageSetup.header = QStringLiteral("db header");
        setup.SavedPageSetup.footer = QStringLiteral("db footer");
        setup.WritePageSetup();
        QCOMPARE(storedValues(),
                 (PageSetupTexts{QStringLiteral("db header"), QStringLiteral("db footer"),
                                 userValues.marginBottom, userValues.marginLeft,
                                 userValues.marginRight}));
    }
};

// A core application is enough here, since the tests show no windows.
QTEST_GUILESS_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
