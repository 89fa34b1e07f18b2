#include "MoreCommands.h"

namespace dorvina::cli {

int showCommand(const QStringList&, std::FILE*, std::FILE* err)
{
    std::fputs("not available yet\n", err);
    return 2;
}

} // namespace dorvina::cli
