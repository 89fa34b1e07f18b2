/*
 * Builds a rules database file from the generated corpus. makeDatabase creates an encrypted file
 * under a ".partial" name, opens it, creates the schema and, inside one transaction, lets
 * generateCorpus feed a DatabaseSink, which writes each row through RuleTables or one of three
 * statements built once and rebound per row. Every text goes through inbound::normalized on the
 * way in. After the Config and FontSettings rows, the COMMIT and the word index, the partial file
 * is renamed onto the target; any exception removes it and is rethrown.
 */
#include "MakeDb.h"

#include "Database.h"
#include "Inbound.h"
#include "RuleRows.h"
#include "Schema.h"
#include "SoftwareControls.h"
#include "TextIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dorvina::demo {
namespace {

// Every text passes through the routine that brings text from outside into the database's
// conventions; the generated corpus keeps them already, so it comes out unchanged.
class DatabaseSink final : public CorpusSink
{
public:
    // The three statements are built once here with their SQL and reused for every row through
    // bind and run; the numbered placeholders ?1, ?2, ?3 match the bind indexes used below.
    explicit DatabaseSink(Connection& db)
        : m_rules(db),
          m_mainSubject(db, "INSERT INTO dbo_GorooheMozooeeAsli (name) VALUES (?1)"),
          m_term(db, "INSERT INTO dbo_terminology (Word, Term) VALUES (?1, ?2)"),
          m_parliament(db,
                       "INSERT INTO ParliamentTerms (dore, StartDate, EndDate) VALUES (?1, ?2, ?3)")
    {
    }

    void group(const GroupRow& row) override { m_rules.insertGroup(row.id, text(row.title)); }
    void mainSubject(const QString& name) override
    {
        m_mainSubject.bind(1, text(name));
        m_mainSubject.run();
    }
    void glossaryTerm(const TermRow& row) override
    {
        m_term.bind(1, text(row.word));
        m_term.bind(2, text(row.term));
        m_term.run();
    }
    void parliamentTerm(const ParliamentTerm& row) override
    {
        // Only dore goes in as a number; the start and end dates are stored as their "yyyy/mm/dd"
        // text.
        m_parliament.bind(1, qint64(row.dore));
        m_parliament.bind(2, text(row.startDate));
        m_parliament.bind(3, text(row.endDate));
        m_parliament.run();
    }
    void rule(const RuleRow& row) override
    {
        // The corpus row maps onto RuleRecord with ruleGroup as group and mansokh as repealed; the
        // id, group and flag pass untouched and only the texts are normalized.
        RuleRecord rule;
        rule.id = row.id;
        rule.title = text(row.title);
        rule.approvalDate = text(row.approvalDate);
        rule.group = row.ruleGroup;
        rule.repealed = row.mansokh;
        rule.body = text(row.body);
        m_rules.insertRule(rule);
    }
    void shenasname(const ShenasnameRow& row) override
    {
        // The seven publication fields go in the order of ShenasnameRow. The empty fields of
        // partial records are passed as well, so a value's position alone decides which column it
        // fills.
        m_rules.insertPublication(row.ruleId,
                                  {text(row.tarikheTasvib), text(row.shomareEblaghie),
                                   text(row.tarikheEblaghie), text(row.tarikheEmza),
                                   text(row.shomareSabteRooznameRasmi), text(row.shomareParvande),
                                   text(row.tarikheEnteshar)});
    }
    void mojri(qint64 ruleId, const QString& name) override
    {
        m_rules.insertExecutor(ruleId, text(name));
    }
    void mozoee(const MozoeeRow& row) override
    {
        m_rules.insertSubject(row.ruleId, {text(row.asli), text(row.fari), text(row.description)});
    }
    void repeal(const RepealRow& row) override
    {
        // Both rules' titles and dates are copied into the repeal row beside the two ids.
        m_rules.insertRepeal(row.nasekhId, row.mansokhId, text(row.nasekh), text(row.nasekhDate),
                             text(row.mansokh), text(row.mansokhDate), text(row.description));
    }

private:
    // Every text of every row passes through here; ids, numbers and flags do not.
    static QString text(const QString& s) { return inbound::normalized(s); }

    RuleTables m_rules;
    NativeStatement m_mainSubject, m_term, m_parliament;
};

} // namespace

void makeDatabase(const QString& path, const CorpusOptions& options, bool force)
{
    // Relative paths are resolved against the current directory, so the messages and the partial
    // name carry the full path.
    const QString target = QDir::current().absoluteFilePath(path);
    // Without force, an existing file stops the build before anything is written.
    if (QFileInfo::exists(target) && !force)
        throw DbError(
            QStringLiteral("'%1' exists already; give --force to replace it.").arg(target));
    // For a target /x/rules.db, the file is built as /x/rules.db.partial.
    const QString partial = target + QStringLiteral(".partial");
    // Any file already under the partial name is removed before the database is created there.
    QFile::remove(partial);
    try {
        // The file is created with the program's password, then opened through the connection
        // string for the same path.
        Connection::createFile(partial, TSoftwareControls::DatabasePassword());
        {
            Connection db;
            db.setConnectionString(TSoftwareControls::ConnectionStringFor(partial));
            // The partial file is thrown away on any failure, so it needs no journal.
            db.executeNative(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = "
                                            "OFF; PRAGMA cache_size = -65536;"));
            createSchema(db);
            // All corpus rows go into one transaction, which the COMMIT in the statement after
            // generation ends; an exception before it leaves only the partial file, which is then
            // deleted.
            db.executeNative(QStringLiteral("BEGIN"));
            {
                // The sink's scope closes before the COMMIT runs, so its statements are destroyed
                // before the transaction ends.
                DatabaseSink sink(db);
                generateCorpus(options, sink);
            }
            // With two arguments, arg fills the lowest marker first: %1 takes kBuiltInLawSite into
            // LawSite and %2 the version into AppVersion. ANALYZE follows the COMMIT, so its
            // statistics see the full tables.
            db.executeNative(
                QStringLiteral(
                    "INSERT INTO Config (Id, AppVersion, LawSite) VALUES (1, '%2', '%1');"
                    "INSERT INTO FontSettings (Id, FontName, FontSize, IsBold, IsItalic, Header, "
                    "Footer) VALUES (1, 'Tahoma', 12, 0, 0, '', '');"
                    "COMMIT; ANALYZE;")
                    .arg(TSoftwareControls::kBuiltInLawSite, QLatin1String(kAppVersion)));
            // Searches of the bodies read the word index, built with the file.
            textindex::build(db);
        }
        // The old target is removed only once the new file is complete; if that fails, the catch
        // below discards the partial file and the old one stays.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw DbError(QStringLiteral("Cannot replace '%1'.").arg(target));
        // QFile::rename does not overwrite an existing file, hence the removal just before.
        if (!QFile::rename(partial, target))
            throw DbError(QStringLiteral("Cannot write '%1'.").arg(target));
    } catch (...) {
        // Reached on a DbError thrown here or on any exception from creation, generation or
        // indexing; the exception is rethrown unchanged after cleanup.
        QFile::remove(partial);
        throw;
    }
}

} // namespace dorvina::demo
