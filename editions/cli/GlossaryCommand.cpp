#include "Codec1256.h"
#include "Commands.h"
#include "Database.h"
#include "GlossaryQuery.h"
#include "Help.h"
#include "MoreCommands.h"
#include "SoftwareControls.h"

namespace dorvina::cli {
namespace {

int refuse(std::FILE* err, const QString& why)
{
    return refuseWith(err, why, kGlossaryUsage);
}

} // namespace

// Lists what the glossary window lists: every entry ordered by word when no text is given,
// else the entries for TEXT typed into its box (converted to windows-1256, otherwise as typed).
int glossaryCommand(const QStringList& allArgs, std::FILE* out, std::FILE* err)
{
    QString db = QStringLiteral("Db.mdb");
    QStringList texts;
    for (qsizetype i = 0; i < allArgs.size(); ++i) {
        const QString& arg = allArgs.at(i);
        if (arg == QLatin1String("--db")) {
            if (i + 1 >= allArgs.size())
                return refuse(err, QStringLiteral("--db lacks its value"));
            db = allArgs.at(++i);
        } else if (arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
            return refuse(err, QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            texts << arg;
        }
    }
    if (db.isEmpty())
        return refuse(err, QStringLiteral("--db takes a file name"));
    if (texts.size() > 1)
        return refuse(err, QStringLiteral("glossary takes at most one text"));

    Connection connection;
    connection.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    connection.setRequiredTable(QStringLiteral("Rules"));
    Query query(connection);
    const QString text = texts.value(0);
    if (text.isEmpty()) {
        query.setSql(allTermsStatement());
    } else {
        for (const QString& line : narrowingStatement(cp1256::fromUnicode(text)))
            query.addSql(line);
    }
    query.open();

    QStringList header;
    for (const QString& name : query.fieldNames())
        header << escapeField(name);
    QString lines = header.join(u'\t') + u'\n';
    for (query.first(); !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << escapeField(query.field(i).asString());
        lines += fields.join(u'\t') + u'\n';
    }
    print(out, lines);
    return Ok;
}

} // namespace dorvina::cli
