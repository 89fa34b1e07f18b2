#include "BasketNotes.h"

#include "Database.h"
#include "SoftwareControls.h"

namespace dorvina {
namespace {

// Runs a statement on the data module's scratch query as the table routines do (clear, one
// line, open or execute), but keeps it Unicode: notes may hold any character, and the
// single-byte routines would turn those outside windows-1256 into "?".
void openOnTemp(TSoftwareControls& data, const QString& statement)
{
    data.TempQuery.close();
    data.TempQuery.clearSql();
    data.TempQuery.addSql(statement);
    data.TempQuery.open();
}

void executeOnTemp(TSoftwareControls& data, const QString& statement)
{
    data.TempQuery.close();
    data.TempQuery.clearSql();
    data.TempQuery.addSql(statement);
    data.TempQuery.execSql();
}

} // namespace

BasketPriming primeBasket(TSoftwareControls& data, qint64 ruleId)
{
    BasketPriming priming;
    openOnTemp(data, QStringLiteral("Select top 1 Description from Basket where RuleId=")
                         + QString::number(ruleId));
    if (data.TempQuery.recordCount() > 0) {
        data.TempQuery.first();
        priming.note = data.TempQuery.field(0).asString();
    }
    priming.hasEntry = !priming.note.isEmpty();
    return priming;
}

void saveBasketNote(TSoftwareControls& data, qint64 ruleId, bool hasEntry, const QString& note)
{
    // Another program may have saved a first note for the rule since this one was primed: the
    // check and the write go in one write transaction, taken before the check, so the rule
    // keeps one row and the later note.
    WriteTransaction transaction(data.ADOConnection1);
    if (hasEntry || primeBasket(data, ruleId).hasEntry)
        executeOnTemp(data, QStringLiteral("update Basket set Description=") + quoted(note)
                                + QStringLiteral(" where RuleId=") + QString::number(ruleId));
    else
        data.InsertBasketRow(QByteArray::number(ruleId), note);
    transaction.commit();
}

QStringList basketListStatement()
{
    return {QStringLiteral("SELECT Rules.Id as Id, Rules.ApprovalDate as TarikheTasvib, "
                           "Rules.Title as Title, RuleGroups.GroupTitle as GroupTitle,"
                           "Basket.Id as BasketId,Basket.Description as Description"),
            QStringLiteral("FROM RuleGroups INNER JOIN (Rules INNER JOIN Basket ON Rules.Id = "
                           "Basket.RuleId) ON RuleGroups.Id = Rules.RuleGroup;")};
}

void removeBasketRow(TSoftwareControls& data, const QByteArray& basketId)
{
    data.DeleteRows("Basket", "Id=" + basketId);
}

} // namespace dorvina
