// Start-up of DorvinaStandard: from nothing to the main page painted with every window created
// (as the edition requires), on the demo corpus (5,000 rules) and on the large corpus, and the
// resident memory then. Runs without a display (offscreen). Not a test: it prints figures.
//
//   dorvina_bench_standard [--db PATH] [--runs K]

#include "BenchSetup.h"
#include "EmbeddedBrowser.h"
#include "Fonts.h"
#include "Resident.h"
#include "StandardEdition.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include <vector>

using namespace dorvina;

namespace {

double createdMs = 0; // of the last run: every window created, the main window shown

// Runs the event loop until `done` holds (checked on every round) or the time is up.
bool waitInLoop(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check, limit;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(2);
    limit.setSingleShot(true);
    limit.start(timeoutMs);
    loop.exec();
    return done();
}

// Milliseconds to a started edition with its welcome page loaded and painted; the resident
// memory then.
std::pair<double, qint64> startOnce(const QString& folder)
{
    QDir::setCurrent(folder);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<StandardEdition> edition = startStandardEdition();
    if (!edition)
        return {-1, 0};
    createdMs = double(timer.nsecsElapsed()) / 1e6;
    // The program's own event loop, not a polling wait: the browser's work hops through the
    // loop many times, and a wait that sleeps between its rounds would be timed instead.
    if (!waitInLoop([&] { return edition->Welcome->EmbeddedWB1->isLoaded(); }, 30000))
        return {-1, 0};
    edition->Welcome->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return {ms, bench::residentBytes()};
}

// The first start in the process is the one a user meets: the browser's machinery starts
// with it. The later ones find it running.
void report(const char* name, const QString& folder, int runs, bool first)
{
    std::vector<double> times;
    qint64 rss = 0;
    double firstMs = -1;
    if (first) {
        firstMs = startOnce(folder).first;
        std::printf("  %s, first start of the run: %.0f ms; the windows alone %.0f ms\n", name,
                    firstMs, createdMs);
    }
    for (int r = 0; r < runs; ++r) {
        const auto [ms, bytes] = startOnce(folder);
        times.push_back(ms);
        rss = bytes;
    }
    std::sort(times.begin(), times.end());
    std::printf("  %s, later starts: median %.0f ms (min %.0f, max %.0f), resident %.0f MB; "
                "the windows alone (last run) %.0f ms\n",
                name, times[times.size() / 2], times.front(), times.back(), double(rss) / 1e6,
                createdMs);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    usePageFontAliases();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    installPersianFonts();
    const bench::BenchOptions options = bench::benchOptions(app.arguments(), 5);
    const QString large = QFileInfo(options.db).absoluteFilePath();
    try {
        bench::ensureLargeCorpus(large);
        ScriptedMessages messages;
        QTemporaryDir store, demoFolder, largeFolder;
        UserStore userStore(store.filePath(QStringLiteral("registry.json")));
        installCurrentUserStore(&userStore);
        demo::CorpusOptions demoOptions;
        demoOptions.rules = 5000;
        demo::makeDatabase(demoFolder.filePath(QStringLiteral("Db.mdb")), demoOptions, false);
        QFile::link(large, largeFolder.filePath(QStringLiteral("Db.mdb")));
        std::printf("DorvinaStandard start-up to the main page painted (%d runs)\n", options.runs);
        report("demo corpus, 5,000 rules", demoFolder.path(), options.runs, true);
        report("large corpus, 120,000 rules", largeFolder.path(), options.runs, false);
        if (!messages.errors.isEmpty())
            std::printf("errors: %s\n", qPrintable(messages.errors.join(u'\n')));
        installCurrentUserStore(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
