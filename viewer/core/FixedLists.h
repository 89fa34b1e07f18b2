#pragma once

#include <QString>

namespace dorvina::fixedlists {

// The statements of the fixed rule lists the front ends offer (the constitution, the
// parliament's internal regulations, other countries' constitutions), each with the column the
// results list sorts by. The single-window edition's constitution statement and the
// multiple-document one differ in their spacing only.
extern const QString kConstitution;         // group 1, single-window edition
extern const QString kConstitutionExtended; // group 1, multiple-document edition
extern const QString kInternalRegulations;  // group 13
extern const QString kOtherConstitutions;   // group 14
extern const QString kConstitutionOrder;         // "rules.id"
extern const QString kConstitutionOrderExtended; // "rules.Id"
extern const QString kDateOrder;                 // "approvaldate"

} // namespace dorvina::fixedlists
