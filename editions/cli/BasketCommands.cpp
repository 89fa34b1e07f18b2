/*
 * Runs the basket command: arguments are read with no option but --db, the first operand names the
 * action (list, add or remove), and the operand count and any id are checked before a database is
 * opened. Only then does a DataModule open the rules database. list prints the rows of the basket
 * list statement; add checks that the rule exists, primes the basket and saves the note; remove
 * checks that the basket row exists before deleting it. A bad command line is refused through
 * io.refuse; a missing rule or row ends with Failed through io.stop.
 */
#include "BasketNotes.h"
#include "Cli.h"
#include "Database.h"

namespace dorvina::cli {
namespace {

// True only when QString::toLongLong reads the whole text as a number; "12a" or an empty text
// gives false.
bool wholeNumber(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

} // namespace

int basketCommand(const QStringList& args, const Io& io)
{
    Arguments a;
    // The empty grammar has no flags or valued options and keeps strays as operands, so a word
    // like "--x" becomes an operand and is refused below as an unknown action or as a wrong count.
    if (const QString why = readArguments(args, {}, a); !why.isEmpty())
        return io.refuse(why);
    QStringList operands = a.operands;
    if (operands.isEmpty())
        return io.refuse(QStringLiteral("basket needs list, add or remove"));
    const QString action = operands.takeFirst();

    // Stays 0 for list; add and remove fill it while checking, and it is used after the database
    // is opened.
    qint64 id = 0;
    if (action == QLatin1String("list")) {
        if (!operands.isEmpty())
            return io.refuse(QStringLiteral("list takes no arguments"));
    } else if (action == QLatin1String("add")) {
        if (operands.size() != 2)
            return io.refuse(QStringLiteral("add takes a rule id and a note"));
        if (!wholeNumber(operands.at(0), id))
            return io.refuse(
                QStringLiteral("the rule id '%1' is not a whole number").arg(operands.at(0)));
    } else if (action == QLatin1String("remove")) {
        if (operands.size() != 1)
            return io.refuse(QStringLiteral("remove takes one basket row id"));
        if (!wholeNumber(operands.at(0), id))
            return io.refuse(
                QStringLiteral("the basket row id '%1' is not a whole number").arg(operands.at(0)));
    } else {
        return io.refuse(QStringLiteral("unknown basket action '%1'").arg(action));
    }

    // Opened only after every check above, so a refused command line never opens the database.
    DataModule data(a.db);
    if (action == QLatin1String("list")) {
        Query query(data.controls.ADOConnection1);
        for (const QString& line : basketListStatement())
            query.addSql(line);
        query.open();
        printRows(query, io.out);
    } else if (action == QLatin1String("add")) {
        // The existence check comes before priming, so a missing rule leaves the basket untouched,
        // as the usage text promises.
        if (data.controls.CountRows("Rules", "Id=" + QByteArray::number(id)) == 0)
            return io.stop(QStringLiteral("dorvina: there is no rule %1").arg(id), Failed);
        // priming.hasEntry chooses between rewriting the note of each existing row of the rule and
        // adding a new row; the printed message follows the same choice.
        const BasketPriming priming = primeBasket(data.controls, id);
        saveBasketNote(data.controls, id, priming.hasEntry, operands.at(1));
        print(io.out,
              priming.hasEntry
                  ? QStringLiteral("rewrote the note of every basket row of rule %1\n").arg(id)
                  : QStringLiteral("added a basket row for rule %1\n").arg(id));
    } else {
        // Checks the Basket table, not Rules: BASKETID is a row id, not a rule id.
        if (data.controls.CountRows("Basket", "Id=" + QByteArray::number(id)) == 0)
            return io.stop(QStringLiteral("dorvina: there is no basket row %1").arg(id), Failed);
        removeBasketRow(data.controls, QByteArray::number(id));
    }
    return Ok;
}

} // namespace dorvina::cli
