/*
 * Builds a rule's page from its body: line breaks become <br>, the find script goes in front, and
 * FontDocument wraps it right to left in the user's font; rulePageBytes encodes that page as
 * windows-1256.
 */
#include "RulePage.h"

#include "Codec1256.h"
#include "SoftwareControls.h"

namespace dorvina {

QString rulePage(TSoftwareControls& data, const QString& body)
{
    return data.FontDocument(
        TSoftwareControls::AddFindScript(TSoftwareControls::LineBreaksToBr(body)), "rtl");
}

QByteArray rulePageBytes(TSoftwareControls& data, const QString& body)
{
    return cp1256::fromUnicode(rulePage(data, body));
}

QString selectionPage(TSoftwareControls& data, const QString& selectionHtml)
{
    return data.FontDocument(TSoftwareControls::LineBreaksToBr(selectionHtml), "rtl");
}

} // namespace dorvina
