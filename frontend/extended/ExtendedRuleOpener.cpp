/*
 * Opens a rule in a new MDI child window, preferring the area that hosts the asking widget and
 * then the opener's own area. The child deletes itself on close and is owned by the asker when one
 * is given. It takes its title from the rule's Title column and loads the rule once shown.
 */
#include "ExtendedRuleOpener.h"

#include "Codec1256.h"
#include "HostWindow.h"
#include "RuleFrame.h"
#include "SoftwareControls.h"
#include "WindowPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace dorvina {

void ExtendedRuleOpener::openRule(QWidget* list, qint64 ruleId)
{
    ShowRuleChild(list, ruleId);
}

QMdiSubWindow* ExtendedRuleOpener::ShowRuleChild(QWidget* owner, qint64 ruleId)
{
    QMdiArea* area = hostMdiArea(owner);
    if (!area)
        area = m_area;
    // With no area at all, nothing opens and null is returned.
    if (!area)
        return nullptr;
    auto* form = new QMdiSubWindow;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setLayoutDirection(Qt::RightToLeft);
    auto* viewer = new TTShowRuleFrame(form);
    form->setWidget(viewer);
    area->addSubWindow(form);
    if (owner)
        ownChildWindow(owner, form);
    form->setWindowTitle(
        cp1256::toUnicode(SoftwareControls().ReadRuleColumn(QByteArray::number(ruleId), "Title")));
    showChildInside(form, QSize(733, 569));
    // The rule loads only after the child has been placed and shown at 733x569.
    viewer->LoadRule(ruleId);
    return form;
}

} // namespace dorvina
