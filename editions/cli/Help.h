#pragma once

#include <QString>

// The command line's own description of itself, made from the table of commands (Cli.h): each
// one's text (its synopsis, then what it does) gives `dorvina --help`, `dorvina help COMMAND`,
// the refusals, the manual page and the shell completion, so that none of them can drift
// from the others.
namespace dorvina::cli {

// The version the program reports: the project's (Version.h), which the database builder
// writes into Config as well.
QString programVersion();

// `dorvina --help`: what the program is, every command's synopsis, where to read more.
QString overallHelp();
// `dorvina help COMMAND`: the command's whole text; empty for an unknown command.
QString commandHelp(const QString& command);
// The line (without its line feed) of a refused command line: the reason, the command's
// synopsis, where to read more.
QString refusalLine(const QString& why, const char* usage);
// The manual page (roff) and the bash completion script.
QString manualPage();
QString bashCompletion();

} // namespace dorvina::cli
