/*
 * Writes and reads the rows of the tables that hold rules, through SQLite statements prepared once
 * per RuleTables or RuleReader and reused on every call. RuleTables binds a RuleRecord, or one
 * part of it, to an INSERT, UPDATE or DELETE and runs it. saveRepeal falls back from an update
 * that changed no row to an insert. RuleReader fills a RuleRecord from the rule's row, its first
 * publication row, and its executors, subjects and repeal links, each list in row order.
 */
#include "RuleRows.h"

#include "Database.h"
#include "NativeRows.h"

namespace dorvina {

bool Publication::isEmpty() const
{
    // True only when all seven fields are empty texts, because the record is compared with a
    // default-built one; a field holding only a space counts as filled.
    return *this == Publication{};
}

namespace {

// A text, or a missing value when it is empty.
void bindOptional(NativeStatement& statement, int index, const QString& value)
{
    // An empty text is bound as NULL rather than as an empty string, so an empty publication field
    // becomes a missing value in the table.
    if (value.isEmpty())
        statement.bindNull(index);
    else
        statement.bind(index, value);
}

// The parameter numbers fit both the INSERT and the UPDATE of Rules. ?1 is the id, which the
// UPDATE uses only in its WHERE, and ?2 to ?6 are the columns, so one binder serves both
// statements.
void bindRule(NativeStatement& statement, const RuleRecord& rule)
{
    statement.bind(1, rule.id);
    statement.bind(2, rule.title);
    statement.bind(3, rule.approvalDate);
    statement.bind(4, rule.group);
    // Mansokh holds 1 or 0; read() turns any nonzero value back into true.
    statement.bind(5, qint64(rule.repealed ? 1 : 0));
    statement.bind(6, rule.body);
}

} // namespace

struct RuleTables::Statements
{
    // Every statement is prepared here, once for the life of this RuleTables. Each method only
    // binds and runs its statement.
    explicit Statements(Connection& db)
        : group(db, "INSERT INTO RuleGroups (Id, GroupTitle) VALUES (?1, ?2)"),
          rule(db, "INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
          updateRule(db, "UPDATE Rules SET Title=?2, ApprovalDate=?3, RuleGroup=?4, Mansokh=?5, "
                         "Body=?6 WHERE Id=?1"),
          publication(db, "INSERT INTO Shenasname (RuleId, TarikheTasvib, ShomareEblaghie, "
                          "TarikheEblaghie, TarikheEmza, ShomareSabteRooznameRasmi, "
                          "ShomareParvande, TarikheEnteshar) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                          "?7, ?8)"),
          executor(db, "INSERT INTO Mojrian (RuleId, Name) VALUES (?1, ?2)"),
          subject(db, "INSERT INTO Mozoee (RuleId, Asli, Fari, Description) VALUES (?1, ?2, "
                      "?3, ?4)"),
          repeal(db, "INSERT INTO JadvaleNaskh (NasekhId, mansokhid, Nasekh, NasekhDate, "
                     "Mansokh, mansokhdate, Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
          updateRepeal(db, "UPDATE JadvaleNaskh SET Nasekh=?3, NasekhDate=?4, Mansokh=?5, "
                           "mansokhdate=?6, Description=?7 WHERE NasekhId=?1 AND mansokhid=?2"),
          deleteRepeal(db, "DELETE FROM JadvaleNaskh WHERE NasekhId=?1 AND mansokhid=?2"),
          renameRepealing(db, "UPDATE JadvaleNaskh SET Nasekh=?2, NasekhDate=?3 WHERE "
                              "NasekhId=?1"),
          renameRepealed(db, "UPDATE JadvaleNaskh SET Mansokh=?2, mansokhdate=?3 WHERE "
                             "mansokhid=?1"),
          deletePublication(db, "DELETE FROM Shenasname WHERE RuleId=?1"),
          deleteExecutors(db, "DELETE FROM Mojrian WHERE RuleId=?1"),
          deleteSubjects(db, "DELETE FROM Mozoee WHERE RuleId=?1"),
          connection(db)
    {
    }
    NativeStatement group, rule, updateRule, publication, executor, subject, repeal, updateRepeal,
        deleteRepeal, renameRepealing, renameRepealed, deletePublication, deleteExecutors,
        deleteSubjects;
    // Kept so that saveRepeal can ask the connection how many rows its update changed.
    Connection& connection;
};

RuleTables::RuleTables(Connection& connection) : m(std::make_unique<Statements>(connection)) {}

RuleTables::~RuleTables() = default;

void RuleTables::insertGroup(qint64 id, const QString& title)
{
    m->group.bind(1, id);
    m->group.bind(2, title);
    m->group.run();
}

void RuleTables::insertRule(const RuleRecord& rule)
{
    bindRule(m->rule, rule);
    m->rule.run();
}

void RuleTables::updateRule(const RuleRecord& rule)
{
    bindRule(m->updateRule, rule);
    m->updateRule.run();
}

void RuleTables::insertPublication(qint64 ruleId, const Publication& p)
{
    m->publication.bind(1, ruleId);
    // The order of this array must match the columns ?2 to ?8 of the Shenasname insert,
    // TarikheTasvib through TarikheEnteshar. The index starts at 2 because ?1 is the rule id.
    const QString* fields[] = {&p.confirmationDate, &p.noticeNumber,  &p.noticeDate,
                               &p.signatureDate,    &p.gazetteNumber, &p.fileNumber,
                               &p.publicationDate};
    int index = 2;
    for (const QString* field : fields)
        bindOptional(m->publication, index++, *field);
    m->publication.run();
}

void RuleTables::insertExecutor(qint64 ruleId, const QString& name)
{
    m->executor.bind(1, ruleId);
    m->executor.bind(2, name);
    m->executor.run();
}

void RuleTables::insertSubject(qint64 ruleId, const Subject& subject)
{
    m->subject.bind(1, ruleId);
    m->subject.bind(2, subject.main);
    m->subject.bind(3, subject.sub);
    m->subject.bind(4, subject.description);
    m->subject.run();
}

namespace {

// Serves both the insert and the update of JadvaleNaskh. ?1 and ?2 pick the pair (repealing,
// repealed), and ?3 to ?7 carry the copied titles, dates and the description.
void bindRepeal(NativeStatement& statement, qint64 nasekhId, qint64 mansokhId,
                const QString& nasekh, const QString& nasekhDate, const QString& mansokh,
                const QString& mansokhDate, const QString& description)
{
    statement.bind(1, nasekhId);
    statement.bind(2, mansokhId);
    statement.bind(3, nasekh);
    statement.bind(4, nasekhDate);
    statement.bind(5, mansokh);
    statement.bind(6, mansokhDate);
    statement.bind(7, description);
}

} // namespace

void RuleTables::insertRepeal(qint64 nasekhId, qint64 mansokhId, const QString& nasekh,
                              const QString& nasekhDate, const QString& mansokh,
                              const QString& mansokhDate, const QString& description)
{
    bindRepeal(m->repeal, nasekhId, mansokhId, nasekh, nasekhDate, mansokh, mansokhDate,
               description);
    m->repeal.run();
}

void RuleTables::saveRepeal(qint64 nasekhId, qint64 mansokhId, const QString& nasekh,
                            const QString& nasekhDate, const QString& mansokh,
                            const QString& mansokhDate, const QString& description)
{
    bindRepeal(m->updateRepeal, nasekhId, mansokhId, nasekh, nasekhDate, mansokh, mansokhDate,
               description);
    m->updateRepeal.run();
    // sqlite3_changes counts the rows changed by the latest statement on this connection. For
    // example, if no row exists for the pair (5, 9), the update changes 0 rows and the relation is
    // inserted. If several rows exist for the pair, all are rewritten and none is added.
    if (sqlite3_changes(m->connection.handle()) == 0)
        insertRepeal(nasekhId, mansokhId, nasekh, nasekhDate, mansokh, mansokhDate, description);
}

void RuleTables::deleteRepeal(qint64 nasekhId, qint64 mansokhId)
{
    m->deleteRepeal.bind(1, nasekhId);
    m->deleteRepeal.bind(2, mansokhId);
    m->deleteRepeal.run();
}

void RuleTables::renameInRepeals(qint64 ruleId, const QString& title, const QString& date)
{
    // The rule may stand on either side of a relation. The first statement rewrites Nasekh and
    // NasekhDate where it repeals, and the second rewrites Mansokh and mansokhdate where it is
    // repealed. Both use ?1 for the id, ?2 for the title and ?3 for the date.
    for (NativeStatement* statement : {&m->renameRepealing, &m->renameRepealed}) {
        statement->bind(1, ruleId);
        statement->bind(2, title);
        statement->bind(3, date);
        statement->run();
    }
}

void RuleTables::deletePublication(qint64 ruleId)
{
    m->deletePublication.bind(1, ruleId);
    m->deletePublication.run();
}

void RuleTables::deleteExecutors(qint64 ruleId)
{
    m->deleteExecutors.bind(1, ruleId);
    m->deleteExecutors.run();
}

void RuleTables::deleteSubjects(qint64 ruleId)
{
    m->deleteSubjects.bind(1, ruleId);
    m->deleteSubjects.run();
}

struct RuleReader::Statements
{
    // Prepared once on the raw handle and reused for every rule read.
    explicit Statements(sqlite3* db)
        : rule(db, "SELECT Title, ApprovalDate, RuleGroup, Mansokh, Body FROM Rules WHERE Id=?1"),
          titleAndDate(db, "SELECT Title, ApprovalDate FROM Rules WHERE Id=?1"),
          publication(db, "SELECT TarikheTasvib, ShomareEblaghie, TarikheEblaghie, TarikheEmza, "
                          "ShomareSabteRooznameRasmi, ShomareParvande, TarikheEnteshar FROM "
                          "Shenasname WHERE RuleId=?1 ORDER BY Id LIMIT 1"),
          executors(db, "SELECT Name FROM Mojrian WHERE RuleId=?1 ORDER BY Id"),
          subjects(db, "SELECT Asli, Fari, Description FROM Mozoee WHERE RuleId=?1 ORDER BY Id"),
          repeals(db, "SELECT mansokhid, Mansokh, mansokhdate, Description FROM JadvaleNaskh "
                      "WHERE NasekhId=?1 ORDER BY id"),
          repealedBy(db, "SELECT NasekhId, Nasekh, NasekhDate, Description FROM JadvaleNaskh "
                         "WHERE mansokhid=?1 ORDER BY id"),
          relation(db, "SELECT 1 FROM JadvaleNaskh WHERE NasekhId=?1 AND mansokhid=?2 LIMIT 1")
    {
    }
    NativeRows rule, titleAndDate, publication, executors, subjects, repeals, repealedBy, relation;
};

RuleReader::RuleReader(Connection& connection)
    : m(std::make_unique<Statements>(connection.handle()))
{
}

RuleReader::~RuleReader() = default;

namespace {

void readLinks(NativeRows& rows, qint64 id, std::vector<RepealLink>& links)
{
    links.clear();
    rows.bind(1, id);
    while (rows.step())
        links.push_back({rows.integer(0), rows.string(1), rows.string(2), rows.string(3)});
}

} // namespace

bool RuleReader::read(qint64 id, RuleRecord& rule)
{
    NativeRows& row = m->rule;
    row.bind(1, id);
    // With no rule of this id, the method returns before touching any field, so the caller's
    // record keeps what it held.
    if (!row.step())
        return false;
    rule.id = id;
    rule.title = row.string(0);
    rule.approvalDate = row.string(1);
    rule.group = row.integer(2);
    rule.repealed = row.integer(3) != 0;
    rule.body = row.string(4);
    // The single-row queries are reset after their one step. The loops below step until no row is
    // left and call no reset.
    row.reset();

    NativeRows& p = m->publication;
    p.bind(1, id);
    // Cleared first, so a rule without a Shenasname row comes back with an empty publication
    // instead of a previous rule's.
    rule.publication = {};
    if (p.step()) {
        QString* fields[] = {&rule.publication.confirmationDate, &rule.publication.noticeNumber,
                             &rule.publication.noticeDate,       &rule.publication.signatureDate,
                             &rule.publication.gazetteNumber,    &rule.publication.fileNumber,
                             &rule.publication.publicationDate};
        // Columns 0 to 6 follow the SELECT's order, the same order that insertPublication writes.
        int col = 0;
        for (QString* field : fields)
            *field = p.string(col++);
        p.reset();
    }

    // Each list is cleared before it is filled, so a RuleRecord reused for another rule does not
    // mix the two rules' rows.
    rule.executors.clear();
    m->executors.bind(1, id);
    while (m->executors.step())
        rule.executors << m->executors.string(0);

    rule.subjects.clear();
    m->subjects.bind(1, id);
    while (m->subjects.step())
        rule.subjects.push_back(
            {m->subjects.string(0), m->subjects.string(1), m->subjects.string(2)});

    // For repeals, this rule is NasekhId and each link names the mansokhid side; repealedBy is the
    // reverse. Each link carries the title and date the relation stored, which may differ from the
    // other rule's current ones.
    readLinks(m->repeals, id, rule.repeals);
    readLinks(m->repealedBy, id, rule.repealedBy);
    return true;
}

bool RuleReader::titleAndDate(qint64 id, QString& title, QString& date)
{
    NativeRows& row = m->titleAndDate;
    row.bind(1, id);
    if (!row.step())
        return false;
    title = row.string(0);
    date = row.string(1);
    row.reset();
    return true;
}

// True as soon as one row exists for the pair; LIMIT 1 stops the query there.
bool RuleReader::repeals(qint64 nasekhId, qint64 mansokhId)
{
    NativeRows& row = m->relation;
    row.bind(1, nasekhId);
    row.bind(2, mansokhId);
    if (!row.step())
        return false;
    row.reset();
    return true;
}

} // namespace dorvina
