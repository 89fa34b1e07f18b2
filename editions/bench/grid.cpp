// Time from the search panel's SearchExecute to a filled results grid for a broad search
// (every rule of group 2 in its whole date range) on the large corpus, and the memory the
// grid's rows hold. Runs without a display (offscreen). Not a test: it prints figures.
//
//   dorvina_bench_grid [--db PATH] [--runs K]

#include "BenchSetup.h"
#include "Resident.h"
#include "SearchFrame.h"
#include "SearchResults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace dorvina;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BenchOptions options = bench::benchOptions(app.arguments(), 3);
    const int runs = options.runs;
    try {
        bench::ensureLargeCorpus(options.db);
        bench::BenchModule module(options.db);
        TSearchFrameControl panel;
        panel.show();
        // The search button up to the filled and painted grid; `place` 0 titles, 1 bodies.
        struct Figures
        {
            double median = 0;
            qint64 rows = 0, gridBytes = 0, rssGrowth = 0;
        };
        const auto measure = [&](const QString& term, int place) {
            std::vector<double> times;
            Figures f;
            panel.setSearchPlaceIndex(place);
            for (int r = 0; r < runs; ++r) {
                panel.SearchTerm->setText(term);
                const qint64 before = bench::residentBytes();
                QElapsedTimer timer;
                timer.start();
                panel.SearchExecute();
                TSearchResults* results = panel.standaloneResults();
                if (!results)
                    throw DbError(QStringLiteral("no results list"));
                QApplication::processEvents(); // the grid paints its first screen
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
                f.rows = results->ADOQuery1.recordCount();
                f.gridBytes = results->ADOQuery1.memoryUsage();
                f.rssGrowth = bench::residentBytes() - before;
            }
            if (!module.messages.errors.isEmpty())
                throw DbError(module.messages.errors.join('\n'));
            std::sort(times.begin(), times.end());
            f.median = times[times.size() / 2];
            return f;
        };
        const Figures broad = measure(QString(), 0);
        std::printf("broad search (group 2, whole date range): median %.0f ms over %d runs, "
                    "%lld rows\n",
                    broad.median, runs, broad.rows);
        std::printf("rows held by the grid's query: %.1f MB; resident growth of the last run: "
                    "%.1f MB\n",
                    double(broad.gridBytes) / 1e6, double(broad.rssGrowth) / 1e6);
        for (const bool useIndex : {false, true}) {
            if (useIndex)
                qunsetenv("DORVINA_NO_INDEX");
            else
                qputenv("DORVINA_NO_INDEX", "1");
            const Figures body = measure(QStringLiteral("قانون"), 1);
            std::printf("body search for a common word, %s: median %.0f ms, %lld rows, resident "
                        "growth %.1f MB\n",
                        useIndex ? "by the index" : "by the scan", body.median, body.rows,
                        double(body.rssGrowth) / 1e6);
        }
        qunsetenv("DORVINA_NO_INDEX");
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
