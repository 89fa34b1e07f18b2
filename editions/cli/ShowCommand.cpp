#include "MoreCommands.h"

#include "Codec1256.h"
#include "Commands.h"
#include "Database.h"
#include "Help.h"
#include "RulePage.h"
#include "SoftwareControls.h"

namespace dorvina::cli {
namespace {

int refuse(std::FILE* err, const QString& why)
{
    return refuseWith(err, why, kShowUsage);
}

// The rule's own columns, in the order printed.
const char* const kRuleFields[] = {"Id", "Title", "ApprovalDate", "RuleGroup", "Mansokh", "Body"};

// The identity record: the name the viewer gives the value, and its Shenasname column.
struct IdentityField
{
    const char* name;
    const char* column;
};
const IdentityField kIdentityFields[] = {
    {"TarikheTaeed", "TarikheTasvib"},      {"ShomareEblaghie", "ShomareEblaghie"},
    {"TarikheEblaghie", "TarikheEblaghie"}, {"TarikheEnteshar", "TarikheEnteshar"},
    {"TarikheEmza", "TarikheEmza"},         {"RooznameRasmi", "ShomareSabteRooznameRasmi"},
    {"Parvande", "ShomareParvande"},
};

} // namespace

int showCommand(const QStringList& allArgs, std::FILE* out, std::FILE* err)
{
    QStringList args = allArgs;
    QString db = QStringLiteral("Db.mdb");
    if (const qsizetype at = args.indexOf(QStringLiteral("--db")); at >= 0) {
        if (at + 1 >= args.size())
            return refuse(err, QStringLiteral("--db lacks its value"));
        db = args.at(at + 1);
        args.remove(at, 2);
    }
    const bool html = args.removeAll(QStringLiteral("--html")) > 0;
    if (args.size() != 1)
        return refuse(err, QStringLiteral("show takes one rule identifier"));
    bool ok = false;
    const qint64 id = args.first().toLongLong(&ok);
    if (!ok)
        return refuse(err, QStringLiteral("'%1' is no rule identifier").arg(args.first()));

    // The data module on the chosen file, installed as the program's one instance meanwhile.
    TSoftwareControls data;
    installSoftwareControls(&data);
    struct Uninstall
    {
        ~Uninstall() { installSoftwareControls(nullptr); }
    } uninstall;
    data.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));

    // The viewer's statement for the rule.
    Query rule(data.ADOConnection1);
    rule.setSql(QStringLiteral("Select top 1 * from Rules where id=") + QString::number(id));
    rule.open();
    if (rule.isEmpty()) {
        print(err, QStringLiteral("dorvina: there is no rule %1\n").arg(id));
        return Failed;
    }

    if (html) {
        const QString body = rule.fieldByName(QStringLiteral("Body")).asString();
        // The browser receives windows-1256 bytes: what it reads is their Unicode text.
        print(out, cp1256::toUnicode(rulePageBytes(data, body)));
        return Ok;
    }

    QStringList header;
    for (const char* name : kRuleFields)
        header << QString::fromLatin1(name);
    for (const IdentityField& f : kIdentityFields)
        header << QString::fromLatin1(f.name);
    QStringList row;
    for (const char* name : kRuleFields)
        row << escapeField(rule.fieldByName(QString::fromLatin1(name)).asString());
    const QByteArray condition = "RuleId=" + QByteArray::number(id);
    for (const IdentityField& f : kIdentityFields)
        row << escapeField(cp1256::toUnicode(data.ReadValue("Shenasname", f.column, condition)));
    print(out, header.join(u'\t') + u'\n' + row.join(u'\t') + u'\n');
    return Ok;
}

} // namespace dorvina::cli
