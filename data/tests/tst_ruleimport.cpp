/*
 * Tests rule import on a fixture database: normalising and validating solar dates, and keeping the
 * text index right. Each index test builds the index, writes a JSON Lines file of rules, then
 * calls read and finish on a RuleImport. It compares the resulting index, word by word and with
 * its metadata, to one built afresh. The last test opens a second connection to show readers are
 * not blocked while an import is under way.
 */
#include "Database.h"
#include "RuleImport.h"
#include "TestDatabase.h"
#include "TextIndex.h"

#include <QFile>
#include <QTest>

using namespace dorvina;

namespace {

// The index as its words and their lists of rules (the order of the words aside).
QStringList indexContents(Connection& db)
{
    // Postings are a blob, so hex() turns them into text for comparison; ordering by Word makes
    // rows comparable across builds.
    Query q(db);
    q.setSql("select Word, Rules, hex(Postings) from DorvinaIndexWords order by Word");
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.field(0).asString() + u' ' + q.field(1).asString() + u' ' + q.field(2).asString();
    return rows;
}

// What the index records of the rules it covers (not its fingerprint, which follows the order
// of its words).
QStringList indexMeta(Connection& db)
{
    Query q(db);
    // The 'words' entry is left out, so two indexes with the same words but in a different stored
    // order still compare equal.
    q.setSql("select Key, Value from DorvinaIndexMeta where Key<>'words' order by Key");
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.field(0).asString() + u'=' + q.field(1).asString();
    return rows;
}

// Written as UTF-8; the Persian titles and bodies rely on it.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace

class TestRuleImport : public QObject
{
    Q_OBJECT
private slots:
    void solarDates_data();
    void solarDates();
    void indexUpdateEqualsARebuild();
    void anIndexNotToBeTrustedIsRebuilt_data();
    void anIndexNotToBeTrustedIsRebuilt();
    void readersGoOnDuringAnImport();
};

// Each row gives the input, the normalised date or empty, and the reason expected on rejection.
// Months 1 to 6 have 31 days and 7 to 11 have 30. Esfand has 30 days only in a leap year such as
// 1391.
void TestRuleImport::solarDates_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("why");
    QTest::newRow("padded") << "1385/6/7"
                            << "1385/06/07"
                            << "";
    QTest::newRow("dashes") << "1385-06-07"
                            << "1385/06/07"
                            << "";
    QTest::newRow("leap year's last day") << "1391/12/30"
                                          << "1391/12/30"
                                          << "";
    QTest::newRow("common year's 30 Esfand")
        << "1390/12/30"
        << ""
        << "does not exist in the solar calendar: 1390 is not a leap year";
    QTest::newRow("31 Mehr") << "1390/07/31"
                             << ""
                             << "does not exist in the solar calendar: month 7 has 30 days";
    QTest::newRow("31 Shahrivar") << "1390/06/31"
                                  << "1390/06/31"
                                  << "";
    QTest::newRow("month 13") << "1390/13/01"
                              << ""
                              << "does not exist in the solar calendar: there is no month 13";
    QTest::newRow("day 0") << "1390/01/00"
                           << ""
                           << "does not exist in the solar calendar: month 1 has 31 days";
    QTest::newRow("two-digit year") << "90/01/01"
                                    << ""
                                    << "is not a date: the year must have four digits";
    QTest::newRow("text") << "farvardin 1390"
                          << ""
                          << "is not a date of the form year/month/day";
}

// An accepted date leaves the reason empty, as the rows with an empty why check.
void TestRuleImport::solarDates()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, why);
    QString reason;
    QCOMPARE(ruleio::solarDate(in, &reason), out);
    QCOMPARE(reason, why);
}

// Rules added, bodies replaced (words lost and gained) and rules left alone: the index the
// import brings up to date holds what a rebuild holds, and is used at once.
void TestRuleImport::indexUpdateEqualsARebuild()
{
    // The index is built first so the import has one to update. Rule 11 matches the fixture
    // (Mansokh 1, same body), so it is unchanged. Rules 10 and 12 get new bodies, and the rule
    // without an id becomes 14, with its unknown group created as 4.
    test::TestDatabase fixture;
    Connection db;
    db.setConnectionString(fixture.connectionString());
    textindex::build(db);
    const QString file = fixture.dir.filePath("rules.jsonl");
    writeFile(file, QStringLiteral(
                        "{\"id\":10,\"title\":\"قانون نفت\",\"group\":2,\"approval_date\":"
                        "\"1358/01/02\",\"body\":\"ماده 1 - گاز و برق\"}\n"
                        "{\"id\":11,\"title\":\"قانون بانک ملي\",\"group\":2,\"approval_date\":"
                        "\"1386/03/12\",\"repealed\":true,\"body\":\"<html>متن</html>\"}\n"
                        "{\"id\":12,\"title\":\"Oil Law\",\"group\":3,\"approval_date\":"
                        "\"1370/05/05\",\"body\":\"Oil نفت\"}\n"
                        "{\"title\":\"قانون تازه\",\"group\":\"گروه تازه\",\"approval_date\":"
                        "\"1390/01/01\",\"body\":\"واژه‌اي تازه و نفت\"}\n"));
    {
        ruleio::ImportOptions options;
        // Without replace, rows whose ids already exist would not overwrite their rules.
        options.replace = true;
        // The import is closed at the end of this scope, before the database is inspected.
        ruleio::RuleImport import(db, options);
        import.read(file);
        const ruleio::ImportReport report = import.finish();
        QCOMPARE(report.added, 1);
        QCOMPARE(report.replaced, 2);
        QCOMPARE(report.unchanged, 1);
        QCOMPARE(report.newGroups, QStringList{"4 گروه تازه"});
        QCOMPARE(report.index, ruleio::ImportReport::Index::Updated);
        QCOMPARE(report.indexRules, 3); // 10 and 12 changed their bodies, 14 is new
    }
    // An empty reason means the updated index can be used as it stands.
    QCOMPARE(textindex::unusableReason(db), QString());
    const QStringList updated = indexContents(db);
    QVERIFY(updated.contains(QStringLiteral("نفت 2 0C02"))); // 12 and the new 14
    const QStringList meta = indexMeta(db);
    // Rebuilding from scratch must reproduce both the word rows and the metadata that the update
    // produced.
    textindex::build(db);
    QCOMPARE(updated, indexContents(db));
    QCOMPARE(meta, indexMeta(db));
}

// An import does not patch an index that may already be wrong: it rebuilds it.
void TestRuleImport::anIndexNotToBeTrustedIsRebuilt_data()
{
    // Three ways to leave an index that looks current but may be wrong: the trigger that marks it
    // stale is dropped, the stale flag is reset by hand, or the version key is lowered and the
    // postings entry removed.
    QTest::addColumn<QString>("damage");
    QTest::newRow("a body changed with the triggers dropped")
        << "DROP TRIGGER DorvinaIndexStaleUpdate; UPDATE Rules SET Body = 'گاز' WHERE Id = 13;";
    QTest::newRow("the stale flag set back by hand")
        << "UPDATE Rules SET Body = 'گاز' WHERE Id = 13; UPDATE DorvinaIndexMeta SET Value = '0' "
           "WHERE Key = 'stale';";
    QTest::newRow("an index of the former layout")
        << "UPDATE DorvinaIndexMeta SET Value = '1' WHERE Key = 'version'; DELETE FROM "
           "DorvinaIndexMeta WHERE Key = 'postings';";
}

// Whatever the damage, finish reports a rebuild, and the result is usable and equal to a fresh
// build.
void TestRuleImport::anIndexNotToBeTrustedIsRebuilt()
{
    QFETCH(QString, damage);
    test::TestDatabase fixture;
    Connection db;
    db.setConnectionString(fixture.connectionString());
    textindex::build(db);
    db.executeNative(damage);
    const QString file = fixture.dir.filePath("rules.jsonl");
    writeFile(file, QStringLiteral("{\"title\":\"قانون تازه\",\"group\":2,\"approval_date\":"
                                   "\"1390/01/01\",\"body\":\"متن\"}\n"));
    {
        ruleio::RuleImport import(db, {});
        import.read(file);
        QCOMPARE(import.finish().index, ruleio::ImportReport::Index::Rebuilt);
    }
    QCOMPARE(textindex::unusableReason(db), QString());
    const QStringList imported = indexContents(db);
    textindex::build(db);
    QCOMPARE(imported, indexContents(db));
}

// Between the first line read and the commit, another connection (a program with the file
// open) reads without waiting and sees the rules as they were; after it, the new ones.
void TestRuleImport::readersGoOnDuringAnImport()
{
    // Both connections open the same fixture file, one for the import and one acting as the
    // program.
    test::TestDatabase fixture;
    const QString file = fixture.dir.filePath("rules.jsonl");
    writeFile(file, QStringLiteral("{\"title\":\"قانون تازه\",\"group\":2,\"approval_date\":"
                                   "\"1390/01/01\",\"body\":\"متن\"}\n"));
    Connection importer, program;
    importer.setConnectionString(fixture.connectionString());
    program.setConnectionString(fixture.connectionString());
    const auto rules = [&program] {
        Query q(program);
        q.setSql("select count(*) from Rules");
        q.open();
        return q.field(0).asInteger();
    };
    // The fixture holds four rules.
    QCOMPARE(rules(), 4);
    ruleio::RuleImport import(importer, {});
    import.read(file);
    QCOMPARE(rules(), 4); // a reader locked out would fail here after the busy timeout
    import.finish();
    // After finish commits, the program's connection sees the added rule.
    QCOMPARE(rules(), 5);
}

// Runs with a QCoreApplication only; no GUI is needed.
QTEST_GUILESS_MAIN(TestRuleImport)
#include "tst_ruleimport.moc"
