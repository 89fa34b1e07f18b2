#include "BasketNotes.h"
#include "Commands.h"
#include "Database.h"
#include "Help.h"
#include "MoreCommands.h"
#include "SoftwareControls.h"

namespace dorvina::cli {
namespace {

int refuse(std::FILE* err, const QString& why)
{
    return refuseWith(err, why, kBasketUsage);
}

bool wholeNumber(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

// The rows as `dorvina sql` writes them: a header of column names, then one line per row,
// fields tab separated.
void printList(TSoftwareControls& data, std::FILE* out)
{
    Query query(data.ADOConnection1);
    for (const QString& line : basketListStatement())
        query.addSql(line);
    query.open();
    QStringList header;
    for (const QString& name : query.fieldNames())
        header << escapeField(name);
    QString text = header.join(u'\t') + u'\n';
    for (query.first(); !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << escapeField(query.field(i).asString());
        text += fields.join(u'\t') + u'\n';
    }
    print(out, text);
}

} // namespace

int basketCommand(const QStringList& allArgs, std::FILE* out, std::FILE* err)
{
    QStringList args = allArgs;
    QString db = QStringLiteral("Db.mdb");
    if (const qsizetype at = args.indexOf(QStringLiteral("--db")); at >= 0) {
        if (at + 1 >= args.size())
            return refuse(err, QStringLiteral("--db lacks its value"));
        db = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.isEmpty())
        return refuse(err, QStringLiteral("basket needs list, add or remove"));
    const QString action = args.takeFirst();

    qint64 id = 0;
    if (action == QLatin1String("list")) {
        if (!args.isEmpty())
            return refuse(err, QStringLiteral("list takes no arguments"));
    } else if (action == QLatin1String("add")) {
        if (args.size() != 2)
            return refuse(err, QStringLiteral("add takes a rule id and a note"));
        if (!wholeNumber(args.at(0), id))
            return refuse(err,
                          QStringLiteral("the rule id '%1' is not a whole number").arg(args.at(0)));
    } else if (action == QLatin1String("remove")) {
        if (args.size() != 1)
            return refuse(err, QStringLiteral("remove takes one basket row id"));
        if (!wholeNumber(args.at(0), id))
            return refuse(
                err,
                QStringLiteral("the basket row id '%1' is not a whole number").arg(args.at(0)));
    } else {
        return refuse(err, QStringLiteral("unknown basket action '%1'").arg(action));
    }

    TSoftwareControls data; // the page setup is never touched here
    data.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    if (action == QLatin1String("list")) {
        printList(data, out);
    } else if (action == QLatin1String("add")) {
        if (data.CountRows("Rules", "Id=" + QByteArray::number(id)) == 0) {
            print(err, QStringLiteral("dorvina: there is no rule %1\n").arg(id));
            return Failed;
        }
        const BasketPriming priming = primeBasket(data, id);
        saveBasketNote(data, id, priming.hasEntry, args.at(1));
        print(out, priming.hasEntry
                       ? QStringLiteral("rewrote the note of every basket row of rule %1\n").arg(id)
                       : QStringLiteral("added a basket row for rule %1\n").arg(id));
    } else {
        if (data.CountRows("Basket", "Id=" + QByteArray::number(id)) == 0) {
            print(err, QStringLiteral("dorvina: there is no basket row %1\n").arg(id));
            return Failed;
        }
        removeBasketRow(data, QByteArray::number(id));
    }
    return Ok;
}

} // namespace dorvina::cli
