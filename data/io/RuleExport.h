#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace dorvina {

class Connection;

namespace ruleio {

struct ExportReport
{
    qint64 rules = 0;
    qint64 bytes = 0;
    double seconds = 0;
};

// Writes the rules of the given groups (all when none is given) to `path` as JSON Lines (the
// form RuleImport.h describes, which an import reads back), in the order of their ids. A group
// is written as its title (as its id when another group has the same title); a repeal relation
// is written with its repealing rule, or with the repealed one when the repealing rule is not
// written. Empty fields are left out.
ExportReport exportRules(Connection& connection, const QList<qint64>& groups, const QString& path);

} // namespace ruleio
} // namespace dorvina
