#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <vector>

// The demonstration corpus: a deterministic, generated body of rules with everything the
// screens read about them. Every text is Unicode that keeps to the letters of windows-1256
// (yeh as U+064A, both kafs, ZWNJ), so it survives the code-page round trips of the viewer.

namespace dorvina::demo {

struct CorpusOptions
{
    int rules = 5000;    // number of rows of Rules
    quint64 seed = 1387; // same seed and count give the same corpus, byte for byte
};

struct GroupRow
{
    int id; // 1, 2, 3, ... without gaps, in this order
    QString title;
};

struct RuleRow
{
    qint64 id;
    QString title;
    QString body;         // plain text with CR LF line breaks, or an HTML document
    QString approvalDate; // "yyyy/mm/dd", solar hijri, valid, 1285..1390
    int ruleGroup;
    bool mansokh;
};

struct ShenasnameRow
{
    qint64 ruleId;
    QString tarikheTasvib, shomareEblaghie, tarikheEblaghie, tarikheEmza, shomareSabteRooznameRasmi,
        shomareParvande, tarikheEnteshar;
};

struct MozoeeRow
{
    qint64 ruleId;
    QString asli, fari, description;
};

struct RepealRow
{
    qint64 nasekhId, mansokhId;
    QString nasekh, nasekhDate, mansokh, mansokhDate, description;
};

struct TermRow
{
    QString word, term;
};

struct ParliamentTerm
{
    int dore;                   // 1, 2, 3, ...
    QString startDate, endDate; // inclusive, "yyyy/mm/dd"
};

// Receives the corpus row by row. Groups, main subjects, terms and parliamentary terms come
// first; rules come in ascending Id; the rows that name a rule come after that rule.
class CorpusSink
{
public:
    virtual ~CorpusSink() = default;
    virtual void group(const GroupRow& row) = 0;
    virtual void mainSubject(const QString& name) = 0;
    virtual void glossaryTerm(const TermRow& row) = 0;
    virtual void parliamentTerm(const ParliamentTerm& row) = 0;
    virtual void rule(const RuleRow& row) = 0;
    virtual void shenasname(const ShenasnameRow& row) = 0;
    virtual void mojri(qint64 ruleId, const QString& name) = 0;
    virtual void mozoee(const MozoeeRow& row) = 0;
    virtual void repeal(const RepealRow& row) = 0;
};

void generateCorpus(const CorpusOptions& options, CorpusSink& sink);

// The glossary of the demo corpus (at least 300 legal terms with explanations).
const std::vector<TermRow>& glossaryTerms();

// The parliamentary terms by their real start dates (each runs to the day before the next).
const std::vector<ParliamentTerm>& parliamentTerms();

} // namespace dorvina::demo
