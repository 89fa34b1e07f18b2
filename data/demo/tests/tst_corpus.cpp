/*
 * Tests generateCorpus through a RecordingSink that records every row, flags calls that break the
 * sink's order, counts features of the bodies and feeds every field into a SHA-256 digest. The
 * test class builds three corpora lazily and shares them across slots: 600 rules with seed 1387
 * and bodies kept, 20000 with seed 1387 and bodies dropped, and 5 with seed 7. byName maps each
 * data row's run name to one of them. The slots check determinism through the digest, the groups
 * and dates, repeals against mansokh flags, windows-1256 round trips, plain and HTML bodies,
 * dependent rows, parliamentary terms, glossary size and the spread of word forms.
 */
#include "Codec1256.h"
#include "Corpus.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace dorvina::demo;

namespace {

// Records what the generator hands out, checks the order of the calls as they come, and keeps a
// digest of every field.
class RecordingSink : public CorpusSink
{
public:
    // With keepBodies false, each body is cleared from the kept copy after it is hashed and
    // counted, so the large run holds no bodies.
    explicit RecordingSink(bool keepBodies) : keepBodies_(keepBodies) {}

    std::vector<GroupRow> groups;
    QStringList mainSubjects;
    int glossary = 0;
    std::vector<ParliamentTerm> terms;
    std::vector<RuleRow> rules; // bodies kept only when asked
    std::vector<ShenasnameRow> records;
    std::vector<std::pair<qint64, QString>> mojrian;
    std::vector<MozoeeRow> subjects;
    std::vector<RepealRow> repeals;
    // One message per call out of order; structure() reports the first five.
    QStringList orderErrors;
    QStringList texts; // every text but the bodies, for the code-page checks
    qint64 bodyChars = 0;
    int htmlBodies = 0;
    int htmlMarkedBodies = 0; // "html" first found after the first character
    int crlfBodies = 0;
    int loneLineFeeds = 0;
    int bodiesStartingWithHtml = 0;
    int bodiesWithBadCharacters = 0;
    int bodiesWithArabicKaf = 0, bodiesWithPersianKaf = 0, bodiesWithZwnj = 0;

    // The digest covers ids, numbers, flags and every text in call order, bodies included even
    // when they are not kept.
    QByteArray digest() { return hash_.result(); }

    void group(const GroupRow& row) override
    {
        beforeRules("group");
        groups.push_back(row);
        add(QString::number(row.id));
        text(row.title);
    }
    void mainSubject(const QString& name) override
    {
        beforeRules("main subject");
        mainSubjects << name;
        text(name);
    }
    void glossaryTerm(const TermRow& row) override
    {
        beforeRules("glossary term");
        ++glossary;
        text(row.word);
        text(row.term);
    }
    void parliamentTerm(const ParliamentTerm& row) override
    {
        beforeRules("parliament term");
        terms.push_back(row);
        add(QString::number(row.dore));
        text(row.startDate);
        text(row.endDate);
    }
    void rule(const RuleRow& row) override
    {
        // Repeal rows come after all rules, so a rule after any of them is out of order.
        if (repealSeen_)
            orderErrors << QStringLiteral("rule after a repeal row");
        // Ids must rise strictly: an equal id is an error too, so duplicates are caught.
        if (!rules.empty() && row.id <= rules.back().id)
            orderErrors << QStringLiteral("rule %1 not ascending").arg(row.id);
        // Only the copy loses its body; the hash and the counters below read the original row.
        RuleRow kept = row;
        if (!keepBodies_)
            kept.body.clear();
        rules.push_back(kept);
        ruleIds_.insert(row.id);
        add(QString::number(row.id));
        text(row.title);
        text(row.approvalDate);
        add(QString::number(row.ruleGroup));
        add(row.mansokh ? QStringLiteral("1") : QStringLiteral("0"));
        body(row.body);
    }
    void shenasname(const ShenasnameRow& row) override
    {
        ofLastRule(row.ruleId, "shenasname");
        records.push_back(row);
        for (const QString* f :
             {&row.tarikheTasvib, &row.shomareEblaghie, &row.tarikheEblaghie, &row.tarikheEmza,
              &row.shomareSabteRooznameRasmi, &row.shomareParvande, &row.tarikheEnteshar})
            text(*f);
    }
    void mojri(qint64 ruleId, const QString& name) override
    {
        ofLastRule(ruleId, "mojri");
        mojrian.emplace_back(ruleId, name);
        text(name);
    }
    void mozoee(const MozoeeRow& row) override
    {
        ofLastRule(row.ruleId, "mozoee");
        subjects.push_back(row);
        text(row.asli);
        text(row.fari);
        text(row.description);
    }
    void repeal(const RepealRow& row) override
    {
        repealSeen_ = true;
        // ruleIds_ holds every rule id seen so far, so both rules of a repeal must have come
        // earlier, not only the last one.
        if (!ruleIds_.contains(row.nasekhId) || !ruleIds_.contains(row.mansokhId))
            orderErrors << QStringLiteral("repeal row before its rules");
        repeals.push_back(row);
        add(QString::number(row.nasekhId));
        add(QString::number(row.mansokhId));
        for (const QString* f :
             {&row.nasekh, &row.nasekhDate, &row.mansokh, &row.mansokhDate, &row.description})
            text(*f);
    }

private:
    void add(const QString& s)
    {
        // Hashes the UTF-16 code units as raw bytes, two per QChar, in the machine's byte order;
        // digests are compared only within one run of the test, so that order does not matter.
        hash_.addData(QByteArrayView(reinterpret_cast<const char*>(s.constData()), s.size() * 2));
        // A zero byte after each field keeps field boundaries in the hash: "ab" then "c" differs
        // from "a" then "bc", and an empty field still adds a byte.
        hash_.addData(QByteArrayView("\0", 1));
    }
    void text(const QString& s)
    {
        add(s);
        texts << s;
    }
    void body(const QString& b)
    {
        add(b);
        bodyChars += b.size();
        // A body counts as bad when cp1256::fit changes it, or when it holds U+06CC, the Farsi
        // yeh, which the corpus never writes since its yeh is U+064A.
        if (dorvina::cp1256::fit(b) != b || b.contains(QChar(0x06CC)))
            ++bodiesWithBadCharacters;
        // A bool adds as 0 or 1, so these counters count bodies, not occurrences: U+0643 Arabic
        // kaf, U+06A9 Persian kaf, U+200C ZWNJ.
        bodiesWithArabicKaf += b.contains(QChar(0x0643));
        bodiesWithPersianKaf += b.contains(QChar(0x06A9));
        bodiesWithZwnj += b.contains(QChar(0x200C));
        // A body counts as HTML when it holds "<p" in any case.
        const bool html = b.contains(QLatin1String("<p"), Qt::CaseInsensitive);
        htmlBodies += html;
        // at is the first "html" in any case: at >= 1 counts a marked body, at == 0 one that
        // starts with it, and -1 neither.
        const qsizetype at = b.indexOf(QLatin1String("html"), 0, Qt::CaseInsensitive);
        htmlMarkedBodies += at >= 1;
        bodiesStartingWithHtml += at == 0;
        crlfBodies += b.contains(QLatin1String("\r\n"));
        // Each LF without a CR right before it is lone, and an LF at index 0 always is;
        // "a\r\nb\nc" gives one.
        for (qsizetype i = b.indexOf(u'\n'); i >= 0; i = b.indexOf(u'\n', i + 1))
            loneLineFeeds += i == 0 || b[i - 1] != u'\r';
    }
    void beforeRules(const char* what)
    {
        // Once any rule has come, a group, subject, glossary term or parliamentary term is late.
        if (!rules.empty())
            orderErrors << QStringLiteral("%1 after the first rule").arg(QLatin1String(what));
    }
    void ofLastRule(qint64 id, const char* what)
    {
        // A dependent row must name the rule just handed out, and none may come after a repeal
        // row.
        if (rules.empty() || rules.back().id != id || repealSeen_)
            orderErrors << QStringLiteral("%1 of rule %2 not right after it")
                               .arg(QLatin1String(what))
                               .arg(id);
    }

    bool keepBodies_;
    bool repealSeen_ = false;
    QSet<qint64> ruleIds_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// Checks the form "yyyy/mm/dd" with solar hijri month lengths: months 1 to 6 have 31 days, 7 to 11
// have 30, 12 has 29; leap years are not considered, so "1390/12/30" is refused, and the year is
// not range-checked.
bool validDate(const QString& s)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2})$"));
    const auto m = form.match(s);
    if (!m.hasMatch())
        return false;
    const int month = m.captured(2).toInt(), day = m.captured(3).toInt();
    const int days = month <= 6 ? 31 : month <= 11 ? 30 : 29;
    return month >= 1 && month <= 12 && day >= 1 && day <= days;
}

// Ordinal of a valid date in 365-day years; enough to test "the day before".
int dayNumber(const QString& s)
{
    // Fields are read at fixed positions, which validDate's form guarantees. Month 7 starts at 186
    // = 6 × 31, and 12/29 gives day 364, so "1390/12/29" and "1391/01/01" are one apart.
    const int y = s.left(4).toInt(), m = s.mid(5, 2).toInt(), d = s.mid(8, 2).toInt();
    return y * 365 + (m <= 7 ? (m - 1) * 31 : 186 + (m - 7) * 30) + d - 1;
}

std::unique_ptr<RecordingSink> generate(int rules, quint64 seed, bool keepBodies)
{
    // Each call makes a fresh sink, so separately generated corpora share no state or digest.
    auto sink = std::make_unique<RecordingSink>(keepBodies);
    generateCorpus(CorpusOptions{rules, seed}, *sink);
    return sink;
}

} // namespace

class TestCorpus : public QObject
{
    Q_OBJECT

private slots:
    void sameOptionsSameCorpus();
    void structure_data();
    void structure();
    void repealsAreConsistent_data();
    void repealsAreConsistent();
    void textsKeepToTheCodePage();
    void bodiesMixPlainAndHtml();
    void dependentRows();
    void parliamentTermsRunEndToEnd();
    void glossaryIsLargeEnough();
    void vocabularyIsRealistic();

private:
    // Built on first use and then shared by every slot that asks; it keeps bodies, while medium
    // drops them.
    RecordingSink& small()
    {
        if (!small_)
            small_ = generate(600, 1387, true);
        return *small_;
    }
    RecordingSink& medium()
    {
        if (!medium_)
            medium_ = generate(20000, 1387, false);
        return *medium_;
    }
    RecordingSink& byName(const QString& name)
    {
        if (name == QLatin1String("small"))
            return small();
        if (name == QLatin1String("medium"))
            return medium();
        // Any name but "small" and "medium" gives the five-rule corpus of seed 7.
        if (!tiny_)
            tiny_ = generate(5, 7, false);
        return *tiny_;
    }

    std::unique_ptr<RecordingSink> small_, medium_, tiny_;
};

void TestCorpus::sameOptionsSameCorpus()
{
    // Equal options must give an equal digest, and changing the seed or the count by one must
    // change it. The first corpus kept bodies and the second did not, so equality also shows that
    // keepBodies leaves the digest alone.
    const QByteArray first = small().digest();
    QCOMPARE(generate(600, 1387, false)->digest(), first);
    QVERIFY(generate(600, 1388, false)->digest() != first);
    QVERIFY(generate(601, 1387, false)->digest() != first);
}

void TestCorpus::structure_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("expectedRules");
    QTest::newRow("600 rules") << QStringLiteral("small") << 600;
    QTest::newRow("20000 rules, special ids inside the id range")
        << QStringLiteral("medium") << 20000;
    // Five rules are asked for, but the corpus never goes below its minimum of 40.
    QTest::newRow("below the minimum size") << QStringLiteral("tiny") << 40;
}

void TestCorpus::structure()
{
    QFETCH(QString, run);
    QFETCH(int, expectedRules);
    RecordingSink& s = byName(run);
    // Only the first five order errors go into the message.
    QVERIFY2(s.orderErrors.isEmpty(), qPrintable(s.orderErrors.mid(0, 5).join(u'\n')));
    QCOMPARE(int(s.rules.size()), expectedRules);

    // Groups 1, 2, 3, ... in order, every one holding rules, group 2 the largest.
    QVERIFY(s.groups.size() >= 14);
    std::map<int, int> perGroup;
    for (const RuleRow& r : s.rules)
        ++perGroup[r.ruleGroup];
    for (int i = 0; i < int(s.groups.size()); ++i) {
        QCOMPARE(s.groups[i].id, i + 1);
        QVERIFY(s.groups[i].title.size() > 5);
        QVERIFY2(perGroup[i + 1] > 0, qPrintable(QStringLiteral("group %1 empty").arg(i + 1)));
    }
    QCOMPARE(int(perGroup.size()), int(s.groups.size()));
    // Group 2 must be strictly larger than every other group.
    for (const auto& [group, count] : perGroup)
        QVERIFY(group == 2 || count < perGroup[2]);
    // Groups 13 and 14 stay within small fixed bounds in every run, the 40-rule one included.
    QVERIFY(perGroup[13] >= 2 && perGroup[13] <= 12);
    QVERIFY(perGroup[14] >= 3 && perGroup[14] <= 20);

    // The three rules the group-1 list leaves out exist and belong to group 1.
    std::map<qint64, const RuleRow*> byId;
    for (const RuleRow& r : s.rules)
        byId[r.id] = &r;
    // These ids must exist in every run size and belong to group 1.
    for (qint64 id : {132239, 132295, 132299}) {
        QVERIFY2(byId.count(id), qPrintable(QString::number(id)));
        QCOMPARE(byId[id]->ruleGroup, 1);
    }
    // In the 20000-rule run the highest id passes 132299, so the special ids fall inside the range
    // rather than at its end.
    if (run == QLatin1String("medium"))
        QVERIFY(s.rules.back().id > 132299);

    // Dates valid, in range, with rules on and before the date selectors' lower bound.
    int earlyRules = 0;
    // Indexed by the mansokh flag as 0 or 1: group 2 needs repealed and unrepealed rules both
    // before and after 1386/03/12.
    bool before[2] = {}, after[2] = {};
    for (const RuleRow& r : s.rules) {
        QVERIFY2(validDate(r.approvalDate), qPrintable(r.approvalDate));
        // Comparing strings works as comparing dates here because the form is fixed-width.
        QVERIFY(r.approvalDate >= QLatin1String("1285/01/01")
                && r.approvalDate <= QLatin1String("1390/12/29"));
        QVERIFY(r.id >= 100000);
        QVERIFY2(r.title.size() >= 20 && r.title.size() <= 250, qPrintable(r.title));
        earlyRules += r.approvalDate <= QLatin1String("1285/06/17");
        if (r.ruleGroup == 2)
            (r.approvalDate < QLatin1String("1386/03/12") ? before : after)[r.mansokh] = true;
    }
    QVERIFY(earlyRules >= 1);
    QVERIFY(before[0] && before[1] && after[0] && after[1]);
}

void TestCorpus::repealsAreConsistent_data()
{
    // The repeal checks run over the same three corpora as structure().
    structure_data();
}

void TestCorpus::repealsAreConsistent()
{
    QFETCH(QString, run);
    RecordingSink& s = byName(run);
    std::map<qint64, const RuleRow*> byId;
    for (const RuleRow& r : s.rules)
        byId[r.id] = &r;
    QSet<qint64> repealed;
    for (const RepealRow& row : s.repeals) {
        QVERIFY(byId.count(row.nasekhId) && byId.count(row.mansokhId));
        const RuleRow& n = *byId[row.nasekhId];
        const RuleRow& m = *byId[row.mansokhId];
        QVERIFY(m.mansokh);
        // A repealing rule must be approved strictly later than the rule it repeals.
        QVERIFY2(n.approvalDate > m.approvalDate,
                 qPrintable(n.approvalDate + u' ' + m.approvalDate));
        QCOMPARE(row.nasekh, n.title);
        QCOMPARE(row.nasekhDate, n.approvalDate);
        QCOMPARE(row.mansokh, m.title);
        QCOMPARE(row.mansokhDate, m.approvalDate);
        QVERIFY(!row.description.isEmpty());
        repealed.insert(row.mansokhId);
    }
    int mansokh = 0;
    for (const RuleRow& r : s.rules) {
        // A rule is flagged mansokh exactly when some repeal row names it, checked in both
        // directions.
        QCOMPARE(r.mansokh, repealed.contains(r.id));
        mansokh += r.mansokh;
    }
    // The tiny run is left out because with 40 rules a single repeal moves the share by 0.025.
    if (run != QLatin1String("tiny")) {
        const double share = double(mansokh) / s.rules.size();
        QVERIFY2(share > 0.01 && share < 0.06, qPrintable(QString::number(share)));
    }
}

void TestCorpus::textsKeepToTheCodePage()
{
    RecordingSink& s = small();
    QVERIFY(!s.texts.isEmpty());
    for (const QString& t : std::as_const(s.texts)) {
        // Encoding to windows-1256 and back must give the text back exactly.
        QCOMPARE(dorvina::cp1256::toUnicode(dorvina::cp1256::fromUnicode(t)), t);
        QVERIFY(!t.contains(QChar(0x06CC)));
    }
    QCOMPARE(s.bodiesWithBadCharacters, 0);

    // Both kafs, and word parts joined by ZWNJ in some rules and by a space in others.
    QVERIFY(s.bodiesWithArabicKaf > 50 && s.bodiesWithPersianKaf > 300);
    QVERIFY(s.bodiesWithZwnj > 300);
    int arabicTitles = 0, persianTitles = 0;
    QString bodies;
    for (const RuleRow& r : s.rules) {
        arabicTitles += r.title.contains(QChar(0x0643));
        persianTitles += r.title.contains(QChar(0x06A9));
        bodies += r.body;
    }
    QVERIFY(arabicTitles > 20 && persianTitles > 100);
    // Both renderings of each marker must occur somewhere: ZWNJ or space joints, hamza or plain
    // forms, plus teh marbuta U+0629 and alef with hamza above U+0623.
    for (const char16_t* word : {u"آيين\u200Cنامه", u"آيين نامه", u"مي\u200Cشود", u"مي شود",
                                 u"مسئول", u"مسؤول", u"تأمين", u"تامين", u"\u0629", u"\u0623"})
        QVERIFY2(bodies.contains(QStringView(word)), qPrintable(QString::fromUtf16(word)));
}

void TestCorpus::bodiesMixPlainAndHtml()
{
    RecordingSink& s = medium();
    const int n = int(s.rules.size());
    // With n = 20000, HTML bodies must number between 501 and 2856, and CRLF bodies more than
    // 18000.
    QVERIFY(s.htmlBodies > n / 40 && s.htmlBodies < n / 7);
    QVERIFY(s.htmlMarkedBodies > s.htmlBodies / 2);
    QCOMPARE(s.bodiesStartingWithHtml, 0);
    QVERIFY(s.crlfBodies > n * 9 / 10);
    QCOMPARE(s.loneLineFeeds, 0);
    const double average = double(s.bodyChars) / n;
    QVERIFY2(average > 2000 && average < 4000, qPrintable(QString::number(average)));

    // A wide spread of lengths in the small corpus.
    int veryShort = 0, ordinary = 0;
    // The medium corpus keeps no bodies, so the lengths are measured on the small one.
    for (const RuleRow& r : small().rules) {
        veryShort += r.body.size() < 400;
        ordinary += r.body.size() >= 500 && r.body.size() <= 6000;
    }
    QVERIFY(veryShort >= 1);
    // More than half of the 600 bodies must lie between 500 and 6000 characters.
    QVERIFY(ordinary > 600 / 2);
}

void TestCorpus::dependentRows()
{
    RecordingSink& s = small();

    // Publication records: complete, partial, only signed, and rules without one.
    std::map<qint64, const RuleRow*> byId;
    for (const RuleRow& r : s.rules)
        byId[r.id] = &r;
    int complete = 0, partial = 0, onlySigned = 0;
    QSet<qint64> withRecord;
    for (const ShenasnameRow& row : s.records) {
        withRecord.insert(row.ruleId);
        const QString* fields[] = {
            &row.tarikheTasvib,  &row.shomareEblaghie,           &row.tarikheEblaghie,
            &row.tarikheEmza,    &row.shomareSabteRooznameRasmi, &row.shomareParvande,
            &row.tarikheEnteshar};
        int filled = 0;
        for (const QString* f : fields)
            filled += !f->isEmpty();
        QVERIFY(filled > 0);
        complete += filled == 7;
        partial += filled < 7;
        // A record whose only field is the signature date is the only-signed shape.
        onlySigned += filled == 1 && !row.tarikheEmza.isEmpty();
        for (const QString* date :
             {&row.tarikheTasvib, &row.tarikheEblaghie, &row.tarikheEmza, &row.tarikheEnteshar}) {
            if (date->isEmpty())
                continue;
            QVERIFY2(validDate(*date), qPrintable(*date));
            // No date of a record may fall before its rule's approval date, compared as
            // fixed-width text.
            QVERIFY(*date >= byId[row.ruleId]->approvalDate);
        }
    }
    // The set's size equals the record count only if no rule has two records.
    QCOMPARE(withRecord.size(), qsizetype(s.records.size())); // one record per rule
    QVERIFY(complete > 200 && partial > 30 && onlySigned > 5);
    // More than 30 rules must have no record at all.
    QVERIFY(int(s.rules.size()) - withRecord.size() > 30);

    // Executors: 0 to 3 per rule.
    std::map<qint64, int> executors;
    for (const auto& [id, name] : s.mojrian) {
        ++executors[id];
        QVERIFY(!name.isEmpty());
    }
    // Only rules with executors enter the map, so the lower bound holds by construction and the
    // check is the upper bound of 3.
    for (const auto& [id, count] : executors)
        QVERIFY(count >= 1 && count <= 3);
    QVERIFY(executors.size() > 200);

    // Subjects: main subject from the list, each sub-subject under one main subject.
    QVERIFY(s.mainSubjects.size() >= 12);
    std::map<QString, QString> mainOf;
    std::map<qint64, int> perRule;
    for (const MozoeeRow& row : s.subjects) {
        QVERIFY(s.mainSubjects.contains(row.asli));
        QVERIFY(!row.fari.isEmpty() && !row.description.isEmpty());
        // emplace keeps the first main subject seen for a sub-subject, so a sub-subject that later
        // appears under another main subject fails the comparison.
        auto [it, added] = mainOf.emplace(row.fari, row.asli);
        QCOMPARE(it->second, row.asli);
        ++perRule[row.ruleId];
    }
    for (const auto& [id, count] : perRule)
        QVERIFY(count <= 3);
    QVERIFY(perRule.size() > 200);
}

void TestCorpus::parliamentTermsRunEndToEnd()
{
    const auto& terms = parliamentTerms();
    QCOMPARE(int(terms.size()), 8);
    QCOMPARE(terms.front().startDate, QStringLiteral("1359/03/07"));
    QCOMPARE(terms.back().startDate, QStringLiteral("1387/03/07"));
    QCOMPARE(terms.back().endDate, QStringLiteral("1391/03/06"));
    for (std::size_t i = 0; i < terms.size(); ++i) {
        QCOMPARE(terms[i].dore, int(i + 1));
        QVERIFY(validDate(terms[i].startDate) && validDate(terms[i].endDate));
        if (i > 0)
            QCOMPARE(dayNumber(terms[i].startDate), dayNumber(terms[i - 1].endDate) + 1);
    }
    QCOMPARE(int(small().terms.size()), 8);
}

void TestCorpus::glossaryIsLargeEnough()
{
    // The test is skipped rather than failed while the glossary resource is empty.
    if (glossaryTerms().empty())
        QSKIP("the glossary is not written yet");
    QVERIFY(glossaryTerms().size() >= 300);
    // Every glossary term must reach the sink, none left out.
    QCOMPARE(small().glossary, int(glossaryTerms().size()));
}

// Word forms of the bodies of 3,000 rules (about 1.5 million words), cut at white space and
// punctuation with ZWNJ inside words: many forms, and a Zipf-like spread of their frequencies.
// The earlier phrase-list generator gave about 3,300 forms here, its 300 commonest covering 77%
// of the words, and only a fifth of its forms occurring once or twice.
void TestCorpus::vocabularyIsRealistic()
{
    const auto corpus = generate(3000, 1387, true);
    QHash<QString, int> counts;
    qint64 words = 0;
    const auto inWord = [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == QChar(0x200C);
    };
    for (const RuleRow& rule : corpus->rules) {
        const QString& b = rule.body;
        // Skips a run of separators, then takes the following run of word characters as one form.
        for (qsizetype i = 0, n = b.size(); i < n;) {
            while (i < n && !inWord(b[i]))
                ++i;
            const qsizetype start = i;
            while (i < n && inWord(b[i]))
                ++i;
            if (i > start) {
                ++counts[b.sliced(start, i - start)];
                ++words;
            }
        }
    }
    QVERIFY2(counts.size() > 50000, qPrintable(QString::number(counts.size())));

    std::vector<int> frequencies;
    frequencies.reserve(counts.size());
    int rare = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        frequencies.push_back(it.value());
        rare += it.value() <= 2;
        // Every form keeps to the code page, the rare ones too.
        QVERIFY2(dorvina::cp1256::fit(it.key()) == it.key() && !it.key().contains(QChar(0x06CC)),
                 qPrintable(it.key()));
    }
    std::sort(frequencies.begin(), frequencies.end(), std::greater<>());
    qint64 top = 0;
    // The check above returns early with fewer than 50,001 forms, so at least 300 frequencies
    // exist here.
    for (int i = 0; i < 300; ++i)
        top += frequencies[i];
    const double topShare = double(top) / words;
    // The commonest 300 forms must cover 40 to 65 percent of the words, the single commonest under
    // 6 percent, and forms seen once or twice must be more than 55 percent of all forms.
    QVERIFY2(topShare > 0.40 && topShare < 0.65, qPrintable(QString::number(topShare)));
    QVERIFY2(double(frequencies.front()) / words < 0.06,
             qPrintable(QString::number(frequencies.front())));
    QVERIFY2(rare > counts.size() * 55 / 100, qPrintable(QString::number(rare)));
}

// Runs the tests with a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
