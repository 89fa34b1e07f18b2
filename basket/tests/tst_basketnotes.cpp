/*
 * Checks the basket note routines against a real database file built in a temporary directory with
 * the schema and a few fixture rules. Each test starts from an empty Basket table and writes rows
 * either through the routines under test or through addRow. It reads them back with notesOf, so
 * the routines' own reads are never the only evidence. The cases cover when a save inserts or
 * rewrites, that every character survives both paths, which rows the list statement joins in, and
 * that a removal takes exactly one row.
 */
#include "BasketNotes.h"
#include "Database.h"
#include "Schema.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <memory>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

namespace {

// Rules 10 and 11 are listed; rule 12's group is missing; there is no rule 99.
const char fixtureRows[] = R"sql(
INSERT INTO RuleGroups (Id, GroupTitle) VALUES (1, 'قانون اساسي'), (2, 'قوانين مجلس');
INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh) VALUES
  (10, 'قانون نفت', '1358/01/02', 2, 0), (11, 'پيمان', '1285/06/17', 1, 0),
  (12, 'بی‌گروه', '1370/05/05', 9, 0);
)sql";

} // namespace

class TestBasketNotes : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> data;

    // The notes of a rule's rows, in the order they were stored.
    QStringList notesOf(qint64 ruleId)
    {
        Query q(data->ADOConnection1);
        // Ordered by Id so rows come back in the order they were stored, which the comparisons of
        // several rows rely on.
        q.setSql(QStringLiteral("select Description from Basket where RuleId=%1 order by Id")
                     .arg(ruleId));
        q.open();
        QStringList notes;
        for (q.first(); !q.eof(); q.next())
            notes << q.field(0).asString();
        return notes;
    }

    void addRow(qint64 ruleId, const QString& note)
    {
        // Writes directly through a bound native statement, outside saveBasketNote, so a test can
        // plant rows the routine would not create, such as a second row for one rule.
        NativeStatement insert(data->ADOConnection1,
                               "INSERT INTO Basket (RuleId, Description) VALUES (?, ?)");
        insert.bind(1, ruleId);
        insert.bind(2, note);
        insert.run();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Db.mdb"));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        {
            // The schema and fixtures go through a separate connection that lives only inside
            // these braces.
            Connection builder;
            builder.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
            createSchema(builder);
            builder.executeNative(QString::fromUtf8(fixtureRows));
        }
        // TSoftwareControls needs a UserStore; its file is kept in the same temporary directory.
        store = std::make_unique<UserStore>(dir.filePath(QStringLiteral("registry.json")));
        data = std::make_unique<TSoftwareControls>(store.get());
        data->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
    }

    // Clears only Basket, so the fixture groups and rules stay for every test.
    void init() { data->ADOConnection1.executeNative(QStringLiteral("DELETE FROM Basket")); }

    void saving_inserts_until_primed_with_a_note_then_rewrites_every_row_of_the_rule()
    {
        // A row of another rule shows that priming looks at rule 10 alone.
        addRow(11, QStringLiteral("other rule"));
        BasketPriming primed = primeBasket(*data, 10);
        QCOMPARE(primed.note, QString());
        QVERIFY(!primed.hasEntry);

        // The rule stays shown: a second save finds the row the first one wrote and rewrites
        // it instead of adding another.
        saveBasketNote(*data, 10, primed.hasEntry, QStringLiteral("first"));
        // primed.hasEntry is still false, yet this second save rewrites, because saveBasketNote
        // checks the table again inside its transaction.
        saveBasketNote(*data, 10, primed.hasEntry, QStringLiteral("again"));
        QCOMPARE(notesOf(10), QStringList({"again"}));

        addRow(10, QStringLiteral("second row"));
        // With two rows, priming reads the one stored first, and the save below rewrites both.
        primed = primeBasket(*data, 10);
        QCOMPARE(primed.note, QStringLiteral("again")); // the first stored row
        QVERIFY(primed.hasEntry);
        saveBasketNote(*data, 10, primed.hasEntry, QStringLiteral("rewritten"));
        QCOMPARE(notesOf(10), QStringList({"rewritten", "rewritten"}));
        QCOMPARE(notesOf(11), QStringList({"other rule"}));

        // An emptied note is stored empty, and the rule then counts as not in the basket.
        saveBasketNote(*data, 10, true, QString());
        QCOMPARE(notesOf(10), QStringList({"", ""}));
        primed = primeBasket(*data, 10);
        QVERIFY(!primed.hasEntry);
        // Empty notes do not count as an entry, so this save finds none and inserts a third row
        // beside the two emptied ones.
        saveBasketNote(*data, 10, primed.hasEntry, QString());
        QCOMPARE(notesOf(10).size(), 3);
    }

    void notes_keep_every_character_data()
    {
        // Each note holds characters that a quoted SQL literal or a single-byte code page could
        // alter: quotes, line breaks, Persian letters, characters outside windows-1256, and
        // SQL-like fragments.
        QTest::addColumn<QString>("note");
        QTest::newRow("quotes of both kinds") << QStringLiteral("he said \"no\" and it's 'fine'");
        QTest::newRow("lone double quote") << QStringLiteral("a 5\" pipe");
        QTest::newRow("doubled quotes") << QStringLiteral("\"\" and ''");
        QTest::newRow("line breaks") << QStringLiteral("one\r\ntwo\nthree\r");
        QTest::newRow("persian letters") << QStringLiteral("یادداشت کوتاه");
        QTest::newRow("outside windows-1256") << QStringLiteral("😀 Ж € ß");
        QTest::newRow("all at once") << QStringLiteral("«ی» \"😀\"\r\n'Ж' ; -- ) select");
    }

    void notes_keep_every_character()
    {
        QFETCH(QString, note);
        // hasEntry false with an empty Basket takes the insert path, and the suffixed note below
        // takes the update path, so both writes are checked with the same characters.
        saveBasketNote(*data, 11, false, note); // insert
        QCOMPARE(notesOf(11), QStringList{note});
        BasketPriming primed = primeBasket(*data, 11);
        QCOMPARE(primed.note, note);
        QVERIFY(primed.hasEntry);

        const QString changed = note + QStringLiteral(" ی😀Ж\"'");
        saveBasketNote(*data, 11, primed.hasEntry, changed); // update
        QCOMPARE(notesOf(11), QStringList{changed});
        QCOMPARE(primeBasket(*data, 11).note, changed);
    }

    void list_holds_rows_whose_rule_and_group_exist()
    {
        addRow(10, QStringLiteral("a"));
        // Rule 12's group and rule 99 do not exist, so the inner joins drop these rows.
        addRow(12, QStringLiteral("group missing"));
        addRow(10, QStringLiteral("b"));
        addRow(99, QStringLiteral("rule missing"));
        addRow(11, QStringLiteral("c"));
        const QStringList statement = basketListStatement();
        QCOMPARE(statement.size(), 2);
        Query q(data->ADOConnection1);
        for (const QString& line : statement)
            q.addSql(line);
        q.open();
        // The list widget reads these field names, so all six are checked in order.
        QCOMPARE(q.fieldNames(), QStringList({"Id", "TarikheTasvib", "Title", "GroupTitle",
                                              "BasketId", "Description"}));
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.fieldByName("Id").asString() + ':' + q.fieldByName("Description").asString()
                        + ':' + q.fieldByName("GroupTitle").asString();
        // Sorted because the statement has no ORDER BY.
        rows.sort();
        QCOMPARE(rows, QStringList({"10:a:قوانين مجلس", "10:b:قوانين مجلس", "11:c:قانون اساسي"}));
    }

    void removing_takes_exactly_the_named_row()
    {
        addRow(10, QStringLiteral("a"));
        addRow(10, QStringLiteral("b"));
        Query q(data->ADOConnection1);
        q.setSql(QStringLiteral("select Id from Basket where Description='a'"));
        q.open();
        // The Id is passed as bytes of its text, the same way the list widget passes BasketId.
        const QByteArray basketId = q.field(0).asString().toLatin1();
        removeBasketRow(*data, basketId);
        // DeleteRows builds the statement on the scratch query; its text is checked exactly as
        // written, double space included.
        QCOMPARE(data->TempQuery.sql(),
                 "Delete from  Basket where Id=" + QString::fromLatin1(basketId));
        QCOMPARE(notesOf(10), QStringList{"b"});
        removeBasketRow(*data, basketId); // already gone: nothing happens
        QCOMPARE(notesOf(10), QStringList{"b"});
    }
};

// No widgets are used, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestBasketNotes)
#include "tst_basketnotes.moc"
