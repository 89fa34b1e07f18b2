#pragma once

// What the screen benches start with: their options, the large corpus (built the first time it
// is missing) and the data module on it, with a store of its own and recorded message boxes.

#include "MakeDb.h"
#include "MessageBoxes.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace dorvina::bench {

struct BenchOptions
{
    QString db = QStringLiteral("bench-data/Db-120000.mdb");
    int runs = 5;
};

// --db PATH, --runs K.
inline BenchOptions benchOptions(const QStringList& args, int defaultRuns)
{
    BenchOptions options;
    options.runs = defaultRuns;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db"))
            options.db = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            options.runs = std::max(1, args[i + 1].toInt());
    }
    return options;
}

inline void ensureLargeCorpus(const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    std::printf("building %s...\n", qPrintable(path));
    demo::CorpusOptions options;
    options.rules = 120000;
    QDir().mkpath(QFileInfo(path).absolutePath());
    demo::makeDatabase(path, options, false);
}

// The data module installed as the program's one instance while this lives.
struct BenchModule
{
    explicit BenchModule(const QString& db)
    {
        installSoftwareControls(&controls);
        controls.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    }
    ~BenchModule() { installSoftwareControls(nullptr); }

    ScriptedMessages messages;
    QTemporaryDir storeDir;
    UserStore store{storeDir.filePath(QStringLiteral("registry.json"))};
    TSoftwareControls controls{&store};
};

} // namespace dorvina::bench
