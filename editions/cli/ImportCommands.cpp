// Rules in and out: import and export.

#include "Cli.h"
#include "Database.h"
#include "RuleExport.h"
#include "RuleImport.h"

#include <QFileInfo>
#include <QLocale>

namespace dorvina::cli {

int importCommand(const QStringList& args, const Io& io)
{
    Arguments a;
    const Grammar grammar{{"--replace", "--dry-run"}, {}, Grammar::OptionsRefused};
    if (const QString why = readArguments(args, grammar, a); !why.isEmpty())
        return io.refuse(why);
    if (a.operands.isEmpty())
        return io.refuse(QStringLiteral("import takes at least one file"));
    // Every file is checked before the database is opened, so a missing file stops with status 1
    // before any import begins.
    for (const QString& file : a.operands)
        if (!QFileInfo::exists(file))
            return io.stop(
                QStringLiteral("dorvina: there is no file '%1'; nothing was written").arg(file),
                Failed);
    Connection connection;
    useRulesDatabase(connection, a.db);
    // The connection is opened here, before RuleImport takes it.
    connection.open();
    ruleio::ImportOptions options;
    options.replace = a.has(QStringLiteral("--replace"));
    options.dryRun = a.has(QStringLiteral("--dry-run"));
    try {
        ruleio::RuleImport import(connection, options);
        // All files go through one RuleImport, and finish() produces a single report for all of
        // them. An InputError from any read or from finish ends with status 2.
        for (const QString& file : a.operands)
            import.read(file);
        const ruleio::ImportReport report = import.finish();
        // With --dry-run, the summary is prefixed so it cannot be mistaken for a written import.
        print(io.out, (options.dryRun ? QStringLiteral("dry run, nothing written: ") : QString())
                          + report.summary());
        return Ok;
    } catch (const ruleio::InputError& e) {
        return io.stop(QStringLiteral("dorvina: %1; nothing was written").arg(e.message()),
                       Refused);
    }
}

int exportCommand(const QStringList& args, const Io& io)
{
    QList<qint64> groups;
    Arguments a;
    // The callback runs once per --group value, so repeated options collect several groups. "0",
    // "-3" or "x" refuses the whole command line.
    const QString wrong = readArguments(
        args, {{}, {"--group"}, Grammar::OptionsRefused}, a,
        [&groups](const QString&, const QString& value) -> QString {
            bool ok = false;
            const qint64 group = value.toLongLong(&ok);
            if (!ok || group < 1)
                return QStringLiteral("--group takes a group number from 1");
            groups << group;
            return {};
        });
    if (!wrong.isEmpty())
        return io.refuse(wrong);
    if (a.operands.size() != 1)
        return io.refuse(QStringLiteral("export takes one file"));
    const QString file = a.operands.first();
    Connection connection;
    useRulesDatabase(connection, a.db);
    connection.open();
    // Every requested group is checked against the Id column of RuleGroups before anything is
    // exported. Without --group, the list stays empty when passed to exportRules.
    if (!groups.isEmpty()) {
        Query known(connection);
        known.setSql(QStringLiteral("select Id from RuleGroups"));
        known.open();
        QList<qint64> ids;
        for (known.first(); !known.eof(); known.next())
            ids << known.field(0).asInteger();
        for (const qint64 g : groups)
            if (!ids.contains(g))
                return io.refuse(QStringLiteral("there is no group %1").arg(g));
    }
    const ruleio::ExportReport report = ruleio::exportRules(connection, groups, file);
    // The English locale groups digits, so 12345 rules print as "12,345".
    const QLocale numbers(QLocale::English);
    print(io.out, QStringLiteral("wrote %1 rules (%2 MB) to %3 in %4 s\n")
                      .arg(numbers.toString(report.rules))
                      .arg(double(report.bytes) / 1e6, 0, 'f', 1)
                      .arg(file)
                      .arg(report.seconds, 0, 'f', 2));
    return Ok;
}

} // namespace dorvina::cli
