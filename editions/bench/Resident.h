#pragma once

#include <QByteArray>
#include <QFile>

namespace dorvina::bench {

// A figure of the process's memory in bytes (Linux) by its name in /proc/self/status; 0 when
// it cannot be read.
inline qint64 statusBytes(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// Resident memory of the process now, and the most it has held.
inline qint64 residentBytes()
{
    return statusBytes("VmRSS:");
}
inline qint64 peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

} // namespace dorvina::bench
