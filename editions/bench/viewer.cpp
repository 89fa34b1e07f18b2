// Time from LoadRule called to the rule's page loaded and laid out in the viewer, for a body
// of about 2 KB and one of about 200 KB (windows-1256 bytes). Runs without a display.
//
//   dorvina_bench_viewer [--db PATH] [--runs K]

#include "EmbeddedBrowser.h"
#include "Fonts.h"
#include "MessageBoxes.h"
#include "RuleFrame.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace dorvina;

namespace {

// The rule whose body length is nearest `chars`.
qint64 ruleNear(int chars, int& actual)
{
    Query q(SoftwareControls().ADOConnection1);
    q.setSql(QStringLiteral("select top 1 Id, length(Body) as n from Rules where Body is not null "
                            "order by abs(length(Body) - %1)")
                 .arg(chars));
    q.open();
    actual = int(q.fieldByName("n").asInteger());
    return q.fieldByName("Id").asInteger();
}

// Script answers may come after their waiting loop has ended (or never, for a document being
// replaced): they only touch state they share.
struct Answer
{
    bool asked = false;
    bool answered = false;
    bool value = false;
};

// Runs `script` and spins the event loop until it answers or `timeoutMs` pass.
bool ask(TEmbeddedWB* browser, const QString& script, int timeoutMs)
{
    auto answer = std::make_shared<Answer>();
    browser->view()->page()->runJavaScript(script, [answer](const QVariant& v) {
        answer->answered = true;
        answer->value = v.toBool();
    });
    QElapsedTimer timer;
    timer.start();
    while (!answer->answered && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return answer->value;
}

// Marks the document now in the browser, so that it cannot pass for the next one.
void markOldDocument(TEmbeddedWB* browser)
{
    ask(browser, QStringLiteral("window.dorvinaOldDocument = true"), 5000);
}

// Waits until a document without the old mark has loaded and answers a query that forces its
// layout.
bool waitPainted(TEmbeddedWB* browser, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (ask(browser,
                QStringLiteral("!window.dorvinaOldDocument && document.readyState == 'complete' "
                               "&& document.body && document.body.offsetHeight > 0"),
                timeoutMs))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    usePageFontAliases(); // as the programs do
    QApplication app(argc, argv);
    QString path = "bench-data/Db-120000.mdb";
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--db")
            path = args[i + 1];
        else if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
    }
    ScriptedMessages messages;
    QTemporaryDir storeDir;
    UserStore store(storeDir.filePath("registry.json"));
    TSoftwareControls controls(&store);
    installSoftwareControls(&controls);
    controls.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
    try {
        TTShowRuleFrame viewer;
        viewer.resize(733, 569);
        viewer.show();
        for (int target : {2000, 200000}) {
            int chars = 0;
            const qint64 id = ruleNear(target, chars);
            std::vector<double> times;
            for (int r = 0; r < runs + 1; ++r) {
                markOldDocument(viewer.EmbeddedWB1);
                QElapsedTimer timer;
                timer.start();
                viewer.LoadRule(id);
                if (!waitPainted(viewer.EmbeddedWB1, 30000))
                    throw DbError(QStringLiteral("the page did not load"));
                if (r > 0) // the first load warms the browser up
                    times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::sort(times.begin(), times.end());
            std::printf("LoadRule of rule %lld (%d characters): median %.0f ms, max %.0f ms "
                        "over %d runs\n",
                        id, chars, times[times.size() / 2], times.back(), runs);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    if (!messages.errors.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(messages.errors.join('\n')));
    return 0;
}
