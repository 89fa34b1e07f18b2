/*
 * Checks `dorvina basket` end to end in a temporary folder holding a 30-rule Db.mdb, reading the
 * Basket table back through `dorvina sql` after each step. add_list_and_remove walks one basket
 * through an empty list, adds and note rewrites, a list and a remove. The data-driven rows then
 * show that neither a refused command line (status 2) nor a failed one (status 1) changes the
 * stored rows, whatever the basket holds when they run.
 */
#include "CliRun.h"
#include "Commands.h"

#include <cstdio>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

// Output lines without the header line.
QStringList rowsOf(const Result& r)
{
    // Splitting drops the empty piece after the last line feed, so an output that is only a header
    // gives an empty list.
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// The stored basket as "rule<TAB>note" lines, in the order of storing.
QStringList stored()
{
    // Reading through sql means notes come back escaped, with a line feed shown as \n.
    return rowsOf(dorvinaCli({"sql", "select RuleId, Description from Basket order by Id"}));
}

} // namespace

class TestCliBasket : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString first, second; // two rule ids of the corpus

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QCOMPARE(dorvinaCli({"makedb", "--rules", "30"}).status, 0);
        // The two smallest Ids become the rules the tests use.
        const QStringList ids = rowsOf(dorvinaCli({"sql", "select Id from Rules order by Id"}));
        QVERIFY(ids.size() >= 2);
        first = ids[0];
        second = ids[1];
    }

    void add_list_and_remove()
    {
        // An empty basket still prints the six-column header.
        const Result empty = dorvinaCli({"basket", "list"});
        QCOMPARE(empty.status, 0);
        QCOMPARE(empty.out,
                 QStringLiteral("Id\tTarikheTasvib\tTitle\tGroupTitle\tBasketId\tDescription\n"));

        // A rule without a note gets a row; once it has one, its rows are rewritten. A stored
        // empty note counts as none.
        const QString note = QStringLiteral("«ی» \"😀\" 'Ж'\nline");
        // shownNote is the note as sql prints it: the line feed becomes backslash-n, while the
        // quotes, guillemets, emoji and Cyrillic letter stay as they are.
        const QString shownNote = QStringLiteral("«ی» \"😀\" 'Ж'\\nline");
        const Result added = dorvinaCli({"basket", "add", first, "draft"});
        QCOMPARE(added.status, 0);
        QCOMPARE(added.out, "added a basket row for rule " + first + "\n");
        // --db may stand before the action. The first rule already has a non-empty note, so its
        // row is rewritten instead of a second row being added.
        const Result rewritten = dorvinaCli({"basket", "--db", "Db.mdb", "add", first, note});
        QCOMPARE(rewritten.status, 0);
        QCOMPARE(rewritten.out, "rewrote the note of every basket row of rule " + first + "\n");
        // The second rule's empty note counts as none, so the later note x adds another row
        // instead of rewriting. The basket ends with one row for the first rule and two for the
        // second.
        QCOMPARE(dorvinaCli({"basket", "add", second, ""}).status, 0);
        QCOMPARE(dorvinaCli({"basket", "add", second, "x"}).status, 0);
        QCOMPARE(stored(), QStringList({first + "\t" + shownNote, second + "\t", second + "\tx"}));

        const QStringList listed = rowsOf(dorvinaCli({"basket", "list"}));
        QCOMPARE(listed.size(), 3);
        QString basketId;
        for (const QString& line : listed) {
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.size(), 6);
            // Column 4 under the header is BasketId, the value that remove takes.
            if (fields[0] == first)
                basketId = fields[4];
        }
        QVERIFY(!basketId.isEmpty());
        // Removing by BasketId deletes only that row; the second rule's two rows remain.
        QCOMPARE(dorvinaCli({"basket", "remove", basketId}).status, 0);
        QCOMPARE(stored(), QStringList({second + "\t", second + "\tx"}));
    }

    // Status 2 is for arguments that do not fit; status 1 is for a missing database, rule or
    // basket row.
    void refusals_and_failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no action") << QStringList{"basket"} << 2;
        QTest::newRow("unknown action") << QStringList{"basket", "clear"} << 2;
        QTest::newRow("rule id not a number") << QStringList{"basket", "add", "12a", "n"} << 2;
        QTest::newRow("note missing") << QStringList{"basket", "add", "12"} << 2;
        QTest::newRow("row id not a number") << QStringList{"basket", "remove", "x"} << 2;
        QTest::newRow("list with argument") << QStringList{"basket", "list", "x"} << 2;
        QTest::newRow("db without value") << QStringList{"basket", "list", "--db"} << 2;
        QTest::newRow("missing database")
            << QStringList{"basket", "--db", "missing.mdb", "list"} << 1;
        QTest::newRow("note for a missing rule") << QStringList{"basket", "add", "99999999", "x"}
                                                 << 1;
        QTest::newRow("missing basket row") << QStringList{"basket", "remove", "424242"} << 1;
    }

    void refusals_and_failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        // The basket is read before and after, so any row that a refused or failed command touched
        // would show.
        const QStringList before = stored();
        const Result r = dorvinaCli(args);
        QCOMPARE(r.status, status);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(stored(), before);
    }
};

QTEST_GUILESS_MAIN(TestCliBasket)
#include "tst_cli_basket.moc"
