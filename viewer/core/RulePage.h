#pragma once

#include <QByteArray>
#include <QString>

namespace dorvina {

class TSoftwareControls;

// The page of a rule exactly as the viewer loads it: the body with its line breaks made
// visible (for HTML bodies), the find script in front, wrapped in the user's display font.
QString rulePage(TSoftwareControls& data, const QString& body);
// The same page as the bytes the browser receives (windows-1256).
QByteArray rulePageBytes(TSoftwareControls& data, const QString& body);

// The page printed for a selection: its HTML with line breaks made visible, in the font.
QString selectionPage(TSoftwareControls& data, const QString& selectionHtml);

} // namespace dorvina
