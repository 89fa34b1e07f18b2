#pragma once

#include <QStringList>

#include <cstdio>

namespace dorvina::cli {

// `dorvina import [--db PATH] [--replace] [--dry-run] FILE...`: rules in from JSON Lines or a
// folder of text and HTML files with a CSV of their fields.
int importCommand(const QStringList& args, std::FILE* out, std::FILE* err);
// `dorvina export [--db PATH] [--group N]... FILE`: the rules out as JSON Lines.
int exportCommand(const QStringList& args, std::FILE* out, std::FILE* err);

// What `dorvina help import` and `dorvina help export` print: the synopsis, then what the
// command does.
extern const char kImportUsage[];
extern const char kExportUsage[];

} // namespace dorvina::cli
