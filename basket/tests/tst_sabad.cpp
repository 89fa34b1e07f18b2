/*
 * Tests the basket note window against a demo database built in a temporary folder. initTestCase
 * builds the database, installs the software controls globally and collects the first two rule
 * ids. Each test then primes the window's frame for one rule the way the rule viewer does, saves
 * through the Save button or SaveClick, and checks the Basket rows with notesOf. ScriptedMessages
 * captures the information and error boxes so they can be counted. The failing test points the
 * shared connection at an absent file for one save and restores the real path before any check.
 */
#include "BasketNotes.h"
#include "Database.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "SabadForm.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <memory>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace dorvina;

namespace {

// The information text a successful save is expected to show; it is compared with the last
// captured information message.
const QString savedMessage = QStringLiteral("اطلاعات شما جهت مراجعه مجدد در سبد اطلاعات ذخيره شد.");

} // namespace

class TestSabad : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;
    // Filled in id order by initTestCase: index 0 serves the save test and index 1 the
    // failing-save test, so each test starts from a rule the other has not written.
    QList<qint64> ruleIds; // the first rules of the corpus

    // Reads every Basket description for one rule through the shared connection, in row-id order.
    // This lets a test tell a rewritten row from an added one: two saves must still leave a
    // one-item list.
    QStringList notesOf(qint64 id)
    {
        Query q(controls->ADOConnection1);
        q.setSql(
            QStringLiteral("select Description from Basket where RuleId=%1 order by Id").arg(id));
        q.open();
        QStringList notes;
        for (q.first(); !q.eof(); q.next())
            notes << q.field(0).asString();
        return notes;
    }

    // What the rule viewer does when it loads a rule.
    static void prime(TSabadFrame& frame, qint64 id)
    {
        // primeBasket reads through the installed controls; the frame then gets the rule id, the
        // stored note and the row flag together.
        const BasketPriming primed = primeBasket(SoftwareControls(), id);
        frame.CurrentRuleId = qint32(id);
        frame.TntMemo1->setPlainText(primed.note);
        frame.HasEntry = primed.hasEntry;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("Db.mdb"));
        // The rules query below needs at least two rules in this demo corpus.
        demo::makeDatabase(path, demo::CorpusOptions{20, 5}, true);
        // The user store also lives in the temporary folder, so the test writes nothing outside
        // it.
        store = std::make_unique<UserStore>(dir.filePath(QStringLiteral("registry.json")));
        controls = std::make_unique<TSoftwareControls>(store.get());
        // Installed globally so that SoftwareControls() in prime and the frame's save reach this
        // instance; cleanupTestCase uninstalls it.
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        Query q(controls->ADOConnection1);
        q.setSql(QStringLiteral("select Id from Rules order by Id"));
        q.open();
        // Stops after two ids; the QCOMPARE below fails the whole case if the corpus holds fewer.
        for (q.first(); !q.eof() && ruleIds.size() < 2; q.next())
            ruleIds << q.field(0).asInteger();
        QCOMPARE(ruleIds.size(), 2);
    }

    // Clears the global pointer while controls still lives.
    void cleanupTestCase() { installSoftwareControls(nullptr); }

    void window_is_the_shared_note_editor()
    {
        TSabadWindow window;
        installSabadWindow(&window);
        QCOMPARE(SabadWindow(), &window);
        installSabadWindow(nullptr);
        QCOMPARE(SabadWindow(), nullptr);

        QCOMPARE(window.windowTitle(), QStringLiteral("افزودن به سبد قوانين"));
        QCOMPARE(window.TSabadFrame1->TntLabel1->text(), QStringLiteral("توضیحات تکمیلی"));
        QCOMPARE(window.TSabadFrame1->Save->text(), QStringLiteral("ذخیره"));
        QVERIFY(window.TSabadFrame1->Save->isDefault());
        QVERIFY(!window.TSabadFrame1->TntMemo1->acceptRichText());
        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(window.size(), QSize(484, 268));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Once the window is shown, focus is on the memo, so typing starts the note at once.
        QCOMPARE(window.focusWidget(), window.TSabadFrame1->TntMemo1);
    }

    void save_stores_the_note_reports_and_closes()
    {
        ScriptedMessages messages;
        TSabadWindow window;
        TSabadFrame& frame = *window.TSabadFrame1;
        const qint64 id = ruleIds[0];
        prime(frame, id);
        // A rule with no stored note primes an empty memo and HasEntry false.
        QCOMPARE(frame.TntMemo1->toPlainText(), QString());
        QVERIFY(!frame.HasEntry);

        // Saved twice while the rule stays shown: the second save finds the first one's row
        // and rewrites it.
        const QString note = QStringLiteral("«ی» \"😀\"\n'Ж'");
        // Round 2 stores the note repeated twice; a single item in notesOf proves the first row
        // was rewritten rather than joined by a second.
        for (int round = 1; round <= 2; ++round) {
            frame.TntMemo1->setPlainText(note.repeated(round));
            window.show();
            // A fresh spy each round, so its count covers only this click.
            QSignalSpy saved(&frame, &TSabadFrame::saved);
            frame.Save->click();
            QCOMPARE(saved.size(), 1);
            // A successful save hides and accepts the window, which is why it is shown again
            // before each round.
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(messages.informations.size(), round);
            QCOMPARE(messages.informations.last(), savedMessage);
            QCOMPARE(notesOf(id), QStringList{note.repeated(round)});
        }
        QVERIFY(messages.errors.isEmpty());

        // Primed again: the stored note, and saving rewrites it.
        prime(frame, id);
        // After the saves, priming loads the stored text and sets HasEntry.
        QCOMPARE(frame.TntMemo1->toPlainText(), note.repeated(2));
        QVERIFY(frame.HasEntry);
        const QString changed = note + QStringLiteral(" 😀 دوباره");
        frame.TntMemo1->setPlainText(changed);
        window.show();
        // SaveClick is called directly; it takes the same path as the button's click.
        frame.SaveClick();
        QCOMPARE(notesOf(id), QStringList{changed});
        QVERIFY(!window.isVisible());
    }

    void failing_save_keeps_the_window_open()
    {
        ScriptedMessages messages;
        TSabadWindow window;
        TSabadFrame& frame = *window.TSabadFrame1;
        const qint64 id = ruleIds[1];
        prime(frame, id);
        frame.TntMemo1->setPlainText(QStringLiteral("kept"));
        window.show();
        QSignalSpy saved(&frame, &TSabadFrame::saved);

        // An absent file makes the save fail. The real path is restored before any check, so a
        // failing QCOMPARE cannot leave later tests on the bad connection.
        controls->ADOConnection1.setConnectionString(
            TSoftwareControls::ConnectionStringFor(dir.filePath(QStringLiteral("missing.mdb"))));
        frame.SaveClick();
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));

        // A failed save shows exactly one error and no information, emits no saved signal, and
        // leaves the window open with the text intact.
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY(messages.informations.isEmpty());
        QCOMPARE(saved.size(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(frame.TntMemo1->toPlainText(), QStringLiteral("kept"));
        // Nothing reached the real database for this rule.
        QVERIFY(notesOf(id).isEmpty());
    }
};

QTEST_MAIN(TestSabad)
#include "tst_sabad.moc"
