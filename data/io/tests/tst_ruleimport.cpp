/*
 * Tests the rule import path of ruleio. It covers the checking of solar dates and the import of
 * JSON-lines rule files into a test database, where the text index is either brought up to date or
 * rebuilt. It also checks that another connection can read during an import, that CSV records with
 * body files are confined to their folder, and that non-regular or unmarked UTF-16 input is
 * refused. Helpers read the index tables back as sorted strings, so an index left by an import can
 * be compared with one made by a fresh textindex::build. An import is constructed, given a file
 * with read(), and committed by finish(), which returns the ImportReport.
 */
#include "Database.h"
#include "RuleCsv.h"
#include "RuleImport.h"
#include "TestDatabase.h"
#include "TextIndex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace dorvina;

namespace {

// The index as its words and their lists of rules (the order of the words aside).
QStringList indexContents(Connection& db)
{
    Query q(db);
    // Ordering by Word makes two index states comparable whatever order their words were written
    // in; hex() turns the Postings blob into comparable text.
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
    // Rows come out as "Key=Value" in key order, so the meta of an updated index and of a rebuilt
    // one compare as lists.
    q.setSql("select Key, Value from DorvinaIndexMeta where Key<>'words' order by Key");
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.field(0).asString() + u'=' + q.field(1).asString();
    return rows;
}

// Writes the text as UTF-8; the file is closed when f goes out of scope.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Splits each UTF-16 code unit into two bytes, high byte first when bigEndian, for example U+0642
// as 06 42 big-endian and 42 06 little-endian; no byte-order mark is added, and callers prepend
// one where a row needs it.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return bytes;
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
    void csvRecords_data();
    void csvRecords();
    void onlyRegularFilesAreOpened();
    void jsonTextIsText();
};

// An empty out means the date is refused, and why then holds the reason; an empty why means it is
// taken.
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
    // 1391 is a leap year, so its twelfth month has a 30th day, unlike 1390 in the next row.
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
    // Month 6 has 31 days, while month 7 in the row above has 30.
    QTest::newRow("31 Shahrivar") << "1390/06/31"
                                  << "1390/06/31"
                                  << "";
    QTest::newRow("month 13") << "1390/13/01"
                              << ""
                              << "does not exist in the solar calendar: there is no month 13";
    // Day 0 is refused with the month's length in the reason, the same wording as an over-long
    // day.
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

void TestRuleImport::solarDates()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, why);
    QString reason;
    // solarDate returns the date as four-digit year and two-digit month and day, or an empty
    // string; the reason is expected to stay empty on success.
    QCOMPARE(ruleio::solarDate(in, &reason), out);
    QCOMPARE(reason, why);
}

// Rules added, bodies replaced (words lost and gained) and rules left alone: the index the
// import brings up to date holds what a rebuild holds, and is used at once.
void TestRuleImport::indexUpdateEqualsARebuild()
{
    test::TestDatabase fixture;
    Connection db;
    db.setConnectionString(fixture.connectionString());
    // Building first gives the import a usable index, so it updates it rather than rebuilding it.
    textindex::build(db);
    const QString file = fixture.dir.filePath("rules.jsonl");
    // Ids 10 to 12 name rules already in the fixture; the fourth record has no id and names its
    // group by a new title, which the import creates as group 4.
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
        // With replace set, records whose id already exists replace those rules, giving the two
        // counted as replaced.
        options.replace = true;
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
    // An empty reason means the index is usable as it stands, with no rebuild needed first.
    QCOMPARE(textindex::unusableReason(db), QString());
    const QStringList updated = indexContents(db);
    QVERIFY(updated.contains(QStringLiteral("نفت 2 0C02"))); // 12 and the new 14
    const QStringList meta = indexMeta(db);
    // A fresh build over the same rules must give the same words, postings and meta as the update.
    textindex::build(db);
    QCOMPARE(updated, indexContents(db));
    QCOMPARE(meta, indexMeta(db));
}

// An import does not patch an index that may already be wrong: it rebuilds it.
void TestRuleImport::anIndexNotToBeTrustedIsRebuilt_data()
{
    // Each row leaves the index out of step with the rules or in an older layout, while nothing in
    // its tables says so to a plain check.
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

void TestRuleImport::anIndexNotToBeTrustedIsRebuilt()
{
    QFETCH(QString, damage);
    test::TestDatabase fixture;
    Connection db;
    db.setConnectionString(fixture.connectionString());
    textindex::build(db);
    // The damage is run as native SQL, several statements in one call.
    db.executeNative(damage);
    const QString file = fixture.dir.filePath("rules.jsonl");
    writeFile(file, QStringLiteral("{\"title\":\"قانون تازه\",\"group\":2,\"approval_date\":"
                                   "\"1390/01/01\",\"body\":\"متن\"}\n"));
    {
        // Default options: no replacing, only adding.
        ruleio::RuleImport import(db, {});
        import.read(file);
        // The import must report Rebuilt rather than Updated, since patching would carry the
        // damage along.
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
    test::TestDatabase fixture;
    const QString file = fixture.dir.filePath("rules.jsonl");
    writeFile(file, QStringLiteral("{\"title\":\"قانون تازه\",\"group\":2,\"approval_date\":"
                                   "\"1390/01/01\",\"body\":\"متن\"}\n"));
    // Two connections to the same database file, one importing and one standing for a program that
    // reads.
    Connection importer, program;
    importer.setConnectionString(fixture.connectionString());
    program.setConnectionString(fixture.connectionString());
    // Counts the rules through the reading connection only.
    const auto rules = [&program] {
        Query q(program);
        q.setSql("select count(*) from Rules");
        q.open();
        return q.field(0).asInteger();
    };
    // The fixture starts with four rules.
    QCOMPARE(rules(), 4);
    ruleio::RuleImport import(importer, {});
    import.read(file);
    QCOMPARE(rules(), 4); // a reader locked out would fail here after the busy timeout
    import.finish();
    // Once finish() has committed, the reader sees the added rule.
    QCOMPARE(rules(), 5);
}

// A CSV record's cells, its body file among them, against the folder's confinement, the kinds
// of file and the text they hold. The folder lies beside "outside", which holds a secret.
void TestRuleImport::csvRecords_data()
{
    QTest::addColumn<QString>("column");  // beside title: body_file or body
    QTest::addColumn<QString>("cell");    // its value
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::addColumn<QString>("body");    // the body taken
    // Rows that are refused leave body empty, so they pass no fifth value.
    const auto row = [](const char* name, const QString& column, const QString& cell,
                        const QString& refusal, const QString& body = {}) {
        QTest::newRow(name) << column << cell << refusal << body;
    };
    const QString file = QStringLiteral("body_file");
    row("plain file", file, "a.txt", {}, u"متن"_qs);
    row("in a subfolder", file, "sub/b.txt", {}, u"بند"_qs);
    // The link's relative target resolves to a.txt in the same folder, so it is taken.
    row("link to a file inside", file, "alias.txt", {}, u"متن"_qs);
    // The path climbs out of sub and back into the folder, so it stays inside.
    row("up and back in", file, "sub/../a.txt", {}, u"متن"_qs);
    row("parent folder", file, "../outside/secret.txt",
        "body_file '../outside/secret.txt' lies outside the folder");
    // A placeholder, replaced by the absolute path of the secret file once the temporary folder
    // exists.
    row("absolute path", file, "ABSOLUTE", "must name a file in the folder");
    row("link to a file outside", file, "link.txt", "body_file 'link.txt' lies outside the folder");
    // Links to /proc and /dev are refused as lying outside, before their kind of file is looked
    // at.
    row("link to /proc", file, "env.txt", "body_file 'env.txt' lies outside the folder");
    row("link to a device", file, "zero.txt", "body_file 'zero.txt' lies outside the folder");
    row("linked folder outside", file, "away/secret.txt",
        "body_file 'away/secret.txt' lies outside the folder");
    row("FIFO", file, "fifo.txt", "body_file 'fifo.txt' is not a regular file");
    // dir.txt is made as a folder, so its name alone does not make it a file.
    row("folder named .txt", file, "dir.txt", "body_file 'dir.txt' is not a regular file");
    row("missing", file, "none.txt", "body_file 'none.txt' cannot be read: there is no such file");
    // big.txt holds 65 bytes against the limit of 64 passed to csv::object.
    row("over the limit", file, "big.txt", "body_file 'big.txt' is larger than 64 bytes");
    row("UTF-16 LE without a mark", file, "le.txt",
        "body_file 'le.txt' looks like UTF-16 without a byte-order mark");
    row("UTF-16 BE without a mark", file, "be.txt",
        "body_file 'be.txt' looks like UTF-16 without a byte-order mark");
    row("UTF-16 with its mark", file, "marked.txt", {}, u"ماده یک و دو"_qs);
    row("NUL byte in a body file", file, "nul.txt", "body_file 'nul.txt' holds a NUL character");
    // The file is a big-endian mark, "ab" and then one zero code unit, so the NUL is found only
    // after decoding.
    row("NUL character in a marked UTF-16 body file", file, "marked-nul.txt",
        "body_file 'marked-nul.txt' holds a NUL character");
    row("NUL in a cell", QStringLiteral("body"), QStringLiteral("a") + QChar(0) + u'b',
        "column 'body' holds a NUL character");
    // The "sub" value is a string whose text looks like a "main" key; only the second real "main"
    // in the same object is a duplicate.
    row("field twice in a list cell", QStringLiteral("subjects"),
        QStringLiteral("[{\"main\":\"a\",\"sub\":\"{\\\"main\\\":\",\"main\":\"b\"}]"),
        "column 'subjects': field 'main' is given twice");
    // The same key in two different objects, and inside nested arrays, is not given twice.
    row("same field in two objects", QStringLiteral("subjects"),
        QStringLiteral("[{\"main\":\"a\"},{\"main\":\"b\",\"sub\":[1,{\"main\":2}]}]"), {});
    // The column and the cell each hold a comma, so they split into two columns and two cells.
    row("body and body_file", QStringLiteral("body,body_file"), QStringLiteral("متن,a.txt"),
        "both body and body_file are given");
}

void TestRuleImport::csvRecords()
{
    QFETCH(QString, column);
    QFETCH(QString, cell);
    QFETCH(QString, refusal);
    QFETCH(QString, body);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir top(root.path());
    // dir.txt is a folder named like a text file, and outside lies beside folder, not in it.
    QVERIFY(top.mkpath("folder/sub") && top.mkpath("folder/dir.txt") && top.mkpath("outside"));
    const QDir folder(top.filePath("folder"));
    writeFile(top.filePath("outside/secret.txt"), "secret");
    writeFile(folder.filePath("a.txt"), u"متن"_qs);
    writeFile(folder.filePath("sub/b.txt"), u"بند"_qs);
    writeBytes(folder.filePath("big.txt"), QByteArray(65, 'x'));
    writeBytes(folder.filePath("le.txt"), utf16(u"ماده یک و دو"_qs, false));
    writeBytes(folder.filePath("be.txt"), utf16(u"ماده یک و دو"_qs, true));
    // FF FE is the little-endian byte-order mark.
    writeBytes(folder.filePath("marked.txt"), "\xFF\xFE" + utf16(u"ماده یک و دو"_qs, false));
    // A UTF-8 body with one NUL byte between its two halves.
    writeBytes(folder.filePath("nul.txt"), u"ماده یک"_qs.toUtf8() + '\0' + u"ماده دو"_qs.toUtf8());
    writeBytes(folder.filePath("marked-nul.txt"), "\xFE\xFF" + utf16(u"ab"_qs, true) + '\0' + '\0');
    // The target "a.txt" is relative, so it resolves inside the folder where the link sits.
    QVERIFY(QFile::link("a.txt", folder.filePath("alias.txt")));
    QVERIFY(QFile::link(top.filePath("outside/secret.txt"), folder.filePath("link.txt")));
    QVERIFY(QFile::link("/proc/self/environ", folder.filePath("env.txt")));
    QVERIFY(QFile::link("/dev/zero", folder.filePath("zero.txt")));
    QVERIFY(QFile::link(top.filePath("outside"), folder.filePath("away")));
    // A FIFO with no writer; opening it for reading would wait, so it must be refused by its kind.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("fifo.txt")).constData(), 0600), 0);
    if (cell == QLatin1String("ABSOLUTE"))
        cell = top.filePath("outside/secret.txt");

    const QStringList header = QStringList{"title"} + column.split(u',');
    const QStringList cells =
        QStringList{u"قانون"_qs} + (column.contains(u',') ? cell.split(u',') : QStringList{cell});
    QString refused;
    QJsonObject o;
    try {
        // Throws a Refusal for a refused record; o stays empty then.
        o = ruleio::csv::object(header, cells, folder, 64);
    } catch (const ruleio::Refusal& r) {
        refused = r.why;
    }
    if (refusal.isEmpty()) {
        QCOMPARE(refused, QString());
        QCOMPARE(o.value("body").toString(), body);
    } else {
        // The refusal is matched by contains(), so the message may hold more than the expected
        // part.
        QVERIFY2(refused.contains(refusal), qPrintable(refused));
    }
}

// The import file itself: a device or a FIFO is refused at once (a FIFO without a writer
// would wait forever, a device never ends).
void TestRuleImport::onlyRegularFilesAreOpened()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("rules.jsonl");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo}) {
        QString why;
        // On refusal openRegularFile returns -1 and fills why; on success it returns a descriptor
        // that the caller closes.
        QCOMPARE(ruleio::openRegularFile(path, &why), -1);
        QCOMPARE(why, QStringLiteral("is not a regular file"));
    }
    const QString regular = dir.filePath("regular.jsonl");
    writeFile(regular, "{}");
    QString why;
    const int fd = ruleio::openRegularFile(regular, &why);
    QVERIFY2(fd >= 0, qPrintable(why));
    ::close(fd);
}

// Bytes that are not UTF-8 text are told apart from it: UTF-16 of Persian or Latin text in
// either order, and not UTF-8 or windows-1256 text of either script.
void TestRuleImport::jsonTextIsText()
{
    const QString persian = u"{\"title\":\"قانون\"}"_qs;
    for (const bool big : {false, true}) {
        const QByteArray bytes = utf16(persian, big);
        // UTF-16 of Persian text is recognized in both byte orders, for the JSON line and for the
        // bare word.
        QVERIFY(ruleio::looksLikeUtf16(bytes.constData(), bytes.size()));
        const QByteArray word = utf16(u"قانون"_qs, big);
        QVERIFY(ruleio::looksLikeUtf16(word.constData(), word.size()));
    }
    // UTF-8 Persian, plain ASCII and single-byte text with high bytes are all expected not to look
    // like UTF-16.
    for (const QByteArray& text : {persian.toUtf8(), QByteArray("{\"title\":\"law\"}"),
                                   QByteArray("\xE3\xCA\xE4 \xCF\xE6\xE3")})
        QVERIFY(!ruleio::looksLikeUtf16(text.constData(), text.size()));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRuleImport)
#include "tst_ruleimport.moc"
