#pragma once

#include <QString>

// The command line's own description of itself: one text per command (its synopsis, then what
// it does), from which `dorvina --help`, `dorvina help COMMAND`, the refusals, the manual page
// and the shell completion are all made, so that none of them can drift from the others.
namespace dorvina::cli {

// The version the program reports; the database builder writes the same text into Config.
QString programVersion();

// Each command's text: lines "usage: dorvina ..." (continued by lines of spaces and more
// synopsis), then the description, each of its lines indented by two spaces.
extern const char kMakedbUsage[];
extern const char kSqlUsage[];
extern const char kIndexUsage[];
extern const char kNormalizeUsage[];
extern const char kSearchUsage[];
extern const char kSubjectUsage[];
extern const char kShowUsage[];
extern const char kBasketUsage[];
extern const char kGlossaryUsage[];
extern const char kReportUsage[];

// `dorvina --help`: what the program is, every command's synopsis, where to read more.
QString overallHelp();
// `dorvina help COMMAND`: the command's whole text; empty for an unknown command.
QString commandHelp(const QString& command);
// One line for a refused command line: the reason, the command's synopsis, where to read more.
QString refusalLine(const QString& why, const char* usage);
// The manual page (roff) and the bash completion script.
QString manualPage();
QString bashCompletion();

} // namespace dorvina::cli
