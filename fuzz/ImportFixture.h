#pragma once

// The database the import targets read into: made once per process, with a few rules, groups
// and a repeal relation, and its word index. Every run is a dry run, so it stays as made.

#include "Database.h"
#include "RuleImport.h"
#include "Schema.h"
#include "SoftwareControls.h"
#include "TextIndex.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace dorvina::fuzz {

struct ImportFixture
{
    QTemporaryDir dir;
    Connection db;

    ImportFixture()
    {
        const QString path = dir.filePath(QStringLiteral("Db.mdb"));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        createSchema(db);
        db.executeNative(QStringLiteral(R"sql(
INSERT INTO RuleGroups (Id, GroupTitle) VALUES (1, 'قانون اساسي'), (2, 'قوانين');
INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) VALUES
  (1, 'قانون نفت', '1358/01/02', 2, 0, 'ماده 1 - صادرات نفت خام'),
  (2, 'قانون بانك ملي', '1386/03/12', 2, 1, 'بانک مرکزی'),
  (3, 'آيين‌نامه', '1370/05/05', 1, 0, NULL);
INSERT INTO JadvaleNaskh (NasekhId, mansokhid, Nasekh, NasekhDate, Mansokh, mansokhdate)
  VALUES (1, 2, 'قانون نفت', '1358/01/02', 'قانون بانك ملي', '1386/03/12');
)sql"));
        textindex::build(db);
        // Nothing here needs to reach the disk.
        db.executeNative(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY"));
    }

    // Imports `path` as a dry run (with --replace or without): a refusal is an answer, any
    // other exception escapes and ends the run as a crash. The rules read, or -1 when refused.
    qint64 dryRun(const QString& path, bool replace)
    {
        ruleio::ImportOptions options;
        options.dryRun = true;
        options.replace = replace;
        try {
            ruleio::RuleImport import(db, options);
            import.read(path);
            return import.finish().rules;
        } catch (const ruleio::InputError& e) {
            if (e.message().isEmpty())
                abort();
            return -1;
        }
    }
};

inline void writeFile(const QString& path, const char* data, qsizetype size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, size) != size)
        abort();
}

} // namespace dorvina::fuzz
