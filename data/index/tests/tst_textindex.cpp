// The word index answers body searches with exactly the rows of the scan: hand-picked and
// seeded random patterns compared side by side, and an index that no longer fits its rules, or
// is damaged, is not used.

#include "Codec1256.h"
#include "Database.h"
#include "MakeDb.h"
#include "NativeRows.h"
#include "SoftwareControls.h"
#include "TestDatabase.h"
#include "TextIndex.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>

using namespace dorvina;

namespace {

// Hands the pattern to quoted, so that bodyStatement can place it after "like" as an SQL literal.
QString quotedPattern(const QString& p)
{
    return quoted(p);
}

// Everything one way of running a statement produces: the identifiers in row order as text, and
// the error message if it failed. Both are compared, so two runs that fail with the same message
// count as equal.
struct Rows
{
    QStringList ids;
    QString error;
    bool operator==(const Rows&) const = default;
};

// Reads column 0 of each row. A DbError is caught and its message kept, so a failure on one path
// shows up as a difference from the other path rather than ending the test. Rows read before the
// failure stay in ids.
Rows run(Connection& c, const QString& statement)
{
    Rows r;
    try {
        Query q(c);
        q.setSql(statement);
        q.open();
        for (q.first(); !q.eof(); q.next())
            r.ids << q.field(0).asString();
    } catch (const DbError& e) {
        r.error = e.message();
    }
    return r;
}

// The same statement by the index and by the scan.
std::pair<Rows, Rows> both(Connection& c, const QString& statement)
{
    // DORVINA_NO_INDEX is unset for the first run, so the index may answer, and set to "1" for the
    // second, which is the scan. It is unset again afterwards so that later explain calls in
    // usesIndex see the plan with the index.
    qunsetenv("DORVINA_NO_INDEX");
    const Rows indexed = run(c, statement);
    qputenv("DORVINA_NO_INDEX", "1");
    const Rows scanned = run(c, statement);
    qunsetenv("DORVINA_NO_INDEX");
    return {indexed, scanned};
}

// Joins RuleGroups and sorts by Rules.Id. Both paths therefore return the same order, and Rows can
// be compared list to list.
QString bodyStatement(const QString& pattern)
{
    return QStringLiteral("select Rules.Id from RuleGroups INNER JOIN Rules ON RuleGroups.Id = "
                          "Rules.RuleGroup where (Body like %1) order by Rules.Id")
        .arg(quotedPattern(pattern));
}

} // namespace

// One corpus database and one connection are shared by all slots. Qt runs the slots in declaration
// order, so each slot sees the index as the previous one left it.
class TestTextIndex : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> c;
    QStringList bodies;
    QString swappedWord;

    // Only a plan whose first line contains ": index (" counts. An "index candidates" plan does
    // not, since "%ماده 1%" is expected false here yet shows "index candidates" in
    // crossing_patterns_try_only_candidates.
    bool usesIndex(const QString& statement)
    {
        const QStringList lines = c->explain(statement);
        return !lines.isEmpty() && lines.first().contains(QLatin1String(": index ("));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        // Small enough to keep the side-by-side runs quick; large enough that the corpus holds
        // every kind of rule, its open vocabulary and words shared by many rules.
        options.rules = 200;
        // makeDatabase writes the 200-rule corpus to the temporary directory.
        demo::makeDatabase(path, options, true); // builds the index too
        c = std::make_unique<Connection>();
        c->setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        Query q(*c);
        // The texts kept here are the source of seeded_random_patterns. Null bodies are left out.
        q.setSql(QStringLiteral("select Body from Rules where Body is not null"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            bodies << q.field(0).asString();
        // At least 151 of the 200 rules must have a body, so the random substrings have enough
        // material.
        QVERIFY(bodies.size() > 150);
    }

    void hand_picked_patterns_data()
    {
        // indexed is the expected outcome of usesIndex: whether the plan answers the pattern from
        // the word index.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("indexed");
        // The basic and similar patterns are built from code page 1256 bytes and turned back to
        // Unicode before they go into the statement.
        const QByteArray law = cp1256::fromUnicode(u"قانون");
        const QByteArray government = cp1256::fromUnicode(u"دولت");
        const auto basic = [](const QByteArray& t) {
            return QStringLiteral("%") + cp1256::toUnicode(TSoftwareControls::BasicLikePattern(t))
                   + QStringLiteral("%");
        };
        const auto similar = [](const QByteArray& t) {
            return QStringLiteral("%")
                   + cp1256::toUnicode(TSoftwareControls::SimilarLikePattern(t))
                   + QStringLiteral("%");
        };
        QTest::newRow("plain word") << QStringLiteral("%قانون%") << true;
        QTest::newRow("basic pattern") << basic(law) << true;
        QTest::newRow("similar pattern") << similar(government) << true;
        QTest::newRow("two letters") << basic(cp1256::fromUnicode(u"حق")) << true;
        // One letter still has a %X% form, so every dictionary word holding it is looked up.
        QTest::newRow("one letter") << QStringLiteral("%ق%") << true;
        QTest::newRow("digits") << QStringLiteral("%13%") << true;
        QTest::newRow("latin, any case") << QStringLiteral("%HTML%") << true;
        // A word found nowhere is still decided by the index, with no rows.
        QTest::newRow("no such word") << QStringLiteral("%ققققق%") << true;
        // "_" can match a separator, so the words alone cannot decide the pattern.
        QTest::newRow("underscore") << QStringLiteral("%قا_ون%") << false;
        // A negated class can match a space or other separator, so it too is left to the scan.
        QTest::newRow("negated class") << QStringLiteral("%قان[!و]ن%") << false;
        QTest::newRow("spans a space") << QStringLiteral("%ماده 1%") << false;
        QTest::newRow("spans a zwnj") << QStringLiteral("%می\u200Cشود%") << false;
        // The class pattern of two words keeps the space between them, which crosses a word
        // boundary.
        QTest::newRow("class with a space") << basic(cp1256::fromUnicode(u"قانون اساسي")) << false;
        // A lone "%" has no X between wild cards.
        QTest::newRow("whole body") << QStringLiteral("%") << false;
        // Without the leading "%" the pattern is not of the %X% form the index answers.
        QTest::newRow("prefix only") << QStringLiteral("ماده%") << false;
        // A null string checks that both paths agree even when there is no pattern text.
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("only wild cards") << QStringLiteral("%_%") << false;
        QTest::newRow("empty class") << QStringLiteral("%[]%") << false;
        // An unbalanced bracket may be an error. The test only needs both paths to give the same
        // rows or the same message.
        QTest::newRow("unbalanced bracket") << QStringLiteral("%قانون[%") << false;
        // A very long X is still decided by the index; here it matches no word.
        QTest::newRow("ten thousand letters") << QStringLiteral("%") + QString(10000, u'ق')
                                                     + QStringLiteral("%")
                                              << true;
    }
    // The rows are compared first, so a wrong answer is reported even when the plan is also wrong.
    void hand_picked_patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, indexed);
        const QString statement = bodyStatement(pattern);
        const auto [byIndex, byScan] = both(*c, statement);
        QCOMPARE(byIndex, byScan);
        QCOMPARE(usesIndex(statement), indexed);
    }

    // A pattern that crosses words reads only the rules holding its pieces, then tries them.
    void crossing_patterns_try_only_candidates()
    {
        // Each pattern crosses a boundary: a space inside, an underscore that may stand for a
        // separator, a trailing space. Each must be answered by trying only the rules that hold
        // its pieces.
        for (const QString& pattern : {QStringLiteral("%ماده 1%"), QStringLiteral("%قانون_%"),
                                       QStringLiteral("%[كک]ار %")}) {
            const QString statement = bodyStatement(pattern);
            const QStringList lines = c->explain(statement);
            QVERIFY2(lines.value(0).contains(QLatin1String("index candidates")),
                     qPrintable(lines.join(u'|')));
            const auto [byIndex, byScan] = both(*c, statement);
            QCOMPARE(byIndex, byScan);
            // At least one row must be found, so that the candidates actually narrowed down to
            // rows that matched.
            QVERIFY(!byIndex.ids.isEmpty());
        }
    }

    // Lists of terms joined by "and" and "or", and title and body together.
    void composed_statements()
    {
        // Both "and" and "or" lists of Body terms, a title term beside a body term, and a
        // qualified column with other conditions must all still reach the index.
        const QStringList statements = {
            QStringLiteral("select Id from Rules where (Body like '%قانون%' and Body like "
                           "'%دولت%') and RuleGroup=2 order by Id"),
            QStringLiteral("select Id from Rules where ((Body like '%قانون%' or title like "
                           "'%قانون%')) or (Body like '%[كک]ار%') order by Id"),
            QStringLiteral("select Rules.Id from RuleGroups INNER JOIN Rules ON RuleGroups.Id = "
                           "Rules.RuleGroup where (Rules.Body like '%وزارت%') and (RuleGroup=2 "
                           "or RuleGroup=3) order by Rules.Id"),
        };
        for (const QString& s : statements) {
            const auto [byIndex, byScan] = both(*c, s);
            QVERIFY2(byIndex == byScan, qPrintable(s));
            QVERIFY2(!byIndex.ids.isEmpty(), qPrintable(s));
            QVERIFY2(usesIndex(s), qPrintable(s));
        }
        // A predicate inside a larger expression binds otherwise: left to the scan.
        for (const QString& bound :
             {QStringLiteral("select Id from Rules where 1 = Body like '%قانون%' order by Id"),
              QStringLiteral("select Id from Rules where Body like '%قانون%' = 1 order by Id"),
              QStringLiteral("select Id from Rules where (Body like '%قانون' || '%') order by "
                             "Id")}) {
            // Here the like is an operand of "=" or its pattern is a concatenation, so the planner
            // must not treat it as a plain Body term.
            const auto [byIndex, byScan] = both(*c, bound);
            QVERIFY2(byIndex == byScan, qPrintable(bound));
            QVERIFY2(!usesIndex(bound), qPrintable(bound));
        }
        // NOT keeps the whole statement on the scan.
        const QString negated = QStringLiteral(
            "select Id from Rules where not (Body like '%قانون%') order by Id");
        // The scan must answer a negated term; the rows must still equal the scan's.
        const auto [byIndex, byScan] = both(*c, negated);
        QCOMPARE(byIndex, byScan);
        QVERIFY(!usesIndex(negated));
    }

    // Substrings of real bodies, with letters turned into classes, underscores and spaces now
    // and then: the first differing pattern fails the test and is printed.
    void seeded_random_patterns()
    {
        // A fixed seed makes every run try the same 600 patterns, so a printed failing pattern can
        // be reproduced.
        QRandomGenerator rng(1387);
        const QString classes[] = {QStringLiteral("[كک]"), QStringLiteral("[يی]"),
                                   QStringLiteral("[ا-ي]"), QStringLiteral("[0-9]"),
                                   QStringLiteral("[هة]"), QStringLiteral("[aA]")};
        // Every kind of pattern turns up many times in this many; the first differing one fails.
        constexpr int kPatterns = 600;
        int indexedCount = 0;
        for (int n = 0; n < kPatterns; ++n) {
            const QString& body = bodies[int(rng.bounded(int(bodies.size())))];
            // Substrings of 1 to 7 characters.
            const int length = 1 + int(rng.bounded(7));
            // The bound is at least 1, so a body shorter than length still gives a start of 0; mid
            // then returns what is there.
            const int at = int(rng.bounded(std::max(1, int(body.size()) - length)));
            QString pattern;
            for (QChar ch : body.mid(at, length)) {
                // Each character has a 1 in 20 chance of becoming "_" and a 1 in 20 chance of
                // becoming one of the classes above.
                const int roll = int(rng.bounded(20));
                // A wild card character taken from the body is wrapped as a one-character class so
                // it matches literally: "%" becomes "[%]" and "[" becomes "[[]".
                if (ch == u'[' || ch == u'%' || ch == u'_')
                    pattern += QStringLiteral("[") + ch + u']';
                else if (roll == 0)
                    pattern += u'_';
                else if (roll == 1)
                    pattern += classes[rng.bounded(int(std::size(classes)))];
                else
                    pattern += ch;
            }
            // In one pattern of ten the first character is replaced by "[". That can open a class
            // or break one already there, so errors and odd classes are compared as well.
            if (rng.bounded(10) == 0)
                pattern.replace(0, 1, QStringLiteral("["));
            pattern = QStringLiteral("%") + pattern + QStringLiteral("%");
            const QString statement = bodyStatement(pattern);
            const auto [byIndex, byScan] = both(*c, statement);
            // Rows include the error text, so a pattern that fails on one path only is also caught
            // here.
            if (!(byIndex == byScan))
                QFAIL(qPrintable(QStringLiteral("pattern %1: %2 rows by the index, %3 by the "
                                                "scan (%4 | %5)")
                                     .arg(pattern)
                                     .arg(byIndex.ids.size())
                                     .arg(byScan.ids.size())
                                     .arg(byIndex.error, byScan.error)));
            // The bool counts as 0 or 1.
            indexedCount += usesIndex(statement);
        }
        qInfo("%d of %d patterns took the index", indexedCount, kPatterns);
        // More than 120 of the 600 patterns must take the index. Otherwise the comparison would
        // mostly be scan against scan.
        QVERIFY(indexedCount > kPatterns / 5);
    }

    // A changed Rules table, or a damaged index, leaves the searches to the scan.
    void an_index_that_does_not_fit_is_not_used()
    {
        const QString statement = bodyStatement(QStringLiteral("%قانون%"));
        QVERIFY(usesIndex(statement));
        // Row count before the change: the update below adds "قانون" to exactly one body that
        // lacked it.
        const Rows before = run(*c, statement);

        // A body changed by another program: the triggers mark the index stale, and the
        // connection that had read the index notices.
        Connection other;
        // A second connection writes to the same file, so the change reaches the index only
        // through the triggers on Rules.
        other.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        other.executeNative(QStringLiteral("UPDATE Rules SET Body = Body || ' قانون' WHERE Id = "
                                           "(SELECT min(Id) FROM Rules WHERE Body NOT LIKE "
                                           "'%قانون%')"));
        other.close();
        QVERIFY(!usesIndex(statement));
        QVERIFY(textindex::unusableReason(*c).contains("dorvina index"));
        // The scan finds the row that now holds the word.
        QCOMPARE(run(*c, statement).ids.size(), before.ids.size() + 1);
        // After rebuilding, the connection is closed so the next statement reads the new index.
        // The same step follows each change to the index below.
        textindex::build(*c);
        c->close();
        QVERIFY(usesIndex(statement));
        QCOMPARE(both(*c, statement).first.ids.size(), before.ids.size() + 1);

        // Words lost from the index: detected when the index is read.
        c->executeNative(QStringLiteral("DELETE FROM DorvinaIndexWords WHERE Id % 7 = 0"));
        c->close();
        QVERIFY(!usesIndex(statement));
        // Both paths must still agree, even though the index was found damaged when read.
        auto [byIndex, byScan] = both(*c, statement);
        QCOMPARE(byIndex, byScan);

        // A postings list cut short: found while searching, the scan answers.
        textindex::build(*c);
        // Postings cut to 3 bytes for the words shared by more than 20 rules. Per the comment
        // above, this damage is found only while searching.
        c->executeNative(QStringLiteral(
            "UPDATE DorvinaIndexWords SET Postings = substr(Postings, 1, 3) WHERE Rules > 20"));
        c->close();
        std::tie(byIndex, byScan) = both(*c, statement);
        QCOMPARE(byIndex, byScan);
        QVERIFY(!usesIndex(statement));

        // Without an index at all, as before there was one.
        textindex::drop(*c);
        c->close();
        QVERIFY(textindex::unusableReason(*c).contains("no search index"));
        std::tie(byIndex, byScan) = both(*c, statement);
        QCOMPARE(byIndex, byScan);
        // Rebuilt so the slots that follow start from a whole index.
        textindex::build(*c);
        c->close();
    }

    // Changes the triggers did not see (made by hand, as another program could) leave the
    // index out of use: the rows are those of the scan, and the reason is told.
    void changes_behind_the_triggers_are_caught_data()
    {
        // which picks an entry of cases below. The two lists must be in the same order.
        QTest::addColumn<int>("which");
        QTest::newRow("postings of two words swapped") << 0;
        QTest::newRow("a body changed, then the stale flag set back by hand") << 1;
        QTest::newRow("a body changed with the triggers dropped") << 2;
        QTest::newRow("an index of the former layout") << 3;
    }
    void changes_behind_the_triggers_are_caught()
    {
        QFETCH(int, which);
        // The same change as in the previous slot: one more body holding "قانون".
        const QString addWord = QStringLiteral(
            "UPDATE Rules SET Body = Body || ' قانون' WHERE Id = (SELECT min(Id) FROM Rules "
            "WHERE Body NOT LIKE '%قانون%');");
        // Two words of as many rules, with their lists of rules exchanged.
        const auto swapPostings = [this]() -> QString {
            // Finds two words with the same number of rules (over 20) but different postings,
            // preferring the most-used pair. Their counts stay right after the swap, so only the
            // postings themselves give the damage away. hex lets the blobs be written back as X''
            // literals.
            NativeRows pair(c->handle(),
                            "SELECT a.Id, b.Id, hex(a.Postings), hex(b.Postings), a.Word FROM "
                            "DorvinaIndexWords a JOIN DorvinaIndexWords b ON a.Rules = b.Rules "
                            "AND a.Id < b.Id AND a.Postings <> b.Postings WHERE a.Rules > 20 "
                            "ORDER BY a.Rules DESC LIMIT 1");
            // With no such pair, the empty string fails the QVERIFY on damage below.
            if (!pair.step())
                return {};
            const QString sql = QStringLiteral("UPDATE DorvinaIndexWords SET Postings = X'%1' "
                                               "WHERE Id = %2; UPDATE DorvinaIndexWords SET "
                                               "Postings = X'%3' WHERE Id = %4;")
                                    .arg(pair.string(3))
                                    .arg(pair.integer(0))
                                    .arg(pair.string(2))
                                    .arg(pair.integer(1));
            // The search then uses the first word of the pair, whose postings are now the other
            // word's.
            swappedWord = pair.string(4);
            pair.reset();
            return sql;
        };
        struct Case
        {
            const char* name;
            std::function<QString()> damage;
            const char* reason;
        };
        // reason is a fragment that unusableReason must contain for that kind of damage.
        const Case cases[] = {
            {"postings of two words swapped", swapPostings, "damaged"},
            {"a body changed, then the stale flag set back by hand",
             [&] {
                 return addWord
                        + QStringLiteral("UPDATE DorvinaIndexMeta SET Value='0' WHERE "
                                         "Key='stale';");
             },
             "does not match the rules"},
            {"a body changed with the triggers dropped",
             [&] {
                 return QStringLiteral("DROP TRIGGER DorvinaIndexStaleInsert; DROP TRIGGER "
                                       "DorvinaIndexStaleUpdate; DROP TRIGGER "
                                       "DorvinaIndexStaleDelete;")
                        + addWord;
             },
             "triggers are missing"},
            {"an index of the former layout",
             [] {
                 // Setting version to 1 and removing the postings entry gives the index the look
                 // of an earlier layout.
                 return QStringLiteral("UPDATE DorvinaIndexMeta SET Value='1' WHERE "
                                       "Key='version'; DELETE FROM DorvinaIndexMeta WHERE "
                                       "Key='postings';");
             },
             "of another kind"},
        };
        const Case& k = cases[which];
        // Each row starts from a freshly built index, so damage from an earlier row does not add
        // up.
        textindex::build(*c);
        c->close();
        // The default search word. Only swapPostings replaces it.
        swappedWord = QStringLiteral("قانون");
        const QString damage = k.damage();
        QVERIFY(!damage.isEmpty());
        c->executeNative(damage);
        c->close();
        const QString statement = bodyStatement(u'%' + swappedWord + u'%');
        const auto [byIndex, byScan] = both(*c, statement);
        // Everything is measured before the rebuild and checked after it. A failing QCOMPARE
        // returns from the slot, and the database must not be left damaged for the next row.
        const bool indexed = usesIndex(statement);
        const QString whyNot = textindex::unusableReason(*c);
        textindex::build(*c); // for the next case, whatever this one finds
        c->close();
        QCOMPARE(byIndex, byScan);
        // The searched word is in some rule, so an index answer taken from damaged postings would
        // show.
        QVERIFY(!byIndex.ids.isEmpty());
        QVERIFY(!indexed);
        QVERIFY2(whyNot.contains(QLatin1String(k.reason)) && whyNot.contains("dorvina index"),
                 qPrintable(whyNot));
    }

    // Identifiers far beyond the rules' number (up to the largest a double holds exactly) are
    // searched as any other: the index finds the rows of the scan.
    void huge_identifiers_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("one word") << QStringLiteral("%نفت%");
        QTest::newRow("words of many rules") << QStringLiteral("%ن%");
        QTest::newRow("a class") << QStringLiteral("%[كک]ار%");
        QTest::newRow("digits") << QStringLiteral("%1%");
        QTest::newRow("no word") << QStringLiteral("%ژژژ%");
    }
    void huge_identifiers()
    {
        QFETCH(QString, pattern);
        // A separate test database, so these identifiers do not mix with the corpus.
        test::TestDatabase small;
        Connection db;
        db.setConnectionString(small.connectionString());
        // All three identifiers need more than 32 bits: 4294967297, 10^15, and 9007199254740991,
        // which is 2^53 − 1. This checks that the postings and the union keep them whole.
        db.executeNative(QStringLiteral(
            "INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) VALUES "
            "(1000000000000000, 'a', '1390/01/01', 2, 0, 'نفت و کار 1'), "
            "(9007199254740991, 'b', '1390/01/02', 2, 0, 'کار ماده 1 نان'), "
            "(4294967297, 'c', '1390/01/03', 2, 0, 'نفت نان')"));
        textindex::build(db);
        db.close();
        const QString statement = bodyStatement(pattern);
        const QStringList lines = db.explain(statement);
        // Every pattern here, "%ن%" included, must be answered by the index itself, not by the
        // scan or by candidates.
        QVERIFY2(lines.value(0).contains(QLatin1String(": index (")), qPrintable(lines.join(u'|')));
        const auto [byIndex, byScan] = both(db, statement);
        QCOMPARE(byIndex, byScan);
        QVERIFY(byIndex.error.isEmpty());
    }

    void words_are_cut_at_separators()
    {
        std::vector<std::string_view> out;
        const std::string text = QStringLiteral("ماده ۱- قانون\u200Cها، (دولت) «حق» A1b").toStdString();
        textindex::words(text, out);
        QStringList got;
        for (std::string_view w : out)
            got << QString::fromUtf8(w.data(), qsizetype(w.size()));
        QCOMPARE(got, QStringList({"ماده", "۱", "قانون", "ها", "دولت", "حق", "A1b"}));
    }
};

QTEST_MAIN(TestTextIndex)
#include "tst_textindex.moc"
