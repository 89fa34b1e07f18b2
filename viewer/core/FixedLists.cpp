/*
 * Holds the select statements of the fixed rule lists and the column each list sorts by. Every
 * statement returns the same six columns, with rules joined to their group for the group title.
 * The results list appends " order by ", the order column and a direction, so no statement carries
 * its own order clause. The group 1 and group 14 lists leave out fixed rule ids through <> tests.
 */
#include "FixedLists.h"

namespace dorvina::fixedlists {

const QString kConstitution = QStringLiteral(
    "select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh,Rules.ApprovalDate,"
    "RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON RuleGroups.Id = Rules.RuleGroup "
    "where Rules.RuleGroup=1 and rules.id<>132299 and rules.id<>132295 and rules.id<>132239");
const QString kConstitutionExtended = QStringLiteral(
    "select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh,  "
    "Rules.ApprovalDate,RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON RuleGroups.Id "
    "= Rules.RuleGroup where Rules.RuleGroup=1 and rules.id<>132299 and rules.id<>132295 and "
    "rules.id<>132239");
const QString kInternalRegulations = QStringLiteral(
    "select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh,Rules.ApprovalDate,"
    "RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON RuleGroups.Id = Rules.RuleGroup "
    "where Rules.RuleGroup=13 ");
const QString kOtherConstitutions = QStringLiteral(
    "select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh,Rules.ApprovalDate,"
    "RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON RuleGroups.Id = Rules.RuleGroup "
    "where Rules.RuleGroup=14 and rules.id<>132299 and rules.id<>132295");
const QString kConstitutionOrder = QStringLiteral("rules.id");
const QString kConstitutionOrderExtended = QStringLiteral("rules.Id");
const QString kDateOrder = QStringLiteral("approvaldate");

} // namespace dorvina::fixedlists
