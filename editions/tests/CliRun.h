#pragma once

// Runs the command line in the test's process and collects what it printed.

#include "Commands.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace dorvina::test {

struct CliResult
{
    int status;
    QString out;
    QString err;
};

inline QString readAllAndClose(std::FILE* f)
{
    std::rewind(f);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, qsizetype(n));
    std::fclose(f);
    return QString::fromUtf8(bytes);
}

// `dorvina ARGS...` with `input` on its standard input.
inline CliResult dorvinaCli(const QStringList& args, const QByteArray& input = {})
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fwrite(input.constData(), 1, size_t(input.size()), in);
    std::rewind(in);
    const int status = cli::run(args, in, out, err);
    std::fclose(in);
    return {status, readAllAndClose(out), readAllAndClose(err)};
}

} // namespace dorvina::test
