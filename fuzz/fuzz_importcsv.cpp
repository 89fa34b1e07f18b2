// The rule importer's CSV folder reader, as a dry run into a small database: any folder is read
// or refused with a message; nothing else escapes.
//
// Input: the CSV, then the files a.txt and b.htm of the folder, separated by 0x00 bytes (so
// that the files and the CSV can hold the byte too, a 0x00 followed by 0x01 stands for a 0x00
// in them). The folder also holds a link out.txt to a file outside it and a folder sub/.

#include "ImportFixture.h"

#include <QByteArray>
#include <QDir>
#include <QList>

#include <cstdint>

using namespace dorvina;

namespace {

// The parts of the input, each with its escaped 0x00 bytes restored.
QList<QByteArray> parts(const char* data, qsizetype size)
{
    QList<QByteArray> out{QByteArray()};
    for (qsizetype k = 0; k < size; ++k) {
        if (data[k] != 0) {
            out.back() += data[k];
        } else if (k + 1 < size && data[k + 1] == 1) {
            out.back() += '\0';
            ++k;
        } else {
            out.append(QByteArray());
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::ImportFixture fixture;
    static const QString folder = [] {
        const QDir top(fixture.dir.path());
        top.mkpath(QStringLiteral("folder/sub"));
        const QByteArray secret = "the secret outside";
        fuzz::writeFile(top.filePath(QStringLiteral("secret.txt")), secret.constData(),
                        secret.size());
        QFile::link(top.filePath(QStringLiteral("secret.txt")),
                    top.filePath(QStringLiteral("folder/out.txt")));
        return top.filePath(QStringLiteral("folder"));
    }();
    const QList<QByteArray> files = parts(reinterpret_cast<const char*>(data), qsizetype(size));
    const char* const names[] = {"rules.csv", "a.txt", "b.htm"};
    for (int k = 0; k < 3; ++k) {
        const QByteArray bytes = files.value(k);
        fuzz::writeFile(QDir(folder).filePath(QLatin1String(names[k])), bytes.constData(),
                        bytes.size());
    }
    fixture.dryRun(folder, size > 0 && (data[0] & 1));
    return 0;
}
