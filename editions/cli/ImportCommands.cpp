#include "ImportCommands.h"

#include "Commands.h"

namespace dorvina::cli {

const char kImportUsage[] = "usage: dorvina import [--db PATH] [--replace] [--dry-run] FILE...\n";
const char kExportUsage[] = "usage: dorvina export [--db PATH] [--group N]... FILE\n";

int importCommand(const QStringList&, std::FILE*, std::FILE* err)
{
    return refuseWith(err, QStringLiteral("import is not available yet"), kImportUsage);
}

int exportCommand(const QStringList&, std::FILE*, std::FILE* err)
{
    return refuseWith(err, QStringLiteral("export is not available yet"), kExportUsage);
}

} // namespace dorvina::cli
