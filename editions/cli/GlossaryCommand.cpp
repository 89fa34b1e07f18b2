#include "Cli.h"
#include "Codec1256.h"
#include "Database.h"
#include "GlossaryQuery.h"

namespace dorvina::cli {

// Lists what the glossary window lists: every entry ordered by word when no text is given,
// else the entries for TEXT typed into its box (converted to windows-1256, otherwise as typed).
int glossaryCommand(const QStringList& args, const Io& io)
{
    Arguments a;
    if (const QString why = readArguments(args, {{}, {}, Grammar::OptionsRefused}, a);
        !why.isEmpty())
        return io.refuse(why);
    if (a.operands.size() > 1)
        return io.refuse(QStringLiteral("glossary takes at most one text"));

    Connection connection;
    useRulesDatabase(connection, a.db);
    Query query(connection);
    const QString text = a.operands.value(0);
    if (text.isEmpty()) {
        query.setSql(allTermsStatement());
    } else {
        for (const QString& line : narrowingStatement(cp1256::fromUnicode(text)))
            query.addSql(line);
    }
    query.open();
    printRows(query, io.out);
    return Ok;
}

} // namespace dorvina::cli
