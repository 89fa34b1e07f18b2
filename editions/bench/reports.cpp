// Times of the reports screen on the large corpus: from InitReports to the per-term chart
// painted, and the per-year chart (every year of group 2) with and without a keyword, each up
// to the chart painted. Runs without a display (offscreen). Not a test: it prints figures.
//
//   dorvina_bench_reports [--db PATH] [--runs K]

#include "BenchSetup.h"
#include "ReportChart.h"
#include "VisualReports.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace dorvina;

namespace {

// Runs `step`, then paints the chart's view as the screen would; returns the milliseconds.
double timed(TReports& frame, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    frame.Chart2->viewport()->repaint();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BenchOptions options = bench::benchOptions(app.arguments(), 5);
    const int runs = options.runs;
    try {
        bench::ensureLargeCorpus(options.db);
        bench::BenchModule module(options.db);
        TReports frame;
        frame.resize(734, 568);
        frame.show();
        frame.chart->setAnimationOptions(QChart::NoAnimation);
        std::vector<double> init, years, keyword;
        qsizetype yearBars = 0, keywordBars = 0;
        for (int r = 0; r < runs; ++r) {
            init.push_back(timed(frame, [&] { frame.InitReports(); }));
            frame.TntComboBox1->setCurrentIndex(frame.TntComboBox1->count() - 1);
            frame.TntEdit1->clear();
            years.push_back(timed(frame, [&] { frame.Button1Click(); }));
            yearBars = frame.chart->bars().size();
            frame.TntEdit1->setText(QStringLiteral("بودجه"));
            keyword.push_back(timed(frame, [&] { frame.Button1Click(); }));
            keywordBars = frame.chart->bars().size();
        }
        std::printf("reports (median of %d runs)\n", runs);
        std::printf("  InitReports to the per-term chart painted: %.1f ms (%lld bars)\n",
                    median(init), (long long)frame.chart->bars().size());
        std::printf("  per-year chart, group 2, every year:       %.1f ms (%lld bars)\n",
                    median(years), (long long)yearBars);
        std::printf("  the same with the keyword \"budget\":        %.1f ms (%lld bars)\n",
                    median(keyword), (long long)keywordBars);
        if (!module.messages.errors.isEmpty())
            std::printf("errors: %s\n", qPrintable(module.messages.errors.join(u'\n')));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
