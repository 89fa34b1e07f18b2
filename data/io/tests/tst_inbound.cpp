/*
 * Tests inbound::normalized, which rewrites incoming text to the project's conventions and counts
 * each kind of change in a Changes record. A data table pairs inputs with their expected output
 * and a compact "name count" string built by changed(). Each row is also checked to fit the cp1256
 * code page and to come through a second normalization untouched. A further test checks the report
 * lines of Changes. The last runs the demo corpus generator through a sink that normalizes every
 * string it hands out and expects no changes.
 */
#include "Codec1256.h"
#include "Corpus.h"
#include "Inbound.h"

#include <QTest>

using namespace dorvina;
using inbound::Changes;

namespace {

// Every kind as "name count" for the kinds that changed, for compact expectations.
QString changed(const Changes& c)
{
    QStringList parts;
    // The order here fixes the order of the expected strings, so a row reads "yeh 1 marks 2" and
    // never "marks 2 yeh 1"; counts of zero are skipped, so a text left alone yields the empty
    // string, as the "HTML" and "empty" rows expect.
    const std::pair<const char*, qint64> kinds[] = {{"yeh", c.yeh},
                                                    {"digits", c.digits},
                                                    {"tatweel", c.tatweel},
                                                    {"marks", c.marks},
                                                    {"forms", c.letterForms},
                                                    {"joints", c.joints},
                                                    {"breaks", c.lineBreaks},
                                                    {"invisible", c.invisible},
                                                    {"outside", c.outside},
                                                    {"directional", c.directionalRemoved},
                                                    {"directional joints", c.directionalJoints}};
    for (const auto& [name, count] : kinds)
        if (count)
            parts << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(count);
    // Names are joined with single spaces, and "directional joints" itself holds a space, so the
    // string is only ever compared whole, never split back apart.
    return parts.join(u' ');
}

// Checks every text the demo corpus hands out, and counts what the routine would change.
class NormalizingSink : public demo::CorpusSink
{
public:
    // The sum of the Changes of every checked string, added with +=, whether or not that string
    // came out different.
    Changes changes;
    // Counts every string passed to check(), so the corpus test can require that enough texts were
    // seen.
    qint64 texts = 0;
    // At most three changed inputs, each cut to 200 characters, kept only to name them in the
    // failure message.
    QStringList firstChanged;

    void check(const QString& s)
    {
        ++texts;
        Changes c;
        // The cap of three keeps the message short, while the counts in changes still cover all
        // texts.
        if (inbound::normalized(s, &c) != s && firstChanged.size() < 3)
            firstChanged << s.left(200);
        changes += c;
    }
    void group(const demo::GroupRow& r) override { check(r.title); }
    void mainSubject(const QString& name) override { check(name); }
    void glossaryTerm(const demo::TermRow& r) override
    {
        check(r.word);
        check(r.term);
    }
    // Dates are checked as text too, so a date written with Persian digits such as "۱۳۸۵" would
    // count 4 digit changes.
    void parliamentTerm(const demo::ParliamentTerm& r) override
    {
        check(r.startDate);
        check(r.endDate);
    }
    void rule(const demo::RuleRow& r) override
    {
        check(r.title);
        check(r.body);
        check(r.approvalDate);
    }
    // Each of the seven text fields is reached through a pointer, so the loop walks them without
    // copying the strings.
    void shenasname(const demo::ShenasnameRow& r) override
    {
        for (const QString* s :
             {&r.tarikheTasvib, &r.shomareEblaghie, &r.tarikheEblaghie, &r.tarikheEmza,
              &r.shomareSabteRooznameRasmi, &r.shomareParvande, &r.tarikheEnteshar})
            check(*s);
    }
    void mojri(qint64, const QString& name) override { check(name); }
    void mozoee(const demo::MozoeeRow& r) override
    {
        check(r.asli);
        check(r.fari);
        check(r.description);
    }
    void repeal(const demo::RepealRow& r) override
    {
        check(r.nasekh);
        check(r.mansokh);
        check(r.description);
    }
};

} // namespace

class TestInbound : public QObject
{
    Q_OBJECT
private slots:
    void rewrites_data();
    void rewrites();
    void reportNamesEveryKind();
    void demoCorpusIsAlreadyInTheConventions();
};

// An expected kinds string lists only the nonzero counts, in the order changed() uses.
void TestInbound::rewrites_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("kinds");

    // yeh
    QTest::newRow("Persian yeh") << u"جمهوری اسلامی"_qs << u"جمهوري اسلامي"_qs << "yeh 2";
    QTest::newRow("alef maksura as yeh") << u"آزادى ملى"_qs << u"آزادي ملي"_qs << "yeh 2";
    // The two vowel marks go and the final alef maksura becomes yeh, giving three changes in a
    // single word.
    QTest::newRow("vocalised alef maksura") << u"عَلَى"_qs << u"علي"_qs << "yeh 1 marks 2";
    // Unlike the yeh, the Arabic kaf and the Persian keheh are both left as they are.
    QTest::newRow("both kafs stay") << u"كشور کشور"_qs << u"كشور کشور"_qs << "";
    // digits
    QTest::newRow("Persian digits") << u"۱۳۸۵/۰۶/۱۷"_qs << u"1385/06/17"_qs << "digits 8";
    QTest::newRow("Arabic-Indic digits") << u"ماده ١٢"_qs << u"ماده 12"_qs << "digits 2";
    // The decimal separator and the percent sign are counted as digits along with the two digits,
    // 4 in all.
    QTest::newRow("decimal separator") << u"۲٫۵٪"_qs << u"2/5%"_qs << "digits 4";
    // tatweel
    QTest::newRow("stretched word") << u"قانـــون"_qs << u"قانون"_qs << "tatweel 3";
    // A tatweel after a lone heh marks an abbreviation and is kept, so only the four digits are
    // counted.
    QTest::newRow("abbreviated heh")
        << u"بند هـ و ۱۳۸۵ هـ.ش"_qs << u"بند هـ و 1385 هـ.ش"_qs << "digits 4";
    QTest::newRow("heh after digits") << u"۱۲/ت۳۴هـ"_qs << u"12/ت34هـ"_qs << "digits 4";
    // Of the two tatweels after the heh, one is kept as the abbreviation mark, so only one is
    // counted.
    QTest::newRow("stretched lone letter") << u"هــ"_qs << u"هـ"_qs << "tatweel 1";
    // marks
    QTest::newRow("shadda and fatha") << u"مؤكَّد"_qs << u"مؤكد"_qs << "marks 2";
    QTest::newRow("Persian tanwin stays") << u"قانوناً و اساساً"_qs << u"قانوناً و اساساً"_qs << "";
    // Tanwin is kept only on a final alef as in the row above; here the shadda and the tanwin both
    // go.
    QTest::newRow("tanwin elsewhere") << u"جدًّا"_qs << u"جدا"_qs << "marks 2";
    // joints
    QTest::newRow("ZWNJ and space") << u"می‌ شود"_qs << u"مي شود"_qs << "yeh 1 joints 1";
    // Two ZWNJs collapse into one, counted as a single joint.
    QTest::newRow("ZWNJ twice") << u"می‌‌شود"_qs << u"مي‌شود"_qs
                                << "yeh 1 joints 1";
    QTest::newRow("ZWNJ at the ends") << u"\u200Cنامه\u200C"_qs << u"نامه"_qs << "joints 2";
    QTest::newRow("no-break space") << u"ماده\u00A0۵"_qs << u"ماده 5"_qs << "digits 1 joints 1";
    QTest::newRow("proper ZWNJ stays") << u"نامه‌ها"_qs << u"نامه‌ها"_qs << "";
    // directional marks: gone beside a space, a break or an end, a ZWNJ between letters, kept
    // where they order mixed text
    QTest::newRow("RLM before a space")
        << u"شورای\u200F نگهبان"_qs << u"شوراي نگهبان"_qs << "yeh 1 directional 1";
    QTest::newRow("LRM after a space")
        << u"ماده \u200Eیک"_qs << u"ماده يک"_qs << "yeh 1 directional 1";
    QTest::newRow("RLM between letters")
        << u"نامه\u200Fها"_qs << u"نامه\u200Cها"_qs << "directional joints 1";
    // Of two marks in a row, one becomes the ZWNJ and the other is counted as removed.
    QTest::newRow("two marks between letters") << u"می\u200F\u200Eشود"_qs << u"مي\u200Cشود"_qs
                                               << "yeh 1 directional 1 directional joints 1";
    QTest::newRow("marks at the ends") << u"\u200Fمتن\u200E"_qs << u"متن"_qs << "directional 2";
    QTest::newRow("RLM at a line break")
        << u"الف\u200F\r\n\u200Fب"_qs << u"الف\r\nب"_qs << "directional 2";
    QTest::newRow("RLM beside a ZWNJ") << u"نامه\u200F\u200Cها و نامه\u200C\u200Fها"_qs
                                       << u"نامه\u200Cها و نامه\u200Cها"_qs << "directional 2";
    // The ZWNJ before a space is dropped as a joint, and the mark beside that space is removed.
    QTest::newRow("ZWNJ before a mark and a space")
        << u"نامه\u200C\u200F ها"_qs << u"نامه ها"_qs << "joints 1 directional 1";
    QTest::newRow("marks beside digits and signs stay")
        << u"ماده 5\u200F) و (\u200Eالف"_qs << u"ماده 5\u200F) و (\u200Eالف"_qs << "";
    // line breaks
    QTest::newRow("line breaks") << u"الف\nب\rج\r\nد"_qs << u"الف\r\nب\r\nج\r\nد"_qs << "breaks 2";
    // invisible
    QTest::newRow("invisible") << u"\uFEFF\u202Bمتن\u200B\u202C"_qs << u"متن"_qs << "invisible 4";
    // letter forms
    QTest::newRow("presentation forms") << u"ﻗﺎﻧﻮﻥ ﻻ"_qs << u"قانون لا"_qs << "forms 6";
    QTest::newRow("separate madda and hamza")
        << u"ا\u0653ب مسي\u0654ول"_qs << u"آب مسئول"_qs << "forms 2";
    QTest::newRow("ezafe hamza") << u"خانه\u0654 ملت و خانۀ"_qs << u"خانه ملت و خانه"_qs
                                 << "forms 2";
    // outside the code page
    QTest::newRow("outside") << u"a😀bŝ"_qs << u"a?b?"_qs << "outside 2";
    // left alone
    QTest::newRow("HTML") << u"<p class=\"x\">متن <b>قانون</p>"_qs
                          << u"<p class=\"x\">متن <b>قانون</p>"_qs << "";
    // A null QString goes in and comes out with no changes.
    QTest::newRow("empty") << QString() << QString() << "";
}

// Beyond the table's expectations, each output must already fit the code page and must be a fixed
// point of normalization.
void TestInbound::rewrites()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, kinds);
    Changes c;
    const QString result = inbound::normalized(in, &c);
    QCOMPARE(result, out);
    QCOMPARE(changed(c), kinds);
    // What comes out keeps to the code page and is left alone the second time.
    QCOMPARE(cp1256::fit(result), result);
    Changes again;
    QCOMPARE(inbound::normalized(result, &again), result);
    // The second pass must report no change of any kind, not merely return the same text.
    QCOMPARE(again.total(), 0);
}

// text() lists all nine kinds, zeros included, with labels that differ from changed() and with
// thousands separators, so 2098 reads "2,098".
void TestInbound::reportNamesEveryKind()
{
    Changes c;
    c.yeh = 2098;
    c.digits = 140;
    c.tatweel = 3;
    QCOMPARE(c.text(), QStringLiteral("yeh 2,098, digits 140, tatweel 3, marks 0, letter forms 0, "
                                      "joints 0, line breaks 0, invisible 0, outside the code "
                                      "page 0"));
    // The directional marks have a line of their own, beside the list above.
    c.directionalRemoved = 1200;
    c.directionalJoints = 7;
    QCOMPARE(c.directionalText(), QStringLiteral("removed 1,200, made joints 7"));
    QVERIFY(!c.text().contains(QLatin1String("directional")));
}

// The database builder writes through the routine: the generated corpus must meet it as is,
// so that the demo database stays what it was.
void TestInbound::demoCorpusIsAlreadyInTheConventions()
{
    NormalizingSink sink;
    demo::CorpusOptions options;
    // 3000 rules make the corpus large enough to pass the 10000-text floor below.
    options.rules = 3000;
    demo::generateCorpus(options, sink);
    QVERIFY(sink.texts > 10000);
    QVERIFY2(sink.firstChanged.isEmpty(), qPrintable(sink.firstChanged.join(u'\n')));
    // Checked apart from firstChanged, which records only strings whose output differs.
    QCOMPARE(sink.changes.total(), 0);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestInbound)
#include "tst_inbound.moc"
