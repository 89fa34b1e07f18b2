#pragma once

#include <QStringList>

#include <cstdio>

namespace dorvina::cli {

// `dorvina show ID [--html] [--db PATH]`: the rule's fields, or its page as the viewer loads it.
int showCommand(const QStringList& args, std::FILE* out, std::FILE* err);
// `dorvina basket list | add ID NOTE | remove BASKETID [--db PATH]`.
int basketCommand(const QStringList& args, std::FILE* out, std::FILE* err);
// `dorvina glossary [TEXT] [--db PATH]`: the entries the glossary window lists for TEXT.
int glossaryCommand(const QStringList& args, std::FILE* out, std::FILE* err);
// `dorvina report terms|years ...`: the bars of a chart of the reports screen, as TSV; with
// --png or --svg the chart drawn into a file as well (needs the graphical application).
int reportCommand(const QStringList& args, std::FILE* out, std::FILE* err);
// True when the arguments ask for a drawn chart: the program then starts the graphical
// application, without a display.
bool reportNeedsRendering(const QStringList& args);

} // namespace dorvina::cli
