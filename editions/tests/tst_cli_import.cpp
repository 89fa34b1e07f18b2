/*
 * Tests `dorvina import` and `dorvina export` on a shared Db.mdb and a second, untouched
 * Pristine.mdb, each made with 300 rules. initTestCase imports three rules written with the letter
 * forms of published texts, and later cases rely on them and on their new group 17. Test functions
 * run in the order they are declared and share the file, so later cases see rules that earlier
 * ones added; for example, exportOfAGroup counts 930002 from csvFolder. Results are read back
 * through `dorvina sql`, and a SHA-256 digest of the database file shows that a refused import
 * wrote nothing.
 */
#include "CliRun.h"
#include "Commands.h"
#include "Database.h"
#include "SoftwareControls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

// The letter forms that published texts use, spelled out so the fixtures show which is where:
// {Y} Persian yeh U+06CC, {M} alef maksura U+0649, {K} Arabic kaf U+0643, {C} keheh U+06A9,
// {Z} ZWNJ, {T} tatweel, {S} shadda.
QString spell(QString s)
{
    const std::pair<const char*, char16_t> forms[] = {
        {"{Y}", 0x06CC}, {"{M}", 0x0649}, {"{K}", 0x0643}, {"{C}", 0x06A9},
        {"{Z}", 0x200C}, {"{T}", 0x0640}, {"{S}", 0x0651}};
    // Each marker is replaced everywhere it occurs; text without markers is returned unchanged.
    for (const auto& [marker, letter] : forms)
        s.replace(QLatin1String(marker), QString(QChar(letter)));
    return s;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failing QVERIFY returns from this helper only, so the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray line(const QJsonObject& o)
{
    // One compact JSON object followed by a line feed: one record of a JSON Lines file.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QString sqlValue(const QString& statement, const QString& db = QStringLiteral("Db.mdb"))
{
    const Result r = dorvinaCli({"sql", "--db", db, statement});
    return r.out.split(u'\n').value(1);
}

QStringList sqlRows(const QString& statement, const QString& db = QStringLiteral("Db.mdb"))
{
    QStringList rows = dorvinaCli({"sql", "--db", db, statement}).out.split(u'\n');
    // Only the header is dropped; the empty piece after the final line feed stays, which is why
    // csvFolder expects a trailing empty string.
    rows.removeFirst();
    return rows;
}

QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened gives an empty digest.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The ids of the rules `dorvina search` lists.
QList<qint64> found(const QStringList& args)
{
    const Result r = dorvinaCli(QStringList{"search"} + args);
    QList<qint64> ids;
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        ids << lines[i].section(u'\t', 1, 1).toLongLong();
    // Sorted, so the order in which search prints its rows does not matter.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Three rules of our own, written as published texts write them.
QByteArray fixture()
{
    // The first and third rules share this group title; the second spells it with alef maksura.
    // exportOfAGroup later finds all three under group 17, so both spellings end up in the same
    // group.
    const QString group = spell("مصوبات آزما{Y}ش{Y}");
    QByteArray out;
    // The three approval dates use three different sets of digits, and the second date is not
    // zero-padded.
    out += line({{"id", 910001},
                 {"title", spell("قانون حما{Y}ت از آزاد{M}{Z}ها{M} مل{M}")},
                 {"group", group},
                 {"approval_date", QStringLiteral("۱۳۹۲/۰۲/۱۵")},
                 {"body", spell("ماده ۱ - شورا{M} نگهبان بر اجرا{M} ا{Y}ن قانون نظارت م{M}{Z} "
                                "{K}ند.\nماده ٢ - ا{Y}ن قانون در ۱۳۹۲/۰۲/۱۵ به تصو{Y}ب رس{Y}د.")}});
    // This body is HTML, and its title glues words with ZWNJ.
    out += line({{"id", 910002},
                 {"title", spell("آ{Y}{Y}ن{Z}نامه{Z} اجرا{Y}{Y} رهبر{M} {K}شور")},
                 {"group", spell("مصوبات آزما{M}ش{M}")},
                 {"approval_date", QStringLiteral("1392/3/1")},
                 {"body", spell("<p>جمهور{Y} اسلام{Y} ا{Y}ران: مؤ{K}{S}د است {K}ه ن{Y}روها{Y} "
                                "مسلح تابع رهبر{Y} باشند.</p>")}});
    // The title stretches a word with repeated tatweels.
    out += line({{"id", 910003},
                 {"title", spell("مصوبه شـــورا{Y} عال{Y} {C}ار")},
                 {"group", group},
                 {"approval_date", QStringLiteral("١٣٩٢/٠٤/٠١")},
                 {"body", spell("دولت م{Y}{Z}تواند برنامه{Z} ها{Y} توسعه را {K}ه در {K}شور "
                                "اجرا م{Y} شود، بازنگر{M} {K}ند.")}});
    return out;
}

} // namespace

class TestCliImport : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString fixtureGroup;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QCOMPARE(dorvinaCli({"makedb", "--rules", "300"}).status, 0);
        QCOMPARE(dorvinaCli({"makedb", "--rules", "300", "--out", "Pristine.mdb"}).status, 0);
        writeFile("fixture.jsonl", fixture());
        const Result r = dorvinaCli({"import", "fixture.jsonl"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains("3 rules read"), qPrintable(r.out));
        // The fixture's group title matches no existing group, so the import creates one, and it
        // gets Id 17.
        QVERIFY2(r.out.contains("new group 17 "), qPrintable(r.out));
        // The report counts each kind of change the normalisation made across the three rules.
        QVERIFY2(r.out.contains("normalised: yeh 34, digits 26, tatweel 3, marks 1, letter forms "
                                "0, joints 3, line breaks 1, invisible 0, outside the code page "
                                "0\n"),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains("search index: brought up to date for 3 rules"), qPrintable(r.out));
        fixtureGroup = QStringLiteral("17");
    }

    // Typed on a Persian keyboard (yeh U+06CC, keheh U+06A9, ZWNJ), each word is found where
    // the published text put it, with and without similar letters.
    void foundFromAPersianKeyboard_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("place");
        QTest::addColumn<QList<qint64>>("rules");
        // place selects where the term is searched: 0 the title, 1 the body, 2 both.
        const QList<qint64> first{910001}, second{910002}, third{910003};
        QTest::newRow("title: yeh as alef maksura, ZWNJ")
            << "آزادی‌های ملی" << 0 << first;
        QTest::newRow("title: glued ZWNJ") << "آیین‌نامه" << 0 << second;
        QTest::newRow("title: tatweel, keheh") << "شورای عالی کار" << 0 << third;
        QTest::newRow("title: kaf") << "کشور" << 0 << second;
        QTest::newRow("body: alef maksura") << "شورای نگهبان" << 1 << first;
        QTest::newRow("body: Persian yeh, HTML") << "جمهوری اسلامی" << 1 << second;
        QTest::newRow("body: shadda, kaf") << "مؤکد" << 1 << second;
        QTest::newRow("body: spaced ZWNJ") << "برنامه‌های توسعه" << 1 << third;
        QTest::newRow("body: spaced, typed glued") << "می‌شود" << 1 << third;
        QTest::newRow("body: glued, typed spaced") << "می تواند" << 1 << third;
        QTest::newRow("body: Persian digits") << "۱۳۹۲/۰۲/۱۵" << 1 << first;
        QTest::newRow("both: yeh in title and body") << "رهبری" << 2 << second;
        // The kaf word is in the title of 910002 and the body of 910003, so both are found.
        QTest::newRow("both: kaf in title and body") << "کشور" << 2 << (second + third);
        QTest::newRow("both: ملی") << "ملی" << 2 << first;
    }
    void foundFromAPersianKeyboard()
    {
        QFETCH(QString, term);
        QFETCH(int, place);
        QFETCH(QList<qint64>, rules);
        // Both modes must find the same rules, so these matches come from the text stored at
        // import, not only from the matching of similar letters at search time.
        for (const bool similar : {true, false}) {
            QStringList args{"--term",  term,        "--place", QString::number(place),
                             "--group", fixtureGroup};
            if (!similar)
                args << "--no-similar";
            QCOMPARE(found(args), rules);
        }
    }

    // The counts the charts read, the dates the search panel offers and the word index follow
    // the rules at once.
    void derivedDataFollows()
    {
        // The count for dore 8 before the import; the late file must raise it by exactly one.
        const QString before = sqlValue("select RuleCount from RulesReport where dore=8");
        writeFile("late.jsonl", line({{"title", "قانون واژه‌نادر"},
                                      {"group", 2},
                                      {"approval_date", "1399/05/05"},
                                      {"body", "ماده واحده - زرپرنگار"}})
                                    + line({{"title", "قانون دوره هشتم"},
                                            {"group", 2},
                                            {"approval_date", "1389/01/01"}}));
        const Result r = dorvinaCli({"import", "late.jsonl"});
        QCOMPARE(r.status, 0);
        QCOMPARE(sqlValue("select RuleCount from RulesReport where dore=8").toInt(),
                 before.toInt() + 1);
        // The 1399 rule is the only one of that year in group 2, so its yearly count is 1.
        QCOMPARE(sqlValue("select Tedad from AmarWithOwners where Sal='1399' and RuleGroup=2"),
                 QStringLiteral("1"));
        // The upper date bound that search offers now reaches the newest approval date.
        QVERIFY(dorvinaCli({"search", "--statement"}).out.contains("ApprovalDate<='1399/05/05'"));
        const Result body = dorvinaCli(
            {"sql", "--verbose", "select Title from Rules where Body like '%زرپرنگار%'"});
        // --verbose reports on stderr that the word index served the LIKE, and the rare word is
        // found right after the import.
        QCOMPARE(body.err, QStringLiteral("search index: in use\n"));
        QCOMPARE(body.out, QStringLiteral("Title\nقانون واژه‌نادر\n"));
    }

    // A program that has the database open goes on, and its next statement sees the new rule
    // (through its word index as well).
    void openProgramSeesNewRules()
    {
        // This connection is opened before the import and stays open through it; each call of
        // count makes a new Query on the same connection.
        Connection program;
        program.setConnectionString(TSoftwareControls::ConnectionStringFor("Db.mdb"));
        const auto count = [&program] {
            Query q(program);
            q.setSql("select count(*) from Rules where Body like '%کهرباسنج%'");
            q.open();
            return q.field(0).asInteger();
        };
        QCOMPARE(count(), 0);
        writeFile("open.jsonl", line({{"title", "قانون سنجش"},
                                      {"group", 3},
                                      {"approval_date", "1390/01/01"},
                                      {"body", spell("کهرباسنج{Y} نو")}}));
        QCOMPARE(dorvinaCli({"import", "open.jsonl"}).status, 0);
        QCOMPARE(count(), 1);
        // The open connection's plan names the index with one word and one rule, so its index has
        // taken in the new rule too.
        QCOMPARE(program.explain("select Id from Rules where Body like '%کهرباسنج%'"),
                 QStringList{"Body like '%کهرباسنج%': index (1 words, 1 rules)"});
    }

    // A mistake anywhere stops the import with its line and leaves the file as it was.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QByteArray good =
            line({{"title", "قانون خوب"}, {"group", 2}, {"approval_date", "1380/01/01"}});
        // Builds a valid rule and overwrites or adds the given fields, so each row changes only
        // what it tests.
        const auto rule = [](QJsonObject extra) {
            QJsonObject o{{"title", "قانون"}, {"group", 2}, {"approval_date", "1380/01/01"}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                o.insert(it.key(), it.value());
            return line(o);
        };
        // The first line is valid, but it is not written either: one mistake leaves the whole
        // import unwritten.
        QTest::newRow("malformed JSON")
            << good + "{\"title\": \"x\",\n"
            << QStringList() << "bad.jsonl line 2: malformed JSON at byte";
        QTest::newRow("missing title")
            << good + line({{"group", 2}, {"approval_date", "1380/01/01"}}) << QStringList()
            << "line 2: the title is missing";
        // The date in Persian digits is reported in Latin digits. 1390 is not a leap year, so its
        // twelfth month has no day 30.
        QTest::newRow("not a leap year")
            << rule({{"approval_date", "۱۳۹۰/۱۲/۳۰"}}) << QStringList()
            << "line 1: approval_date '1390/12/30' does not exist in the solar calendar: 1390 "
               "is not a leap year";
        QTest::newRow("short month")
            << rule({{"approval_date", "1391/07/31"}}) << QStringList() << "month 7 has 30 days";
        QTest::newRow("group neither id nor title")
            << rule({{"group", true}}) << QStringList()
            << "'group' must be a group id (a number) or a group title (a text)";
        QTest::newRow("group id that does not exist")
            << rule({{"group", 99}}) << QStringList() << "there is no group 99";
        // Read from Db.mdb while the data table is built, so the row names an Id that is stored.
        const qint64 existing = sqlValue("select min(Id) from Rules").toLongLong();
        QTest::newRow("existing id")
            << good + rule({{"id", existing}}) << QStringList()
            << QStringLiteral("line 2: rule %1 is in the database already").arg(existing);
        // A duplicate inside one file is refused even with --replace, and the message points back
        // to the first line.
        QTest::newRow("id twice") << rule({{"id", 800001}}) + rule({{"id", 800001}})
                                  << QStringList{"--replace"}
                                  << "line 2: rule 800001 is in this import already (bad.jsonl "
                                     "line 1)";
        QTest::newRow("unknown field")
            << rule({{"titel", "x"}}) << QStringList() << "unknown field 'titel'";
        QTest::newRow("repeal of an unknown rule")
            << rule({{"repeals", QJsonArray{QJsonObject{{"rule", 777777}}}}}) << QStringList()
            << "line 1: rule 777777 of a repeal relation is neither in the database nor in "
               "this import";
        // (64 << 20) + 1 = 67,108,865 spaces: one byte over the limit.
        QTest::newRow("a line over 64 MB")
            << good + QByteArray((64 << 20) + 1, ' ') + '\n'
            << QStringList() << "line 2: the line is longer than 64 MB";
        QTest::newRow("NUL character from an escape")
            << good + "{\"title\":\"a\\u0000b\",\"group\":2,\"approval_date\":\"1380/01/01\"}\n"
            << QStringList() << "line 2: 'title' holds a NUL character";
        QTest::newRow("NUL character in a group title")
            << rule({{"group", QStringLiteral("a") + QChar(0)}}) << QStringList()
            << "line 1: 'group' holds a NUL character";
        // Counting from 1, the NUL is byte 12: `{"title":"a` takes bytes 1 to 11.
        QTest::newRow("raw NUL byte in a string")
            << good + "{\"title\":\"a" + '\0'
                   + "b\",\"group\":2,\"approval_date\":\"1380/01/01\"}\n"
            << QStringList() << "line 2: a NUL byte at byte 12, which JSON does not allow";
        // Each UTF-16 code unit is written low byte first, with no byte-order mark.
        QByteArray wide;
        for (const QChar c : QString::fromUtf8(good))
            wide += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
        QTest::newRow("UTF-16 without a mark")
            << wide << QStringList() << "line 1: looks like UTF-16; JSON Lines are UTF-8";
        QTest::newRow("UTF-16 with a mark")
            << "\xFF\xFE" + wide << QStringList() << "line 1: looks like UTF-16";
        QTest::newRow("field twice") << good
                                            + "{\"title\":\"a\",\"group\":2,\"title\":\"b\","
                                              "\"approval_date\":\"1380/01/01\"}\n"
                                     << QStringList() << "line 2: field 'title' is given twice";
        QTest::newRow("field twice, once escaped")
            << QByteArray("{\"title\":\"a\",\"group\":2,\"t\\u0069tle\":\"b\",\"approval_date\":"
                          "\"1380/01/01\"}\n")
            << QStringList() << "line 1: field 'title' is given twice";
        // A QJsonObject cannot hold a key twice, so the second "main" is added to the serialised
        // text.
        QTest::newRow("nested field twice")
            << rule({{"subjects", QJsonArray{QJsonObject{{"main", "x"}}}}})
                   .replace("\"main\":\"x\"", "\"main\":\"x\",\"main\":\"y\"")
            << QStringList() << "line 1: field 'main' is given twice";
        QTest::newRow("rule repealing itself")
            << rule({{"id", 800002}, {"repeals", QJsonArray{QJsonObject{{"rule", 800002}}}}})
            << QStringList() << "line 1: rule 800002 repeals itself";
        QTest::newRow("rule repealed by itself")
            << good
                   + rule(
                       {{"repealed_by", QJsonArray{QJsonObject{{"rule", 800003}}}}, {"id", 800003}})
            << QStringList() << "line 2: rule 800003 repeals itself";
        QTest::newRow("two rules repealing each other")
            << rule({{"id", 800004}, {"repeals", QJsonArray{QJsonObject{{"rule", 800005}}}}})
                   + rule({{"id", 800005}, {"repeals", QJsonArray{QJsonObject{{"rule", 800004}}}}})
            << QStringList() << "line 2: rules 800004 and 800005 would repeal each other";
        QTest::newRow("repealing and repealed by the same rule")
            << rule({{"id", 800006},
                     {"repeals", QJsonArray{QJsonObject{{"rule", 800007}}}},
                     {"repealed_by", QJsonArray{QJsonObject{{"rule", 800007}}}}})
                   + rule({{"id", 800007}})
            << QStringList() << "line 1: rules 800006 and 800007 would repeal each other";
        // Finds a stored relation between two rules, lower Id repealing higher. The row below
        // gives the repealed rule an import that repeals its repealer, which would close a cycle
        // of two.
        const QStringList relation =
            sqlValue("select top 1 NasekhId, mansokhid from JadvaleNaskh where NasekhId in "
                     "(select Id from Rules) and mansokhid in (select Id from Rules) and "
                     "NasekhId < mansokhid order by id")
                .split(u'\t');
        // The lookup must return both Ids, or the row built from it would mean nothing.
        QCOMPARE(relation.size(), 2);
        QTest::newRow("repealing a rule that repeals it in the database")
            << rule({{"id", relation[1].toLongLong()},
                     {"repeals", QJsonArray{QJsonObject{{"rule", relation[0].toLongLong()}}}}})
            << QStringList{"--replace"}
            << QStringLiteral("line 1: rules %1 and %2 would repeal each other")
                   .arg(relation[0], relation[1]);
        QByteArray many;
        for (int i = 1; i < 100000; ++i)
            many += "{\"title\":\"ق" + QByteArray::number(i)
                    + "\",\"group\":2,\"approval_date\":\"1380/01/01\"}\n";
        QTest::newRow("the last of 100,000 lines")
            << many + "{\"title\":\"ق\",\"group\":2,\"approval_date\":\"1380/13/01\"}\n"
            << QStringList() << "line 100000: approval_date '1380/13/01' does not exist";
    }
    void badInputChangesNothing()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        writeFile("bad.jsonl", input);
        const QByteArray before = fileDigest("Db.mdb");
        const Result r = dorvinaCli(QStringList{"import"} + options + QStringList{"bad.jsonl"});
        // Every bad input is a refusal, status 2.
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.endsWith("; nothing was written\n"));
        QCOMPARE(fileDigest("Db.mdb"), before);
    }

    // Files that are not files of text: refused at once, without a read that waits or never
    // ends.
    void onlyRegularFiles()
    {
        // The FIFO has no writer and /dev/zero has no end; both must be refused with the same
        // message.
        QVERIFY(::mkfifo("pipe.jsonl", 0600) == 0);
        for (const char* file : {"/dev/zero", "pipe.jsonl"}) {
            const QByteArray before = fileDigest("Db.mdb");
            const Result r = dorvinaCli({"import", file});
            QCOMPARE(r.status, 2);
            QVERIFY2(r.err.contains(": is not a regular file; nothing was written"),
                     qPrintable(r.err));
            QCOMPARE(fileDigest("Db.mdb"), before);
        }
    }

    // An import of nothing leaves the file as it was, to the byte.
    void emptyImportLeavesTheFile_data()
    {
        QTest::addColumn<QByteArray>("input");
        // folder true imports a folder holding rules.csv with only its header.
        QTest::addColumn<bool>("folder");
        QTest::newRow("no bytes") << QByteArray() << false;
        QTest::newRow("blank lines") << QByteArray("\n  \r\n\t\n") << false;
        QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF\n") << false;
        QTest::newRow("CSV header alone") << QByteArray("id,title,group,approval_date\r\n") << true;
    }
    void emptyImportLeavesTheFile()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, folder);
        // The folder is made again for each row, so no earlier row's file is left in it.
        QDir("empty").removeRecursively();
        QDir().mkdir("empty");
        const QString file = folder ? QStringLiteral("empty") : QStringLiteral("empty/none.jsonl");
        writeFile(folder ? QStringLiteral("empty/rules.csv") : file, input);
        const QByteArray before = fileDigest("Db.mdb");
        const Result r = dorvinaCli({"import", file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith("0 rules read"), qPrintable(r.out));
        QVERIFY2(r.out.contains("search index: up to date"), qPrintable(r.out));
        // Reading zero rules leaves the file byte for byte as it was.
        QCOMPARE(fileDigest("Db.mdb"), before);
    }

    // The folder form's mistakes name the CSV's line: files outside the folder, or not files,
    // a column twice, a body given twice, text that is not text.
    void csvMistakesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        const QByteArray header = "title,group,approval_date,body_file\r\n";
        const QByteArray good = "قانون,2,1380/01/01,a.txt\r\n";
        QTest::newRow("parent folder")
            << header + good + "قانون,2,1380/01/01,../secret.txt\r\n"
            << "rules.csv line 3: body_file '../secret.txt' lies outside the folder";
        QTest::newRow("absolute path")
            << header + "قانون,2,1380/01/01,"
                   + QDir::current().absoluteFilePath("secret.txt").toUtf8()
            << "rules.csv line 2: body_file '" + QDir::current().absoluteFilePath("secret.txt")
                   + "' must name a file in the folder";
        // passwd.txt is a symbolic link to secret.txt in the parent folder.
        QTest::newRow("link to a file outside")
            << header + "قانون,2,1380/01/01,passwd.txt\r\n"
            << "rules.csv line 2: body_file 'passwd.txt' lies outside the folder";
        // up is a symbolic link to the parent folder itself.
        QTest::newRow("linked folder")
            << header + "قانون,2,1380/01/01,up/secret.txt\r\n"
            << "rules.csv line 2: body_file 'up/secret.txt' lies outside the folder";
        QTest::newRow("FIFO") << header + good + good + "قانون,2,1380/01/01,fifo.txt\r\n"
                              << "rules.csv line 4: body_file 'fifo.txt' is not a regular file";
        QTest::newRow("UTF-16 body file")
            << header + "قانون,2,1380/01/01,wide.txt\r\n"
            << "rules.csv line 2: body_file 'wide.txt' looks like UTF-16 without a byte-order "
               "mark";
        QTest::newRow("column twice") << QByteArray("title,group,approval_date,title\r\n"
                                                    "قانون,2,1380/01/01,قانون دوم\r\n")
                                      << "rules.csv line 1: column 'title' is named twice";
        QTest::newRow("body and body_file")
            << QByteArray(
                   "title,group,approval_date,body,body_file\r\nقانون,2,1380/01/01,متن,a.txt\r\n")
            << "rules.csv line 2: both body and body_file are given";
        QTest::newRow("NUL in a cell") << header + "قان" + '\0' + "ون,2,1380/01/01,a.txt\r\n"
                                       << "rules.csv line 2: column 'title' holds a NUL character";
        // The length is given explicitly because the bytes hold NULs: "title\r\n" in UTF-16
        // little-endian takes 14 bytes.
        QTest::newRow("UTF-16 CSV") << QByteArray("t\0i\0t\0l\0e\0\r\0\n\0", 14)
                                    << "rules.csv: looks like UTF-16 without a byte-order mark";
    }
    void csvMistakesChangeNothing()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        writeFile("secret.txt", "secret");
        // Clearing the folder first lets the links and the FIFO below be made again for every row.
        QDir("csv").removeRecursively();
        QDir().mkdir("csv");
        writeFile("csv/rules.csv", csv);
        writeFile("csv/a.txt", "متن");
        writeFile("csv/wide.txt",
                  QByteArray::fromHex("4506 2a06 4606 2000 4506 2a06 4606")); // متن متن
        QVERIFY(QFile::link(QDir::current().absoluteFilePath("secret.txt"), "csv/passwd.txt"));
        QVERIFY(QFile::link(QDir::currentPath(), "csv/up"));
        QVERIFY(::mkfifo("csv/fifo.txt", 0600) == 0);
        const QByteArray before = fileDigest("Db.mdb");
        const Result r = dorvinaCli({"import", "csv"});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The content of secret.txt must not appear in the error text.
        QVERIFY(!r.err.contains("secret\n"));
        QCOMPARE(fileDigest("Db.mdb"), before);
    }

    // Directional marks where published texts put a joint or nothing: the words are found
    // as typed, and the report counts the marks.
    void directionalMarks()
    {
        // Five directional marks: in the title, one right-to-left mark before a space; in the
        // body, one at the start, one between the two parts of the compound, one before the line
        // break and a left-to-right mark at the end.
        writeFile("marks.jsonl",
                  line({{"id", 905001},
                        {"title", QStringLiteral("نظر شورای\u200F نگهبان")},
                        {"group", 2},
                        {"approval_date", "1380/01/01"},
                        {"body", QStringLiteral("\u200Fآیین\u200Fنامه\u200F\nآمد\u200E")}}));
        const Result r = dorvinaCli({"import", "marks.jsonl"});
        QCOMPARE(r.status, 0);
        // The counts fit four marks removed and the one inside the compound becoming a joint,
        // which lets the ZWNJ-spelled word be found below.
        QVERIFY2(r.out.contains("directional marks: removed 4, made joints 1\n"),
                 qPrintable(r.out));
        // The stored title has no mark, and its yeh is in the form shown in the expected text.
        QCOMPARE(sqlValue("select Title from Rules where Id=905001"),
                 QStringLiteral("نظر شوراي نگهبان"));
        QCOMPARE(found({"--term", "شورای نگهبان", "--place", "0", "--group", "2"}),
                 QList<qint64>{905001});
        QCOMPARE(found({"--term", "آیین‌نامه", "--place", "1", "--from", "1380/01/01",
                        "--to", "1380/01/01"}),
                 QList<qint64>{905001});
    }

    // Broken markup is kept as given; a 5 MB body goes in and is searchable at once.
    void bodiesAsGiven()
    {
        // The unclosed tags and the script element are stored as given.
        const QString broken = "<p>متن <b>ناتمام<script>alert(1)</script><table><tr>";
        QByteArray big = "<html><body>";
        // The loop stops at or past 5 << 20 = 5,242,880 bytes; the one rare word comes last, so
        // finding it shows the index covers the end of a large body.
        while (big.size() < 5 << 20)
            big += "<p>بند قانون نمونه و متن طولانی آن</p>\r\n";
        big += "<p>سنگ‌نبشته</p></body></html>";
        writeFile("bodies.jsonl", line({{"id", 920001},
                                        {"title", "الف"},
                                        {"group", 2},
                                        {"approval_date", "1380/01/01"},
                                        {"body", broken}})
                                      + line({{"id", 920002},
                                              {"title", "ب"},
                                              {"group", 2},
                                              {"approval_date", "1380/01/01"},
                                              {"body", QString::fromUtf8(big)}}));
        QCOMPARE(dorvinaCli({"import", "bodies.jsonl"}).status, 0);
        QCOMPARE(sqlValue("select Body from Rules where Id=920001"), broken);
        QCOMPARE(found({"--term", "سنگ‌نبشته", "--place", "1", "--from", "1380/01/01",
                        "--to", "1380/01/01"}),
                 QList<qint64>{920002});
    }

    // Without --replace an existing id is refused (above); with it the rule is rewritten, and
    // a rule given as it is stored is left alone. A dry run writes nothing.
    void replaceAndDryRun()
    {
        // The line has no body, so replacing 910003 leaves its stored Body empty: fields missing
        // from the line do not keep their old values.
        writeFile("one.jsonl", line({{"id", 910003},
                                     {"title", "مصوبه تازه"},
                                     {"group", 17},
                                     {"approval_date", "1392/04/01"}}));
        const QByteArray before = fileDigest("Db.mdb");
        Result r = dorvinaCli({"import", "--dry-run", "--replace", "one.jsonl"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith("dry run, nothing written: 1 rules read"), qPrintable(r.out));
        QCOMPARE(fileDigest("Db.mdb"), before);
        r = dorvinaCli({"import", "--replace", "one.jsonl"});
        QVERIFY2(r.out.contains("0 added, 1 replaced, 0 unchanged"), qPrintable(r.out));
        QCOMPARE(sqlValue("select Title from Rules where Id=910003"), QStringLiteral("مصوبه تازه"));
        QCOMPARE(sqlValue("select Body from Rules where Id=910003"), QString());
        // The stored rule now equals the line, so a second replace counts it as unchanged.
        r = dorvinaCli({"import", "--replace", "one.jsonl"});
        QVERIFY2(r.out.contains("0 added, 0 replaced, 1 unchanged"), qPrintable(r.out));
    }

    // The folder form: a CSV of the fields and the bodies in files, one of them in
    // windows-1256.
    void csvFolder()
    {
        QDir().mkdir("folder");
        // The CSV doubles quotes inside a quoted cell and has a comma inside one. It gives one
        // date in Persian digits without zero-padding, names group 17 by its title, and holds the
        // executors as a JSON array of text.
        writeFile(
            "folder/rules.csv",
            QStringLiteral("id,title,group,approval_date,body_file,notice_number,executors\r\n"
                           "930001,\"قانون \"\"نمونه\"\"، اول\",2,۱۳۸۰/۱/۲,a.txt,۱۲۳/ت,"
                           "\"[\"\"وزارت کشور\"\"]\"\r\n"
                           "930002,آیین‌نامه دوم,مصوبات "
                           "آزمایشی,1380/01/03,b.htm,,\r\n")
                .toUtf8());
        // a.txt is seven windows-1256 bytes, decoded on import.
        writeFile("folder/a.txt", QByteArray("\xE3\xCA\xE4 \xCF\xE6\xE3", 7)); // متن دوم
        writeFile("folder/b.htm", QStringLiteral("<p>بند یک</p>").toUtf8());
        const Result r = dorvinaCli({"import", "folder"});
        QCOMPARE(r.err, QString());
        // Persian digits and an unpadded date are stored as 1380/01/02, the group title becomes Id
        // 17, the yeh of the second row takes the stored form, and the last empty string comes
        // from the final line feed.
        QCOMPARE(
            sqlRows("select Id, Title, RuleGroup, ApprovalDate, Body from Rules where Id>=930001 "
                    "order by Id"),
            (QStringList{"930001\tقانون \"نمونه\"، اول\t2\t1380/01/02\tمتن دوم",
                         "930002\tآيين‌نامه دوم\t17\t1380/01/03\t<p>بند يک</p>",
                         ""}));
        // notice_number lands in Shenasname.ShomareEblaghie, and each executor becomes a Mojrian
        // row.
        QCOMPARE(sqlValue("select ShomareEblaghie from Shenasname where RuleId=930001"),
                 QStringLiteral("123/ت"));
        QCOMPARE(sqlValue("select Name from Mojrian where RuleId=930001"),
                 QStringLiteral("وزارت کشور"));
    }

    // Exported and imported into a database without its rules, the demo corpus comes back
    // the same, and the normalisation finds nothing to change.
    void exportImportIsTheIdentity()
    {
        Result r = dorvinaCli({"export", "--db", "Pristine.mdb", "all.jsonl"});
        QCOMPARE(r.status, 0);
        // Pristine.mdb was never imported into, so it still has the 300 generated rules.
        QVERIFY(r.out.startsWith("wrote 300 rules"));
        QVERIFY(QFile::copy("Pristine.mdb", "Empty.mdb"));
        // Only these five tables are emptied; RuleGroups stays, so imported rules find their
        // groups by the same Ids and no group is created.
        for (const char* table : {"Rules", "Shenasname", "Mojrian", "Mozoee", "JadvaleNaskh"})
            QCOMPARE(dorvinaCli({"sql", "--db", "Empty.mdb",
                                 QStringLiteral("delete from %1").arg(QLatin1String(table))})
                         .status,
                     0);
        r = dorvinaCli({"import", "--db", "Empty.mdb", "all.jsonl"});
        QCOMPARE(r.err, QString());
        // Zero counts in every kind show the exported text needs no normalisation.
        QVERIFY2(r.out.contains("300 added")
                     && r.out.contains("yeh 0, digits 0, tatweel 0, "
                                       "marks 0, letter forms 0, joints 0, "
                                       "line breaks 0, invisible 0, "
                                       "outside the code page 0"),
                 qPrintable(r.out));
        const char* const dumps[] = {
            "select Id, Title, ApprovalDate, RuleGroup, Mansokh, Body from Rules order by Id",
            "select RuleId, TarikheTasvib, ShomareEblaghie, TarikheEblaghie, TarikheEmza, "
            "ShomareSabteRooznameRasmi, ShomareParvande, TarikheEnteshar from Shenasname order "
            "by Id",
            "select RuleId, Name from Mojrian order by Id",
            "select RuleId, Asli, Fari, Description from Mozoee order by Id",
            "select NasekhId, mansokhid, Nasekh, NasekhDate, Mansokh, mansokhdate, Description "
            "from JadvaleNaskh order by NasekhId, mansokhid",
            "select Id, GroupTitle from RuleGroups order by Id"};
        for (const char* dump : dumps)
            QCOMPARE(sqlRows(dump, "Empty.mdb"), sqlRows(dump, "Pristine.mdb"));
        QCOMPARE(dorvinaCli({"export", "--db", "Empty.mdb", "again.jsonl"}).status, 0);
        QFile a("all.jsonl"), b("again.jsonl");
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // A second export must be byte for byte the same as the first.
        QCOMPARE(b.readAll(), a.readAll());
        r = dorvinaCli({"import", "--db", "Pristine.mdb", "--replace", "all.jsonl"});
        // Replacing with the same file changes none of the 300 rules.
        QVERIFY2(r.out.contains("0 added, 0 replaced, 300 unchanged"), qPrintable(r.out));
    }

    void exportOfAGroup()
    {
        const Result r = dorvinaCli({"export", "--group", "17", "group.jsonl"});
        QCOMPARE(r.status, 0);
        QFile f("group.jsonl");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Four rules and the empty piece after the last line feed.
        QCOMPARE(lines.size(), 5); // 910001..910003, 930002, and the end
        // The exported group title is the stored form of the title.
        QCOMPARE(QJsonDocument::fromJson(lines[0]).object().value("group").toString(),
                 QStringLiteral("مصوبات آزمايشي"));
        // Exporting a group that does not exist is refused with status 2.
        QCOMPARE(dorvinaCli({"export", "--group", "99", "x.jsonl"}).status, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"
