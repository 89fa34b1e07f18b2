#pragma once

#include "RuleOpener.h"

class QMdiArea;
class QMdiSubWindow;

namespace dorvina {

// Opening a rule in the multiple-document edition: a new child window with a new rule viewer,
// owned by the list or viewer that asked, captioned with the rule's title.
class ExtendedRuleOpener final : public RuleOpener
{
public:
    // `fallbackArea`: the work area for a list that is not itself in a child window.
    explicit ExtendedRuleOpener(QMdiArea* fallbackArea) : m_area(fallbackArea) {}
    void openRule(QWidget* list, qint64 ruleId) override;
    QMdiSubWindow* ShowRuleChild(QWidget* owner, qint64 ruleId);

private:
    QMdiArea* m_area;
};

} // namespace dorvina
