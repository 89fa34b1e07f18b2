/*
 * Exercises the data engine with Qt Test at two levels: LIKE matching on its own through
 * jet::LikePattern, and whole statements run through Connection and Query. Each database slot
 * builds its own test::TestDatabase fixture and Connection, so no state passes from one slot to
 * the next. The anonymous-namespace helper column() runs a statement and returns its first column
 * as text, and most comparisons use it. Data-driven slots pair an x_data table with a slot x that
 * reads the columns by name with QFETCH. Further slots cover errors reported as DbError, a damaged
 * file that can be read but never written, and writers that wait on a locked file.
 */
#include "Database.h"
#include "JetLike.h"
#include "TestDatabase.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <thread>

using namespace dorvina;

namespace {

// Opens sql on a fresh Query and walks from first() to eof(), collecting field 0 of each row as
// text. An empty result gives an empty list, and any DbError from open() or field() passes up to
// the calling test.
QStringList column(Connection& db, const QString& sql)
{
    Query q(db);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

} // namespace

// Each private slot is one test case run in declaration order by QTEST_APPLESS_MAIN.
class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    // In these patterns % matches any run, _ matches one character, and [..] is a class with
    // ranges and ! for negation, while * is literal. Matching covers the whole text, so a pattern
    // without a leading % fails when the word is not at the start.
    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("run") << "%نفت%"
                             << "قانون نفت و گاز" << true;
        QTest::newRow("run misses") << "%نفت%"
                                    << "قانون گاز" << false;
        QTest::newRow("anchored start") << "نفت%"
                                        << "قانون نفت" << false;
        QTest::newRow("anchored end") << "%نفت"
                                      << "قانون نفت" << true;
        // _ stands for exactly one character, so a three-letter pattern matches a three-letter
        // word and refuses a four-letter one.
        QTest::newRow("one character") << "ن_ت"
                                       << "نفت" << true;
        QTest::newRow("one character, not two") << "ن_ت"
                                                << "نفست" << false;
        // The class lists both kaf code points, so text spelled with either form matches. Outside
        // a class, Persian letters compare exactly, as a row further down shows.
        QTest::newRow("kaf class, either kaf") << "[كک]شور"
                                               << "كشور" << true;
        QTest::newRow("kaf class, keheh") << "[كک]شور"
                                          << "کشور" << true;
        // The class holds a space and a zero-width non-joiner, so the joined spelling of the word
        // also matches.
        QTest::newRow("space class takes ZWNJ") << "آيين[ ‌]نامه"
                                                << "آيين‌نامه" << true;
        QTest::newRow("negated class") << "a[!0-9]c"
                                       << "abc" << true;
        QTest::newRow("negated class refuses") << "a[!0-9]c"
                                               << "a5c" << false;
        QTest::newRow("range") << "[a-c]x"
                               << "bx" << true;
        // Latin letters compare without case, both in literal runs and inside class ranges. In the
        // next row, b falls in A-C once its capital B is tried.
        QTest::newRow("Latin case blind") << "%OIL law%"
                                          << "Oil Law" << true;
        QTest::newRow("Latin case blind in a class") << "[A-C]x"
                                                     << "bx" << true;
        // A range holds the code points between its ends; only a Latin letter is also tried
        // in its other case.
        QTest::newRow("range over a non-letter: times sign") << "[À-Þ]"
                                                             << "×" << true;
        // × (U+00D7) lies inside À-Þ (U+00C0 to U+00DE) and ÷ (U+00F7) lies outside it; neither is
        // a letter, so no other case is tried.
        QTest::newRow("range over a non-letter: division sign") << "[À-Þ]"
                                                                << "÷" << false;
        // é (U+00E9) lies outside the range, but its capital É (U+00C9) lies inside, so it
        // matches.
        QTest::newRow("accented small letter in a capital range") << "[À-Þ]"
                                                                  << "é" << true;
        // 0-Z spans U+0030 to U+005A. Both [ (U+005B) and _ (U+005F) lie just past it, and neither
        // has another case to try.
        QTest::newRow("underscore after Z") << "[0-Z]"
                                            << "_" << false;
        QTest::newRow("bracket after Z") << "[0-Z]"
                                         << "[" << false;
        // q (U+0071) lies outside 0-Z, but Q (U+0051) lies inside, so it matches.
        QTest::newRow("small letter in a range of capitals") << "[0-Z]"
                                                             << "q" << true;
        // Negation applies after the other case is tried: Q falls in A-Z, so the negated class
        // refuses q.
        QTest::newRow("negated range, letter's other case inside") << "[!A-Z]"
                                                                   << "q" << false;
        // The two yeh forms are different code points, and Persian letters are not folded, so the
        // run finds nothing.
        QTest::newRow("Persian is exact") << "%ي%"
                                          << "ی" << false;
        QTest::newRow("star is literal") << "a*"
                                         << "abc" << false;
        // The row expects a[]b to match ab, so an empty class takes up no character of the text.
        QTest::newRow("empty class matches nothing") << "a[]b"
                                                     << "ab" << true;
        // The first ab after % is not the one that leads into the final abc, so the matcher must
        // retry later starting points instead of committing to the first.
        QTest::newRow("backtracking over repeats") << "%ab%abc"
                                                   << "ababxabab abc" << true;
        // A run of plain letters after "%" is searched for whole: the first place it starts
        // may not be the one that matches.
        QTest::newRow("run searched whole, later occurrence") << "%نفت خام_"
                                                              << "نفت خام نفت خام؟" << true;
        // The run of three letters first fails at the third letter of the text, where a third nun
        // stands instead of feh. The search must resume one letter later, not after the failed
        // part, to find the run at the second letter.
        QTest::newRow("run searched whole, overlapping") << "%ننف%"
                                                         << "نننف" << true;
        // The first occurrence of the literal run is followed by a space, so only the second
        // occurrence, followed by keheh and shin, satisfies the class and the letter after it.
        QTest::newRow("run then class") << "%نفت[كک]ش%"
                                        << "نفت نفتکش" << true;
        // The leading _ takes x, and the required run must then match to the end of the text,
        // which stops one letter short.
        QTest::newRow("required run missing") << "_نفت خام"
                                              << "xنفت خا" << false;
        // An empty pattern matches only empty text, while %% acts as a single any-run and accepts
        // empty text.
        QTest::newRow("empty pattern") << ""
                                       << "" << true;
        QTest::newRow("empty pattern, text") << ""
                                             << "a" << false;
        QTest::newRow("only runs") << "%%"
                                   << "" << true;
    }
    // toStdString gives UTF-8, so the matcher receives both pattern and text as UTF-8 bytes.
    void like()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const jet::LikePattern p(pattern.toStdString());
        QCOMPARE(p.matches(text.toStdString()), matches);
    }

    // A pasted text of 100 KB becomes one long pattern: it compiles (once per run of letters,
    // not once per letter) and still finds itself.
    void long_patterns()
    {
        // Repeats a two-word phrase with its trailing space until the text reaches at least 100000
        // bytes; each Persian letter takes two UTF-8 bytes.
        std::string text;
        while (text.size() < 100000)
            text += "قانون اساسي ";
        const jet::LikePattern p("%" + text + "%");
        QVERIFY(p.matches("x" + text + "y"));
        // Dropping the first two bytes removes the first letter, so the required literal text is
        // no longer present and the match must fail.
        QVERIFY(!p.matches(text.substr(2)));
        // requiredBytes() is expected to be the literal text between the two % signs, which here
        // is the whole text.
        QCOMPARE(p.requiredBytes(), text);
    }

    void like_in_statements()
    {
        // Each fixture is a fresh database whose seeded Rules rows carry the ids 10 to 13 expected
        // below.
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        QCOMPARE(column(db, "select Id from Rules where title like '%[كک]%' order by Id"),
                 QStringList({"11"}));
        // A double-quoted pattern is accepted as text, and the Latin run matches without case, so
        // it finds the title Oil Law.
        QCOMPARE(column(db, "select Id from Rules where title like \"%oil%\""),
                 QStringList({"12"}));
        QCOMPARE(column(db, "select Id from Rules where Body like '%نفت%'"), QStringList({"10"}));
        // A user's unbalanced "[" is an error of the statement, not a crash or a silent miss.
        Query q(db);
        // The [ opened in the pattern is never closed.
        q.setSql("select Id from Rules where title like '%[نفت%'");
        // The statement is opened a second time below to read the message, which
        // QVERIFY_THROWS_EXCEPTION does not expose.
        QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        try {
            q.open();
        } catch (const DbError& e) {
            // Said in Persian for the person who typed it, the engine's words after it.
            QCOMPARE(e.message(), invalidPatternMessage());
            // The message must end with the engine's own words in parentheses, after the Persian
            // text.
            QVERIFY(e.message().endsWith(QStringLiteral("(Invalid pattern string)")));
        }
    }

    // Values come back in the text the engine gives: a yes/no column reads as False or True, and a
    // number reads as its digits.
    void values_read_as_the_engine_gives_them()
    {
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        Query q(db);
        q.setSql("select top 1 * from Rules where id=12");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        // Field names match without case, so MANSOKH and mansokh reach the same column, which
        // reads as the text False and the boolean false.
        QCOMPARE(q.fieldByName("MANSOKH").asString(), QString("False"));
        QCOMPARE(q.fieldByName("mansokh").asBoolean(), false);
        QCOMPARE(q.fieldByName("Body").asString(), QString()); // missing value
        QCOMPARE(q.fieldByName("Id").asInteger(), 12);
        // RuleGroup read as text gives its digits, here 3.
        QCOMPARE(q.fieldByName("RuleGroup").asString(), QString("3"));
        // An unknown column name throws DbError instead of returning an empty field.
        QVERIFY_THROWS_EXCEPTION(DbError, q.fieldByName("NoSuchColumn"));
        // Title holds Oil Law, which is not a number, so asInteger() throws.
        QVERIFY_THROWS_EXCEPTION(DbError, q.fieldByName("Title").asInteger());

        // Yes/no columns keep their form through joins, aliases and stored queries.
        QCOMPARE(column(db, "select Rules.Mansokh as Mansokh from RuleGroups INNER JOIN Rules ON "
                            "RuleGroups.Id = Rules.RuleGroup where Rules.Id=11"),
                 QStringList({"True"}));
        // RulesWithMozoee is read like a table. Its yes/no column still comes out as False, not 0.
        QCOMPARE(column(db, "select Mansokh from RulesWithMozoee where asli='انرژي'"),
                 QStringList({"False"}));
        // A count over no rows gives one row holding 0, not an empty result.
        QCOMPARE(column(db, "select count(id) as cnt from SearchHistory where SearchTerm='x'"),
                 QStringList({"0"}));
        // The word true in a statement compares equal to a stored yes value.
        QCOMPARE(column(db, "select Id from Rules where Mansokh=true"), QStringList({"11"}));
    }

    // Record numbers start at 1. Right after open() the cursor is on row 1, and setRecNo(3) lands
    // on the third id in order, 12.
    void cursor_moves()
    {
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        Query q(db);
        q.setSql("select Id from Rules order by Id");
        q.open();
        QCOMPARE(q.recordCount(), 4);
        QCOMPARE(q.recNo(), 1);
        q.setRecNo(3);
        QCOMPARE(q.field(0).asString(), QString("12"));
        // From row 3, the first next() reaches row 4 and the second passes the end, which sets
        // eof.
        q.next();
        q.next();
        QVERIFY(q.eof());
        // Past the end, reading a field throws, and record 5 is beyond the four rows.
        QVERIFY_THROWS_EXCEPTION(DbError, q.field(0));
        QVERIFY_THROWS_EXCEPTION(DbError, q.setRecNo(5));
        // Giving the same Query new SQL and calling open() replaces its rows. An empty result
        // reports record number 0 and is at eof at once.
        q.setSql("select Id from Rules where Id=0");
        q.open();
        QCOMPARE(q.recordCount(), 0);
        QCOMPARE(q.recNo(), 0);
        QVERIFY(q.eof());
    }

    void text_equality_and_order()
    {
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        // Equality of text is blind to Latin case only.
        QCOMPARE(column(db, "select Id from Rules where Title='OIL LAW'"), QStringList({"12"}));
        // The inserted term joins its two words with a zero-width non-joiner. A search with a
        // plain space counts 0 rows, so equality treats the two characters as different.
        db.execute("insert into SearchHistory (SearchTerm) values ('آيين‌نامه')");
        QCOMPARE(column(db, "select count(id) from SearchHistory where SearchTerm='آيين نامه'"),
                 QStringList({"0"}));
        // Persian alphabetical order puts پ between ب and ت (code point order would not),
        // puts گ after ک, and Persian words before Latin ones.
        db.execute("insert into SearchHistory (SearchTerm) values ('تاج'), ('پاک'), ('باد'), "
                   "('گل'), ('کار'), ('Zebra'), ('apple')");
        // The expected order also puts apple before Zebra, so Latin words compare without case
        // among themselves.
        QCOMPARE(
            column(db,
                   "select SearchTerm from SearchHistory where SearchTerm<>'آيين‌نامه' "
                   "order by SearchTerm"),
            QStringList({"باد", "پاک", "تاج", "کار", "گل", "apple", "Zebra"}));
        // Dates still sort as text.
        QCOMPARE(column(db, "select ApprovalDate from Rules order by ApprovalDate desc"),
                 QStringList({"1386/03/12", "1370/05/05", "1358/01/02", "1285/06/17"}));
    }

    void statement_forms()
    {
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        // A Jet-style statement with TOP, padded parentheses and mixed-case names. In group 2, the
        // newest date after 1285/06/17 is 1386/03/12.
        QCOMPARE(column(db, "Select top 1 ApprovalDate from Rules where (  RuleGroup=2) and "
                            "approvaldate>'1285/06/17' order by approvaldate desc"),
                 QStringList({"1386/03/12"}));
        // UNION removes the duplicate title and leaves one row.
        QCOMPARE(column(db, "select Title from Rules where Id=10 union select Title from Rules "
                            "where Id=10"),
                 QStringList({"قانون نفت"}));
        // "top" in any member of a compound statement.
        QCOMPARE(column(db, "select 1 union select top 1 2"), QStringList({"1", "2"}));
        // An ORDER BY at the end sorts the whole compound; a member's TOP takes its rows
        // before that.
        QCOMPARE(column(db, "select Id from Rules where Id=13 union all select top 1 Id from "
                            "Rules where Id<11 order by Id"),
                 QStringList({"10", "13"}));
        // Only ids 10 and 11 lie below 12, so TOP 2 keeps both, and the ORDER BY DESC at the end
        // puts 13 first.
        QCOMPARE(column(db, "select Id from Rules where Id=13 union select top 2 Id from Rules "
                            "where Id<12 order by Id desc"),
                 QStringList({"13", "11", "10"}));
        // Each member keeps its own TOP. The first member's single row must be an id the second
        // member also yields, so the union holds only 10 and 11.
        QCOMPARE(column(db, "select top 1 Id from Rules where Id>10 union select top 2 Id from "
                            "(select Id from Rules where Id<12)"),
                 QStringList({"10", "11"}));
        // Inside double quotes, a doubled quote stands for one, so the stored description is a"b,
        // as read back below.
        db.execute("Insert into Basket (RuleID,Description) values (10,\"a\"\"b\")");
        // Parenthesized INNER JOINs, aliases and a closing semicolon all parse. The single joined
        // row gives 10 in its first column.
        QCOMPARE(column(db, "SELECT Rules.Id as Id, Basket.Description as Description FROM "
                            "RuleGroups INNER JOIN (Rules INNER JOIN Basket ON Rules.Id = "
                            "Basket.RuleId) ON RuleGroups.Id = Rules.RuleGroup;")
                     .join('|'),
                 QString("10"));
        QCOMPARE(column(db, "select Description from Basket"), QStringList({"a\"b"}));
        // rules.title is named although the source is RuleNamesWithYear. The result is a single
        // group counting one row.
        QCOMPARE(column(db, "SELECT Count(RuleNamesWithYear.ApprovalDate) AS tedad FROM "
                            "RuleNamesWithYear WHERE  (((rules.title) Like '%نفت%')) and "
                            "rulegroup=2 and Sal>='1300' GROUP BY RuleNamesWithYear.Sal"),
                 QStringList({"1"}));
        // A bracketed column name is accepted, and the two terms come back in alphabetical order.
        QCOMPARE(column(db, "select [word] from dbo_terminology order by word"),
                 QStringList({"اجاره", "ارث"}));
        // RulesReport yields two rows, each with a count of 0.
        QCOMPARE(column(db, "select RuleCount from RulesReport"), QStringList({"0", "0"}));
        // DISTINCT leaves one row per year, with all four years present and newest first.
        QCOMPARE(column(db, "Select distinct Sal from AmarWithOwners where Tedad>0 order by "
                            "sal desc"),
                 QStringList({"1386", "1370", "1358", "1285"}));
    }

    // A grouped statement names its qualified columns by the column alone, as the reports
    // read them ("Sal", not "RuleNamesWithYear.Sal"); a name of its own stays.
    void qualified_columns_are_named_by_the_column()
    {
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        Query q(db);
        q.setSql(QStringLiteral(
            "SELECT Count(RuleNamesWithYear.ApprovalDate) AS tedad,RuleNamesWithYear.Sal, "
            "RuleNamesWithYear.RuleGroup, [Rules].[Title] as [a title] FROM RuleNamesWithYear, Rules "
            "WHERE Rules.Id=10 GROUP BY RuleNamesWithYear.Sal, RuleNamesWithYear.RuleGroup"));
        q.open();
        // The counted column takes its alias, the two grouped qualified columns take their bare
        // names, and the bracketed alias loses its brackets.
        QCOMPARE(q.fieldNames(), QStringList({"tedad", "Sal", "RuleGroup", "a title"}));
        // fieldIndex() matches names without case and counts from 0.
        QVERIFY(q.fieldIndex("sal") == 1);
    }

    void errors_carry_the_engine_text()
    {
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        try {
            // The error text must name the missing table, so the message carries the engine's
            // report and not a generic one.
            db.execute("select * from NoSuchTable");
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("NoSuchTable"), qPrintable(e.message()));
        }
    }

    // damage names one way to spoil the fixture or its connection string before opening, and
    // message is a piece the DbError text must contain. A file full of garbage is expected to give
    // the same message as a wrong password.
    void opening_fails_clearly_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "remove"
                                      << "Could not find file";
        QTest::newRow("wrong password") << "password"
                                        << "not a valid password";
        QTest::newRow("damaged file") << "garbage"
                                      << "not a valid password";
        QTest::newRow("empty file") << "empty"
                                    << "not a rules database";
        QTest::newRow("database without rules") << "other"
                                                << "not a rules database";
        QTest::newRow("unknown provider") << "provider"
                                          << "Provider cannot be found";
    }
    void opening_fails_clearly()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        test::TestDatabase fixture;
        QString cs = fixture.connectionString();
        if (damage == "remove") {
            QFile::remove(fixture.path);
        } else if (damage == "password") {
            // Only the connection string changes; the file itself stays intact.
            cs.replace(TSoftwareControls::DatabasePassword(), "wrong");
        } else if (damage == "garbage") {
            QFile f(fixture.path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Overwrites the whole file with 8192 bytes of x.
            f.write(QByteArray(8192, 'x'));
        } else if (damage == "empty") {
            QFile f(fixture.path);
            // Opening with Truncate and writing nothing leaves a file of zero length.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (damage == "other") {
            Connection other;
            other.setConnectionString(cs);
            // A separate connection drops the view and then the Rules table, leaving a readable
            // database that has no Rules.
            other.executeNative("DROP VIEW RuleNamesWithYear; DROP TABLE Rules");
        } else {
            // The last case swaps the provider name in the connection string for one no provider
            // answers to.
            cs.replace("Microsoft.Jet.OLEDB.4.0", "Other");
        }
        // The bytes are taken after the damage and before the connection is made, so the
        // comparison at the end shows only what opening wrote. A missing file reads as empty.
        const QByteArray before = [&] {
            QFile f(fixture.path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        Connection db;
        db.setConnectionString(cs);
        // With Rules required, a database that lacks the table fails with the not-a-rules-database
        // message, as in the empty and other rows.
        db.setRequiredTable("Rules");
        QVERIFY(!db.isOpen()); // nothing happens before the first statement
        for (int attempt = 0; attempt < 2; ++attempt) { // and every later one fails alike
            try {
                db.execute("select * from Rules");
                QFAIL("no error");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
        }
        // Opening never creates the file, nor writes to one it refuses.
        if (damage == "remove")
            QVERIFY(!QFile::exists(fixture.path));
        // When the file exists, its bytes must equal those read before the two attempts.
        QFile after(fixture.path);
        if (after.open(QIODevice::ReadOnly))
            QCOMPARE(after.readAll(), before);
    }

    // A file that fails its quick check when it is opened is read as before, but every way
    // of writing to it throws the damaged-file message, and the file keeps its bytes.
    void damaged_file_is_read_but_never_written()
    {
        test::TestDatabase fixture;
        {
            Connection sound;
            sound.setConnectionString(fixture.connectionString());
            sound.open();
            // A freshly built fixture passes the check, so damage() is empty. The block closes
            // this connection before damageTable rewrites the file.
            QCOMPARE(sound.damage(), QString());
        }
        test::TestDatabase::damageTable(fixture.path, "ParliamentTerms");
        const auto bytes = [&fixture] {
            QFile f(fixture.path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        Connection db;
        db.setConnectionString(fixture.connectionString());
        db.setRequiredTable("Rules");
        // Reads still succeed and return the seeded title. The check has run by now, and damage()
        // holds its finding.
        QCOMPARE(column(db, "select Title from Rules where Id=12"), QStringList{"Oil Law"});
        QVERIFY(!db.damage().isEmpty());

        // One lambda per way of writing: execute, Query::execSql, Query::open on an update,
        // executeNative for a schema change and for an explicit transaction, a bound
        // NativeStatement, and committing an empty WriteTransaction.
        const std::function<void()> writes[] = {
            [&] { db.execute("insert into SearchHistory (SearchTerm) values ('x')"); },
            [&] {
                Query q(db);
                q.setSql("delete from Basket");
                q.execSql();
            },
            [&] {
                Query q(db);
                q.setSql("update Rules set Title='y' where Id=12");
                q.open();
            },
            [&] { db.executeNative("CREATE TABLE Other (Id INTEGER)"); },
            [&] { db.executeNative("BEGIN; DELETE FROM Rules; COMMIT"); },
            [&] {
                NativeStatement s(db, "INSERT INTO SearchHistory (SearchTerm) VALUES (?1)");
                s.bind(1, QStringLiteral("x"));
                s.run();
            },
            [&] {
                WriteTransaction t(db);
                t.commit();
            },
        };
        for (const auto& write : writes) {
            try {
                write();
                QFAIL("a write into a damaged file was accepted");
            } catch (const DbError& e) {
                // Each write must throw exactly damagedMessage(), not some lower-level error.
                QCOMPARE(e.message(), db.damagedMessage());
            }
        }
        // The message must contain both the file's path and the text of damage().
        QVERIFY2(db.damagedMessage().contains(fixture.path)
                     && db.damagedMessage().contains(db.damage()),
                 qPrintable(db.damagedMessage()));
        // None of the writes took effect: the history is still empty and the title is unchanged.
        QCOMPARE(column(db, "select count(*) from SearchHistory"), QStringList{"0"});
        QCOMPARE(column(db, "select Title from Rules where Id=12"), QStringList{"Oil Law"});
        // The connection is closed first, so the byte comparison also covers anything written on
        // close.
        db.close();
        QCOMPARE(bytes(), before);
    }

    void whole_table_deletes_current_row()
    {
        test::TestDatabase fixture;
        Connection db;
        db.setConnectionString(fixture.connectionString());
        db.execute("insert into SearchHistory (SearchTerm) values ('a'), ('b'), ('c')");
        Table table(db, "SearchHistory");
        table.open();
        // The rows are a, b and c, so record 2 is b. After deleteCurrent() the cursor rests on the
        // next row, c, read from field 1, the SearchTerm column.
        table.rows().setRecNo(2);
        table.deleteCurrent();
        QCOMPARE(table.rows().field(1).asString(), QString("c"));
        QCOMPARE(column(db, "select SearchTerm from SearchHistory order by Id"),
                 QStringList({"a", "c"}));
    }

    void writers_wait_for_each_other()
    {
        test::TestDatabase fixture;
        Connection first, second;
        first.setConnectionString(fixture.connectionString());
        second.setConnectionString(fixture.connectionString());
        // BEGIN IMMEDIATE takes the write lock at once and leaves the insert uncommitted, so the
        // file stays locked until the thread commits about 300 ms later.
        first.executeNative("BEGIN IMMEDIATE; INSERT INTO SearchHistory (SearchTerm) VALUES ('1')");
        std::thread release([&first] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            first.executeNative("COMMIT");
        });
        // The second writer finds the file locked and waits instead of failing.
        second.execute("insert into SearchHistory (SearchTerm) values ('2')");
        // Both rows are present in insert order, 1 then 2, so the second insert ran only after the
        // first commit.
        release.join();
        QCOMPARE(column(second, "select SearchTerm from SearchHistory order by Id"),
                 QStringList({"1", "2"}));
    }
};

// Builds main() without creating a Qt application object and runs every private slot.
QTEST_APPLESS_MAIN(TestDatabase)
#include "tst_database.moc"
