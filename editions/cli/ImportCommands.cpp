#include "ImportCommands.h"

#include "Commands.h"
#include "Database.h"
#include "RuleExport.h"
#include "RuleImport.h"
#include "SoftwareControls.h"

#include <QFileInfo>
#include <QLocale>

namespace dorvina::cli {

const char kImportUsage[] =
    "usage: dorvina import [--db PATH] [--replace] [--dry-run] FILE...\n"
    "  Adds the rules of each FILE to the database, in one transaction: a mistake anywhere\n"
    "  stops the import with the file, the line and the reason, and leaves the database as\n"
    "  it was. A FILE is JSON Lines (UTF-8, one rule per line, an object with the fields id,\n"
    "  title, group, approval_date, body, repealed, publication, executors, subjects,\n"
    "  repeals and repealed_by; title, group and approval_date are required), or a folder\n"
    "  holding one .csv file of the same fields (list fields as JSON) with the bodies in\n"
    "  .txt or .htm files named by its column body_file (regular files inside the folder,\n"
    "  up to 64 MB each). A rule without an id gets the next free one; group is a group id,\n"
    "  or a title (a new title makes a new group); approval_date is a solar year/month/day\n"
    "  in ASCII, Persian or Arabic-Indic digits. Text with NUL characters, or UTF-16\n"
    "  without its byte-order mark, is refused. Every text is brought into the database's\n"
    "  letters on the way in (yeh, digits, tatweel, vowel marks, joints, directional marks,\n"
    "  line breaks); the report counts what changed. The\n"
    "  search index is brought up to date with the rules.\n"
    "  --replace: a rule whose id exists is replaced (without it, such an id is refused).\n"
    "  --dry-run: everything is read and checked, and nothing is written.\n";
const char kExportUsage[] =
    "usage: dorvina export [--db PATH] [--group N]... FILE\n"
    "  Writes the rules (of the groups given, or all) to FILE as JSON Lines in the form\n"
    "  dorvina import reads, one rule per line in the order of their ids: importing the\n"
    "  file into a database without those rules gives back the same rules.\n";

namespace {

// Takes "--name VALUE" pairs and flags out of args in any order; the rest are operands. The
// refusal text, or empty text.
struct Parsed
{
    QString db = QStringLiteral("Db.mdb");
    bool replace = false, dryRun = false;
    QList<qint64> groups;
    QStringList operands;
};

QString parse(const QStringList& args, bool importing, Parsed& p)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (importing && arg == QLatin1String("--replace")) {
            p.replace = true;
        } else if (importing && arg == QLatin1String("--dry-run")) {
            p.dryRun = true;
        } else if (arg == QLatin1String("--db")
                   || (!importing && arg == QLatin1String("--group"))) {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 lacks its value").arg(arg);
            const QString value = args[++i];
            if (arg == QLatin1String("--db")) {
                p.db = value;
                continue;
            }
            bool ok = false;
            const qint64 group = value.toLongLong(&ok);
            if (!ok || group < 1)
                return QStringLiteral("--group takes a group number from 1");
            p.groups << group;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option '%1'").arg(arg);
        } else {
            p.operands << arg;
        }
    }
    if (p.db.isEmpty())
        return QStringLiteral("--db takes a file name");
    return {};
}

void openRules(Connection& connection, const QString& db)
{
    connection.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    connection.setRequiredTable(QStringLiteral("Rules"));
    connection.open();
}

} // namespace

int importCommand(const QStringList& args, std::FILE* out, std::FILE* err)
{
    Parsed p;
    if (const QString wrong = parse(args, true, p); !wrong.isEmpty())
        return refuseWith(err, wrong, kImportUsage);
    if (p.operands.isEmpty())
        return refuseWith(err, QStringLiteral("import takes at least one file"), kImportUsage);
    for (const QString& file : p.operands) {
        if (!QFileInfo::exists(file)) {
            print(
                err,
                QStringLiteral("dorvina: there is no file '%1'; nothing was written\n").arg(file));
            return Failed;
        }
    }
    Connection connection;
    openRules(connection, p.db);
    ruleio::ImportOptions options;
    options.replace = p.replace;
    options.dryRun = p.dryRun;
    try {
        ruleio::RuleImport import(connection, options);
        for (const QString& file : p.operands)
            import.read(file);
        const ruleio::ImportReport report = import.finish();
        print(out, (p.dryRun ? QStringLiteral("dry run, nothing written: ") : QString())
                       + report.summary());
        return Ok;
    } catch (const ruleio::InputError& e) {
        print(err, QStringLiteral("dorvina: %1; nothing was written\n").arg(e.message()));
        return Refused;
    }
}

int exportCommand(const QStringList& args, std::FILE* out, std::FILE* err)
{
    Parsed p;
    if (const QString wrong = parse(args, false, p); !wrong.isEmpty())
        return refuseWith(err, wrong, kExportUsage);
    if (p.operands.size() != 1)
        return refuseWith(err, QStringLiteral("export takes one file"), kExportUsage);
    Connection connection;
    openRules(connection, p.db);
    if (!p.groups.isEmpty()) {
        Query groups(connection);
        groups.setSql(QStringLiteral("select Id from RuleGroups"));
        groups.open();
        QList<qint64> known;
        for (groups.first(); !groups.eof(); groups.next())
            known << groups.field(0).asInteger();
        for (const qint64 g : p.groups)
            if (!known.contains(g))
                return refuseWith(err, QStringLiteral("there is no group %1").arg(g), kExportUsage);
    }
    const ruleio::ExportReport report = ruleio::exportRules(connection, p.groups, p.operands[0]);
    const QLocale numbers(QLocale::English);
    print(out, QStringLiteral("wrote %1 rules (%2 MB) to %3 in %4 s\n")
                   .arg(numbers.toString(report.rules))
                   .arg(double(report.bytes) / 1e6, 0, 'f', 1)
                   .arg(p.operands[0])
                   .arg(report.seconds, 0, 'f', 2));
    return Ok;
}

} // namespace dorvina::cli
