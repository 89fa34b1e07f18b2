#pragma once

#include <QtGlobal>

class QWidget;

namespace dorvina {

// Opening a rule from a list (results, repeal lists, basket). The edition installs the way it
// opens rules: a list in a multiple-document child opens a child rule window owned by the
// list, any other list loads the rule into the one rule window.
class RuleOpener
{
public:
    virtual ~RuleOpener() = default;
    virtual void openRule(QWidget* list, qint64 ruleId) = 0;
};

void installRuleOpener(RuleOpener* opener); // not owned; nullptr: opening does nothing
RuleOpener* ruleOpener();

} // namespace dorvina
