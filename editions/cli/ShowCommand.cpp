/*
 * Prints one rule of the database for `dorvina show`. The arguments must hold exactly one number,
 * and it selects the rule by Id from the database that readArguments chose. With --html, the
 * rule's Body goes through rulePageBytes and the windows-1256 result is printed as Unicode text.
 * Otherwise one header line and one row are printed through RowPrinter: first the rule's own
 * columns from the open query, then seven identity values, each read with ReadValue from
 * Shenasname by RuleId. Argument mistakes are refused; a missing rule stops with Failed.
 */
#include "Cli.h"
#include "Codec1256.h"
#include "Database.h"
#include "RulePage.h"

namespace dorvina::cli {
namespace {

// The rule's own columns, in the order printed.
const char* const kRuleFields[] = {"Id", "Title", "ApprovalDate", "RuleGroup", "Mansokh", "Body"};

// The identity record: the name the viewer gives the value, and its Shenasname column.
struct IdentityField
{
    const char* name;
    const char* column;
};
// Each entry pairs the name printed in the header with the column ReadValue reads, and the two can
// differ: the value headed TarikheTaeed comes from TarikheTasvib, and RooznameRasmi comes from
// ShomareSabteRooznameRasmi.
const IdentityField kIdentityFields[] = {
    {"TarikheTaeed", "TarikheTasvib"},      {"ShomareEblaghie", "ShomareEblaghie"},
    {"TarikheEblaghie", "TarikheEblaghie"}, {"TarikheEnteshar", "TarikheEnteshar"},
    {"TarikheEmza", "TarikheEmza"},         {"RooznameRasmi", "ShomareSabteRooznameRasmi"},
    {"Parvande", "ShomareParvande"},
};

} // namespace

int showCommand(const QStringList& args, const Io& io)
{
    Arguments a;
    // --html is the only option this command adds. A non-empty reason from readArguments means the
    // words did not fit, and the command line is refused before any database is opened.
    if (const QString why = readArguments(args, {{"--html"}, {}}, a); !why.isEmpty())
        return io.refuse(why);
    if (a.operands.size() != 1)
        return io.refuse(QStringLiteral("show takes one rule identifier"));
    bool ok = false;
    // The single operand must parse as a 64-bit integer: '12a' leaves ok false and is refused with
    // the operand quoted in the message.
    const qint64 id = a.operands.first().toLongLong(&ok);
    if (!ok)
        return io.refuse(QStringLiteral("'%1' is no rule identifier").arg(a.operands.first()));

    DataModule data(a.db);
    // The viewer's statement for the rule.
    Query rule(data.controls.ADOConnection1);
    // The statement is built from the parsed number, not from the typed text, so only digits
    // follow the equals sign; top 1 keeps the query to at most one row.
    rule.setSql(QStringLiteral("Select top 1 * from Rules where id=") + QString::number(id));
    rule.open();
    // An Id without a row is a failure of the run rather than a refusal of the arguments, so it
    // stops with Failed and names the Id.
    if (rule.isEmpty())
        return io.stop(QStringLiteral("dorvina: there is no rule %1").arg(id), Failed);

    if (a.has(QStringLiteral("--html"))) {
        const QString body = rule.fieldByName(QStringLiteral("Body")).asString();
        // The browser receives windows-1256 bytes: what it reads is their Unicode text.
        print(io.out, cp1256::toUnicode(rulePageBytes(data.controls, body)));
        return Ok;
    }

    // Header and row are filled from the same two tables in the same order, which keeps each value
    // under its name: six rule columns, then seven identity columns, thirteen in all.
    QStringList header;
    for (const char* name : kRuleFields)
        header << QString::fromLatin1(name);
    for (const IdentityField& f : kIdentityFields)
        header << QString::fromLatin1(f.name);
    QStringList row;
    for (const char* name : kRuleFields)
        row << rule.fieldByName(QString::fromLatin1(name)).asString();
    // One condition serves all seven lookups. Each value comes back as windows-1256 bytes and is
    // decoded before it joins the row.
    const QByteArray condition = "RuleId=" + QByteArray::number(id);
    for (const IdentityField& f : kIdentityFields)
        row << cp1256::toUnicode(data.controls.ReadValue("Shenasname", f.column, condition));
    // The printer takes the header first, then the row; finish completes the output before Ok is
    // returned.
    RowPrinter rows(io.out, header);
    rows.add(row);
    rows.finish();
    return Ok;
}

} // namespace dorvina::cli
