#pragma once

#include <QStringList>

#include <cstdio>

namespace dorvina::cli {

// `dorvina search ...` and `dorvina subject ...` (arguments after the command name). They
// write rows like `dorvina sql` and return the tool's exit status (see Commands.h).
int searchCommand(const QStringList& args, std::FILE* out, std::FILE* err);
int subjectCommand(const QStringList& args, std::FILE* out, std::FILE* err);

} // namespace dorvina::cli
