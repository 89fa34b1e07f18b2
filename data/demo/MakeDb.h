#pragma once

#include "Corpus.h"
#include "Version.h"

#include <QString>

namespace dorvina::demo {

// The version of the programs, as the builder writes it into Config and the command line
// reports it.
inline constexpr auto& kAppVersion = dorvina::kVersion;


// Writes a new rules database at `path` holding the generated corpus, encrypted with the
// program's password. The file appears only when it is complete (written beside it under
// another name, then renamed). An existing file is replaced only with `force`; otherwise
// DbError says so.
void makeDatabase(const QString& path, const CorpusOptions& options, bool force);

} // namespace dorvina::demo
