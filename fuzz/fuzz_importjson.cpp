// The rule importer's JSON Lines reader, as a dry run into a small database: any input is
// read or refused with a message; nothing else escapes. A file it takes holds as many rules
// as it has lines that are not blank.
//
// Input: the first byte chooses --replace (its lowest bit); the rest is the file.

#include "ImportFixture.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

using namespace dorvina;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::ImportFixture fixture;
    static const QString path = fixture.dir.filePath(QStringLiteral("rules.jsonl"));
    if (size < 1)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    fuzz::writeFile(path, text, length);
    const qint64 rules = fixture.dryRun(path, data[0] & 1);
    if (rules < 0)
        return 0;
    qint64 lines = 0;
    const QList<QByteArray> all = QByteArray::fromRawData(text, length).split('\n');
    for (qsizetype k = 0; k < all.size(); ++k) {
        const bool marked = k == 0 && all[k].startsWith("\xEF\xBB\xBF");
        if (!(marked ? all[k].mid(3) : all[k]).trimmed().isEmpty())
            ++lines;
    }
    if (rules != lines) {
        fprintf(stderr, "%lld rules read from %lld lines\n", rules, lines);
        abort();
    }
    return 0;
}
