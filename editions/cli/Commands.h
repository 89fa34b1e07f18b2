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
// "dorvina: WHY" and the usage on `err`; the refused status.
int refuseWith(std::FILE* err, const QString& why, const char* usage);

} // namespace dorvina::cli
