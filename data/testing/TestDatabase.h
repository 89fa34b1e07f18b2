#pragma once

// A small rules database in a temporary folder, built from the real schema, for tests that
// need the engine. Rows are few and chosen to show one fault each.

#include "Database.h"
#include "Schema.h"
#include "SoftwareControls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace dorvina::test {

class TestDatabase
{
public:
    TestDatabase()
    {
        path = dir.filePath(QStringLiteral("Db.mdb"));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        Connection db;
        db.setConnectionString(connectionString());
        createSchema(db);
        db.executeNative(QStringLiteral(R"sql(
INSERT INTO RuleGroups (Id, GroupTitle) VALUES (1, 'قانون اساسي'), (2, 'قوانين مجلس'),
  (3, 'تصويب‌نامه‌ها');
INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) VALUES
  (10, 'قانون نفت', '1358/01/02', 2, 0, 'ماده 1 -' || char(13) || char(10) || 'نفت'),
  (11, 'قانون بانک ملي', '1386/03/12', 2, 1, '<html>متن</html>'),
  (12, 'Oil Law', '1370/05/05', 3, 0, NULL),
  (13, 'پيمان', '1285/06/17', 1, 0, 'اصل 1');
INSERT INTO Config (Id, AppVersion) VALUES (1, '1387.1');
INSERT INTO FontSettings (Id, FontName, FontSize, IsBold, IsItalic, Header, Footer)
  VALUES (1, 'Tahoma', 14, 1, 0, '', '');
INSERT INTO Mozoee (RuleId, Asli, Fari, Description) VALUES (10, 'انرژي', 'نفت', 'x');
INSERT INTO dbo_terminology (Word, Term) VALUES ('اجاره', 'تمليک منافع'), ('ارث', 'ترکه');
INSERT INTO ParliamentTerms (dore, StartDate, EndDate) VALUES (1, '1359/03/07', '1363/03/06'),
  (2, '1363/03/07', '1367/03/06');
)sql"));
    }

    QString connectionString() const { return TSoftwareControls::ConnectionStringFor(path); }

    // Overwrites bytes in the middle of the first page of `table` in the rules database at
    // `file`: that page then fails its authentication code when it is read, while the file
    // still opens (its schema lies on other pages).
    static void damageTable(const QString& file, const QString& table)
    {
        qint64 page = 0, pageSize = 0;
        {
            Connection db;
            db.setConnectionString(TSoftwareControls::ConnectionStringFor(file));
            Query q(db);
            q.setSql(
                QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(table));
            q.open();
            page = q.field(0).asInteger();
            q.setSql(QStringLiteral("PRAGMA page_size"));
            q.open();
            pageSize = q.field(0).asInteger();
        }
        QFile f(file);
        if (page < 2 || pageSize < 1024 || !f.open(QIODevice::ReadWrite)
            || !f.seek((page - 1) * pageSize + pageSize / 2)
            || f.write(QByteArray(64, '\xAA')) != 64)
            throw DbError(QStringLiteral("could not damage %1 in %2").arg(table, file));
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace dorvina::test
