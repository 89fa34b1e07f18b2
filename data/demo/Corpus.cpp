#include "Corpus.h"

#include <QStringView>

#include <algorithm>
#include <bit>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// How the demonstration corpus is made.
//
// Every text is assembled from the word lists and sentence patterns below; the bodies of the
// ordinary rules also draw on a generated open vocabulary (see "Open vocabulary"). The lists are
// written with the Persian kaf U+06A9 and with three markers that each rule renders in its own
// orthography, as the entered data of a real collection varies from rule to rule:
//   _        the joint between the parts of a word: a zero-width non-joiner or a space
//            ("آيين_نامه" gives "آيين‌نامه" or "آيين نامه");
//   {a|b}    a spelling pair: the hamza form a, or the plain form b ("{مسئول|مسؤول}");
//   $x       a slot filled from a list (see Composer::slot).
// Generated words also use "~" for the joints that some bodies write with no ZWNJ (ميشود).
// The kaf is written out as U+06A9 or U+0643 by the same per-rule choice; the yeh is always
// U+064A. Everything stays inside windows-1256.
//
// Randomness comes from splitmix64 with integer arithmetic only, so the corpus is the same on
// every platform and library version. The whole corpus is planned first (identifiers, groups,
// dates, titles, repeals: a few bytes per rule), then each rule's body and its dependent rows
// are made from a generator seeded by the rule's identifier and handed out at once.

namespace dorvina::demo {
namespace {

using W = std::u16string_view;

constexpr qint64 kSpecialIds[] = {132239, 132295, 132299};
constexpr int kMinimumRules = 40; // smallest corpus that still holds every group and special rule
constexpr int kGroupCount = 16;

// The stages of the corpus, each in a file of its own under corpus/, read here in order: they
// share this file's private names and make one translation unit, so the corpus stays what it
// was byte for byte.
#include "corpus/Randomness.inc"
#include "corpus/Dates.inc"
#include "corpus/WordLists.inc"
#include "corpus/OpenVocabulary.inc"
#include "corpus/Lexicon.inc"
#include "corpus/TextAssembly.inc"
#include "corpus/Plan.inc"
#include "corpus/Bodies.inc"

// ---------------------------------------------------------------------------------------------
// Rows that name a rule

QString digits(Rng& r, int count)
{
    QString s;
    s += QChar(u'1' + r.below(9));
    for (int i = 1; i < count; ++i)
        s += QChar(u'0' + r.below(10));
    return s;
}

ShenasnameRow shenasname(const Planned& p, const RuleFacts& facts, Rng& r, int shape)
{
    ShenasnameRow row;
    row.ruleId = p.id;
    const int signature = addDays(
        facts.confirm, r.range(0, std::max(0, ordinal(facts.notify) - ordinal(facts.confirm))));
    const int publication = addDays(facts.notify, r.range(3, 40));
    if (shape == 3) { // only the signature date
        row.tarikheEmza = dateText(signature);
        return row;
    }
    row.tarikheTasvib = dateText(facts.confirm);
    {
        // One draw per statement: the order of the draws must not depend on the compiler.
        const bool cabinet = p.group == 3 || p.group == 4;
        QString number = digits(r, cabinet ? 5 : r.range(4, 5));
        number += cabinet ? QStringLiteral("/ت") : QStringLiteral("/");
        number += digits(r, cabinet ? 5 : 3);
        if (cabinet)
            number += QStringLiteral("هـ");
        row.shomareEblaghie = number;
    }
    row.tarikheEblaghie = dateText(facts.notify);
    row.tarikheEmza = dateText(signature);
    const int year = p.date / 10000;
    const int gazette = year >= 1358
                            ? 10000 + (year - 1358) * 300 + (p.date / 100 % 100) * 25 + r.below(25)
                            : 1 + (year - 1285) * 130 + r.below(120);
    row.shomareSabteRooznameRasmi = QString::number(gazette);
    row.shomareParvande = QString::number(r.range(1000, 9999));
    row.shomareParvande += u'/';
    row.shomareParvande += QString::number(r.range(1, 9));
    row.shomareParvande += u'/';
    row.shomareParvande += QString::number(r.range(10, 99));
    row.tarikheEnteshar = dateText(publication);
    if (shape == 1) { // partial: some fields left empty, at least one kept
        QString* fields[] = {
            &row.tarikheTasvib,  &row.shomareEblaghie,           &row.tarikheEblaghie,
            &row.tarikheEmza,    &row.shomareSabteRooznameRasmi, &row.shomareParvande,
            &row.tarikheEnteshar};
        int emptied = 0;
        for (QString* f : fields) {
            if (emptied < 6 && r.percent(45)) {
                f->clear();
                ++emptied;
            }
        }
        if (emptied == 0)
            fields[r.below(7)]->clear();
    }
    return row;
}

// ---------------------------------------------------------------------------------------------

} // namespace

const std::vector<ParliamentTerm>& parliamentTerms()
{
    static const std::vector<ParliamentTerm> terms = [] {
        std::vector<ParliamentTerm> list;
        for (int dore = 1; dore <= 8; ++dore) {
            const int startYear = 1359 + (dore - 1) * 4;
            const int start = packDate(startYear, 3, 7);
            const int end = packDate(startYear + 4, 3, 6);
            list.push_back({dore, dateText(start), dateText(end)});
        }
        return list;
    }();
    return terms;
}

void generateCorpus(const CorpusOptions& options, CorpusSink& sink)
{
    const Plan plan = makePlan(options);

    {
        Rng r(mixSeed(options.seed, 2));
        for (int g = 1; g <= kGroupCount; ++g) {
            Style s;
            s.arabicKaf = kGroups[g].arabicKaf;
            sink.group({g, render(kGroups[g].title, r, s)});
        }
    }

    // Subject names keep one fixed spelling each: the subject search matches them by equality.
    const auto subjectStyle = [](int i) {
        Style s;
        s.arabicKaf = i % 3 == 1;
        return s;
    };
    std::vector<QString> mainNames;
    std::vector<std::vector<QString>> subNames;
    {
        Rng r(0);
        const auto& subjects = mainSubjects();
        for (int i = 0; i < int(subjects.size()); ++i) {
            mainNames.push_back(render(subjects[i].name, r, subjectStyle(i)));
            subNames.emplace_back();
            for (int j = 0; j < int(subjects[i].subs.size()); ++j)
                subNames.back().push_back(render(subjects[i].subs[j], r, subjectStyle(i + j)));
        }
    }
    for (const QString& name : mainNames)
        sink.mainSubject(name);

    for (const TermRow& term : glossaryTerms())
        sink.glossaryTerm(term);
    for (const ParliamentTerm& term : parliamentTerms())
        sink.parliamentTerm(term);

    for (int i = 0; i < int(plan.rules.size()); ++i) {
        const Planned& p = plan.rules[i];
        Rng meta(mixSeed(options.seed, quint64(p.id) * 4 + 1));
        Rng text(mixSeed(options.seed, quint64(p.id) * 4 + 2));

        RuleFacts facts;
        facts.confirm =
            addDays(p.date, p.group == 2 || p.group == 13 ? meta.range(4, 25) : meta.range(0, 6));
        facts.notify = addDays(facts.confirm, meta.range(1, 20));

        RuleRow row;
        row.id = p.id;
        row.title = p.title;
        row.body = makeBody(plan, i, facts, text);
        row.approvalDate = dateText(p.date);
        row.ruleGroup = p.group;
        row.mansokh = p.mansokh;
        sink.rule(row);

        // Publication record: complete, partial, only signed, or none.
        if (p.group != 14) {
            const int k = meta.below(100);
            const int shape = k < 68 ? 0 : k < 83 ? 1 : k < 88 ? 3 : -1;
            if (shape >= 0)
                sink.shenasname(shenasname(p, facts, meta, shape));
        }

        const Context ctx{kDocWords[p.group], u"جمهوري اسلامي ايران", p.date / 10000, p.date};
        if (p.group != 1 && p.group != 8 && p.group != 13 && p.group != 14) {
            const int k = meta.below(100);
            const int executors = k < 25 ? 0 : k < 65 ? 1 : k < 90 ? 2 : 3;
            int chosen[3] = {-1, -1, -1};
            for (int e = 0; e < executors; ++e) {
                int o = meta.below(int(std::size(kOrgs)));
                while (std::find(std::begin(chosen), std::end(chosen), o) != std::end(chosen))
                    o = (o + 1) % int(std::size(kOrgs));
                chosen[e] = o;
                sink.mojri(p.id, render(kOrgs[o], meta, p.style));
            }
        }

        if (p.group != 14) {
            const int k = meta.below(100);
            const int subjects = k < 30 ? 0 : k < 70 ? 1 : k < 90 ? 2 : 3;
            int usedMain = -1, usedSub = -1;
            for (int s = 0; s < subjects; ++s) {
                int m = meta.below(int(mainNames.size()));
                int f = meta.below(int(subNames[m].size()));
                if (m == usedMain && f == usedSub)
                    f = (f + 1) % int(subNames[m].size());
                usedMain = m;
                usedSub = f;
                MozoeeRow mz;
                mz.ruleId = p.id;
                mz.asli = mainNames[m];
                mz.fari = subNames[m][f];
                QString note;
                Composer c(note, meta, p.style, ctx);
                c.put(u"اين مصوبه ");
                c.put(pick(meta, kSubjectNotes));
                c.put(u" است.");
                mz.description = std::move(note);
                sink.mozoee(mz);
            }
        }
    }

    Rng r(mixSeed(options.seed, 3));
    std::vector<std::pair<int, int>> repeals = plan.repeals;
    std::sort(repeals.begin(), repeals.end(), [&](const auto& a, const auto& b) {
        return std::pair(plan.rules[a.second].id, plan.rules[a.first].id)
               < std::pair(plan.rules[b.second].id, plan.rules[b.first].id);
    });
    for (const auto& [by, repealed] : repeals) {
        const Planned& n = plan.rules[by];
        const Planned& m = plan.rules[repealed];
        RepealRow row;
        row.nasekhId = n.id;
        row.mansokhId = m.id;
        row.nasekh = n.title;
        row.nasekhDate = dateText(n.date);
        row.mansokh = m.title;
        row.mansokhDate = dateText(m.date);
        row.description = render(pick(r, kRepealNotes), r, n.style);
        sink.repeal(row);
    }
}

} // namespace dorvina::demo
