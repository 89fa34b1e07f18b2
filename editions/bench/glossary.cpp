// Time per keystroke of the glossary's narrowing: words typed letter by letter into the
// frame's search box, each keystroke timed from the change of the text through the new
// statement, the list's reload and the repaint. Runs without a display (offscreen). Not a
// test: it prints figures.
//
//   dorvina_bench_glossary [--db PATH] [--runs K]
//
// Without --db a 5000-rule demo database is built in a temporary folder.

#include "MakeDb.h"
#include "MessageBoxes.h"
#include "QueryTableModel.h"
#include "SoftwareControls.h"
#include "Terminology.h"
#include "UserStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dorvina;

namespace {

// Words of the demo glossary, short and long, with both kafs and a joined compound.
const QStringList kWords{
    QStringLiteral("قانون اساسي"),       QStringLiteral("تبصره"),
    QStringLiteral("مجلس شوراي اسلامي"), QStringLiteral("كميسيون تلفيق"),
    QStringLiteral("شوراي نگهبان"),      QStringLiteral("حق‌الوكاله"),
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString path;
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--db")
            path = args[i + 1];
        else if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
    }
    ScriptedMessages messages;
    QTemporaryDir dir;
    UserStore store(dir.filePath("registry.json"));
    TSoftwareControls controls(&store);
    installSoftwareControls(&controls);
    try {
        if (path.isEmpty()) {
            path = dir.filePath("Db.mdb");
            demo::CorpusOptions options; // 5000 rules
            QElapsedTimer build;
            build.start();
            demo::makeDatabase(path, options, false);
            std::printf("built a %d-rule demo database in %.1f s\n", options.rules,
                        double(build.elapsed()) / 1000.0);
        } else if (!QFileInfo::exists(path)) {
            throw DbError(QStringLiteral("no database at ") + path);
        }
        controls.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));

        TTerminologyControl frame;
        frame.resize(503, 284);
        frame.show();
        frame.LoadAllTerms();
        QApplication::processEvents();
        const int terms = frame.model()->rowCount();

        std::vector<double> letters, clears;
        qint64 listed = 0;
        for (int r = 0; r < runs; ++r) {
            for (const QString& word : kWords) {
                for (const QChar letter : word) {
                    QElapsedTimer timer;
                    timer.start();
                    frame.TntEdit1->insert(QString(letter)); // runs TntEdit1Change
                    QApplication::processEvents();
                    letters.push_back(double(timer.nsecsElapsed()) / 1e6);
                    listed += frame.model()->rowCount();
                }
                QElapsedTimer timer;
                timer.start();
                frame.TntEdit1->clear(); // the whole glossary again
                QApplication::processEvents();
                clears.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
        if (!messages.errors.isEmpty())
            throw DbError(messages.errors.join('\n'));
        std::printf("glossary of %d terms, %zu keystrokes (%d runs of %lld words), "
                    "%.1f entries listed on average\n",
                    terms, letters.size(), runs, qint64(kWords.size()),
                    double(listed) / double(letters.size()));
        std::printf("per keystroke: median %.2f ms, 90%% %.2f ms, max %.2f ms\n",
                    percentile(letters, 0.5), percentile(letters, 0.9),
                    *std::max_element(letters.begin(), letters.end()));
        std::printf("clearing the box (all terms ordered by word): median %.2f ms, max %.2f ms\n",
                    percentile(clears, 0.5), *std::max_element(clears.begin(), clears.end()));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
