#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace dorvina {

class Connection;
class NativeStatement;

// A rule with everything the rule viewer shows about it, as the importer reads it and the
// exporter writes it. Texts are Unicode; dates are "yyyy/mm/dd" texts.

// The publication record (table Shenasname); an empty field is a missing value.
struct Publication
{
    QString confirmationDate; // TarikheTasvib
    QString noticeNumber;     // ShomareEblaghie
    QString noticeDate;       // TarikheEblaghie
    QString signatureDate;    // TarikheEmza
    QString gazetteNumber;    // ShomareSabteRooznameRasmi
    QString fileNumber;       // ShomareParvande
    QString publicationDate;  // TarikheEnteshar
    bool isEmpty() const;
    bool operator==(const Publication&) const = default;
};

// A subject of the rule (table Mozoee).
struct Subject
{
    QString main, sub, description;
    bool operator==(const Subject&) const = default;
};

// One side of a repeal relation (table JadvaleNaskh) seen from a rule: the other rule, with
// its title and date as the relation stores them.
struct RepealLink
{
    qint64 rule = 0;
    QString title, date, description;
    bool operator==(const RepealLink&) const = default;
};

struct RuleRecord
{
    qint64 id = 0;
    QString title;
    QString approvalDate;
    qint64 group = 0;
    bool repealed = false; // Mansokh
    QString body;
    Publication publication;
    QStringList executors;              // Mojrian
    std::vector<Subject> subjects;      // Mozoee
    std::vector<RepealLink> repeals;    // rules this one repeals
    std::vector<RepealLink> repealedBy; // rules that repeal this one
};

// Writes the rows of the tables that hold rules, with statements prepared once. Texts go in as
// given: callers bring them into the database's conventions first (Inbound.h). Empty fields of
// a publication record are written as missing values.
class RuleTables
{
public:
    explicit RuleTables(Connection& connection);
    ~RuleTables();
    RuleTables(const RuleTables&) = delete;
    RuleTables& operator=(const RuleTables&) = delete;

    void insertGroup(qint64 id, const QString& title);
    // The rule's own row (not its publication record, executors, subjects or relations).
    void insertRule(const RuleRecord& rule);
    void updateRule(const RuleRecord& rule);
    void insertPublication(qint64 ruleId, const Publication& publication);
    void insertExecutor(qint64 ruleId, const QString& name);
    void insertSubject(qint64 ruleId, const Subject& subject);
    // A relation between the repealing rule (nasekh) and the repealed one (mansokh).
    void insertRepeal(qint64 nasekhId, qint64 mansokhId, const QString& nasekh,
                      const QString& nasekhDate, const QString& mansokh, const QString& mansokhDate,
                      const QString& description);
    // The relation of that pair rewritten, or added when there is none.
    void saveRepeal(qint64 nasekhId, qint64 mansokhId, const QString& nasekh,
                    const QString& nasekhDate, const QString& mansokh, const QString& mansokhDate,
                    const QString& description);
    void deleteRepeal(qint64 nasekhId, qint64 mansokhId);
    // The rule's title and date as every relation naming the rule stores them.
    void renameInRepeals(qint64 ruleId, const QString& title, const QString& date);

    void deletePublication(qint64 ruleId);
    void deleteExecutors(qint64 ruleId);
    void deleteSubjects(qint64 ruleId);

private:
    struct Statements;
    std::unique_ptr<Statements> m;
};

// Reads a rule with its publication record (the first, the one the viewer shows), executors,
// subjects and both sides of its repeal relations, each list in the order of its rows.
class RuleReader
{
public:
    explicit RuleReader(Connection& connection);
    ~RuleReader();
    RuleReader(const RuleReader&) = delete;
    RuleReader& operator=(const RuleReader&) = delete;

    // False when there is no such rule.
    bool read(qint64 id, RuleRecord& rule);
    // Title and date of a rule; false when there is no such rule.
    bool titleAndDate(qint64 id, QString& title, QString& date);
    // Whether a relation says that rule `nasekhId` repeals rule `mansokhId`.
    bool repeals(qint64 nasekhId, qint64 mansokhId);

private:
    struct Statements;
    std::unique_ptr<Statements> m;
};

} // namespace dorvina
