#pragma once

#include <QStringList>

#include <cstdio>

namespace dorvina::cli {

// Exit status of the tool: 0 done, 1 the engine (or a file) failed, 2 the command line or
// the input was refused.
enum Status { Ok = 0, Failed = 1, Refused = 2 };

// Runs `dorvina ARGS...` (without the program name), writing to out and err.
int run(const QStringList& args, std::FILE* in, std::FILE* out, std::FILE* err);

// The text form of one field in the tool's output: tab, CR, LF and backslash escaped.
QString escapeField(const QString& text);

// Writes text to a stream as UTF-8.
void print(std::FILE* f, const QString& text);

// True when the arguments ask for a drawn chart: the program then starts the graphical
// application, without a display.
bool reportNeedsRendering(const QStringList& args);

// The value of a date option in the stored form "yyyy/mm/dd", read as the importer reads a
// date: one or two digit months and days, "/" or "-", ASCII, Persian or Arabic-Indic digits.
// Empty, with the refusal (naming the option) in `why`, when it is not a day of the solar
// calendar.
QString solarDateOption(const QString& option, const QString& value, QString& why);

// The years a year option takes.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
// The value of a year option as the stored dates begin (four digits), in any of those digits;
// empty, with the refusal in `why`, when it is not a whole number from kFirstYear to kLastYear.
QString solarYearOption(const QString& option, const QString& value, QString& why);

} // namespace dorvina::cli
