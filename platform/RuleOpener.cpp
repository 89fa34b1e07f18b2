/*
 * Holds a single rule opener pointer, set and read without ownership.
 */
#include "RuleOpener.h"

namespace dorvina {
namespace {
RuleOpener* installed = nullptr;
}

void installRuleOpener(RuleOpener* opener)
{
    installed = opener;
}

RuleOpener* ruleOpener()
{
    return installed;
}

} // namespace dorvina
