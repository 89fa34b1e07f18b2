#include "MakeDb.h"

#include "Database.h"
#include "Schema.h"
#include "TextIndex.h"
#include "SoftwareControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dorvina::demo {
namespace {

class DatabaseSink final : public CorpusSink
{
public:
    explicit DatabaseSink(Connection& db)
        : m_group(db, "INSERT INTO RuleGroups (Id, GroupTitle) VALUES (?1, ?2)"),
          m_mainSubject(db, "INSERT INTO dbo_GorooheMozooeeAsli (name) VALUES (?1)"),
          m_term(db, "INSERT INTO dbo_terminology (Word, Term) VALUES (?1, ?2)"),
          m_parliament(
              db, "INSERT INTO ParliamentTerms (dore, StartDate, EndDate) VALUES (?1, ?2, ?3)"),
          m_rule(db, "INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
          m_shenasname(db, "INSERT INTO Shenasname (RuleId, TarikheTasvib, ShomareEblaghie, "
                           "TarikheEblaghie, TarikheEmza, ShomareSabteRooznameRasmi, "
                           "ShomareParvande, TarikheEnteshar) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                           "?7, ?8)"),
          m_mojri(db, "INSERT INTO Mojrian (RuleId, Name) VALUES (?1, ?2)"),
          m_mozoee(db, "INSERT INTO Mozoee (RuleId, Asli, Fari, Description) VALUES (?1, ?2, "
                       "?3, ?4)"),
          m_repeal(db, "INSERT INTO JadvaleNaskh (NasekhId, mansokhid, Nasekh, NasekhDate, "
                       "Mansokh, mansokhdate, Description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
    {
    }

    void group(const GroupRow& row) override
    {
        m_group.bind(1, qint64(row.id));
        m_group.bind(2, row.title);
        m_group.run();
    }
    void mainSubject(const QString& name) override
    {
        m_mainSubject.bind(1, name);
        m_mainSubject.run();
    }
    void glossaryTerm(const TermRow& row) override
    {
        m_term.bind(1, row.word);
        m_term.bind(2, row.term);
        m_term.run();
    }
    void parliamentTerm(const ParliamentTerm& row) override
    {
        m_parliament.bind(1, qint64(row.dore));
        m_parliament.bind(2, row.startDate);
        m_parliament.bind(3, row.endDate);
        m_parliament.run();
    }
    void rule(const RuleRow& row) override
    {
        m_rule.bind(1, row.id);
        m_rule.bind(2, row.title);
        m_rule.bind(3, row.approvalDate);
        m_rule.bind(4, qint64(row.ruleGroup));
        m_rule.bind(5, qint64(row.mansokh ? 1 : 0));
        m_rule.bind(6, row.body);
        m_rule.run();
    }
    void shenasname(const ShenasnameRow& row) override
    {
        m_shenasname.bind(1, row.ruleId);
        const QString* fields[] = {
            &row.tarikheTasvib,  &row.shomareEblaghie,           &row.tarikheEblaghie,
            &row.tarikheEmza,    &row.shomareSabteRooznameRasmi, &row.shomareParvande,
            &row.tarikheEnteshar};
        int index = 2;
        for (const QString* field : fields) {
            if (field->isEmpty())
                m_shenasname.bindNull(index++);
            else
                m_shenasname.bind(index++, *field);
        }
        m_shenasname.run();
    }
    void mojri(qint64 ruleId, const QString& name) override
    {
        m_mojri.bind(1, ruleId);
        m_mojri.bind(2, name);
        m_mojri.run();
    }
    void mozoee(const MozoeeRow& row) override
    {
        m_mozoee.bind(1, row.ruleId);
        m_mozoee.bind(2, row.asli);
        m_mozoee.bind(3, row.fari);
        m_mozoee.bind(4, row.description);
        m_mozoee.run();
    }
    void repeal(const RepealRow& row) override
    {
        m_repeal.bind(1, row.nasekhId);
        m_repeal.bind(2, row.mansokhId);
        m_repeal.bind(3, row.nasekh);
        m_repeal.bind(4, row.nasekhDate);
        m_repeal.bind(5, row.mansokh);
        m_repeal.bind(6, row.mansokhDate);
        m_repeal.bind(7, row.description);
        m_repeal.run();
    }

private:
    NativeStatement m_group, m_mainSubject, m_term, m_parliament, m_rule, m_shenasname, m_mojri,
        m_mozoee, m_repeal;
};

} // namespace

void makeDatabase(const QString& path, const CorpusOptions& options, bool force)
{
    const QString target = QDir::current().absoluteFilePath(path);
    if (QFileInfo::exists(target) && !force)
        throw DbError(
            QStringLiteral("'%1' exists already; give --force to replace it.").arg(target));
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    try {
        Connection::createFile(partial, TSoftwareControls::DatabasePassword());
        {
            Connection db;
            db.setConnectionString(TSoftwareControls::ConnectionStringFor(partial));
            // The partial file is thrown away on any failure, so it needs no journal.
            db.executeNative(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = "
                                            "OFF; PRAGMA cache_size = -65536;"));
            createSchema(db);
            db.executeNative(QStringLiteral("BEGIN"));
            {
                DatabaseSink sink(db);
                generateCorpus(options, sink);
            }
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
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw DbError(QStringLiteral("Cannot replace '%1'.").arg(target));
        if (!QFile::rename(partial, target))
            throw DbError(QStringLiteral("Cannot write '%1'.").arg(target));
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

} // namespace dorvina::demo
