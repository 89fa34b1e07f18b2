// Pages whose text came from someone else: a rule body shown in the rule viewer, and a fixed
// page of the browser pane. Whatever markup they hold, nothing of theirs runs, no local file
// is read and no address is reached; the program's own find still works in them.

#include "Browser.h"
#include "Codec1256.h"
#include "Database.h"
#include "EmbeddedBrowser.h"
#include "FindCalls.h"
#include "MessageBoxes.h"
#include "NavigationPolicy.h"
#include "PageProbes.h"
#include "RuleFrame.h"
#include "Schema.h"
#include "SearchInsideRule.h"
#include "SoftwareControls.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace dorvina;
using namespace dorvina::test;

namespace {

// Upper bound in milliseconds for every wait on a page, whether for a load, a script's answer or a
// navigation (20000 ms is 20 s). A wait that runs out fails the check rather than hanging the run.
constexpr int kTimeout = 20000;
// Time given to what a page would do after it has loaded (a refresh, a frame, a request).
constexpr int kSettleMs = 1200;

// What the hostile markup tries: mark the page (a title, an element) or leave it.
const QString kMark = QStringLiteral("document.title='ran';"
                                     "document.body.appendChild(document.createElement('hr')).id="
                                     "'ran'");
// "inert" while the page is the rule's own and nothing of its markup ran or read a file.
const QString kProbe = QStringLiteral(
    "(function () {"
    "  if (!document.getElementById('stay')) return 'left';"
    "  if (document.getElementById('ran') || document.title) return 'ran: ' + document.title;"
    "  var frames = document.getElementsByTagName('iframe');"
    "  for (var i = 0; i < frames.length; i++) {"
    "    try {"
    "      var d = frames[i].contentDocument;"
    "      if (d && d.body && d.body.textContent.indexOf('root:') >= 0) return 'read';"
    "    } catch (e) {}"
    "  }"
    "  return 'inert';"
    "})()");

// The word typed into the find bar. The hostile rule in findStillWorksInAHostileRule holds it
// twice, in the spans w1 and w2.
const QString kWord = QStringLiteral(u"مجلس");

// A WaitPresenter that shows nothing. It is installed in initTestCase, so any wait that is
// announced while a page loads opens no window during the run.
class SilentWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString&) override {}
    void hideWait(QObject*) override {}
};

// Runs js in the browser's page and blocks until the page's callback delivers the value or
// kTimeout passes. On a timeout it returns the string "<no answer>", which fails any comparison
// against "inert" or a number.
QVariant evaluate(TEmbeddedWB* browser, const QString& js)
{
    // The slot is held by a shared_ptr that the callback captures by value. A callback arriving
    // after the timeout therefore writes into storage it still owns, not into this finished stack
    // frame.
    auto result = std::make_shared<std::optional<QVariant>>();
    browser->view()->page()->runJavaScript(js, [result](const QVariant& v) { *result = v; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, kTimeout))
        return QStringLiteral("<no answer>");
    return **result;
}

// Clicks the element with the given id through script, as a user's click would. evaluate is used
// so the call returns only after the page has run the script; the answer itself is ignored.
void click(TEmbeddedWB* browser, const QString& id)
{
    evaluate(browser, QStringLiteral("document.getElementById('%1').click(); 1").arg(id));
}

} // namespace

// All test functions share one temporary database file and one user store, set up once in
// initTestCase and torn down in cleanupTestCase. Each rule test replaces rule 1 through storeRule
// and opens a fresh viewer. The loopback server counts every TCP connection a page opens to this
// machine.
class TestUntrustedPages : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Full path of the database file inside dir. It is set in initTestCase and reused by storeRule
    // for its own connection.
    QString path;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;
    SilentWait wait;
    QTcpServer loopback;
    // Incremented once per accepted socket. ruleBodyStaysInert resets it before each load and
    // expects it to stay 0.
    int connections = 0;

    // Stores `body` as rule 1 (replacing any earlier one).
    void storeRule(const QString& body)
    {
        // Opens a separate connection to the same file that controls uses. Deleting every rule
        // first leaves exactly one row, Id 1, which is the rule loadRule asks the viewer for.
        Connection c;
        c.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        c.executeNative(QStringLiteral("DELETE FROM Rules"));
        // The body is bound as a parameter rather than spliced into the SQL text, so quotes and
        // angle brackets in the markup cannot break the statement.
        NativeStatement rule(c, "INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, "
                                "Body) VALUES (1, 'rule', '1380/01/01', 2, 0, ?)");
        rule.bind(1, body);
        rule.run();
    }

    // Asks the viewer for rule 1 and polls its browser until it reports loaded. It returns false
    // after kTimeout so the caller's QVERIFY fails.
    static bool loadRule(TTShowRuleFrame& viewer)
    {
        viewer.LoadRule(1);
        return QTest::qWaitFor([&] { return viewer.EmbeddedWB1->isLoaded(); }, kTimeout);
    }

private slots:
    // The order matters. The file and schema exist before controls is pointed at them, and the
    // user store is installed before the TSoftwareControls built from it. The wait presenter is
    // installed last, once all of these are in place.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("Db.mdb"));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        Connection c;
        c.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        createSchema(c);
        c.executeNative(
            QStringLiteral("INSERT INTO FontSettings (Id, FontName, FontSize, IsBold, IsItalic,"
                           " Header, Footer) VALUES (1, 'Tahoma', 12, 0, 0, '', '')"));
        store = std::make_unique<UserStore>(dir.filePath(QStringLiteral("registry.json")));
        installCurrentUserStore(store.get());
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        installWaitPresenter(&wait);

        // Any request a page makes to this machine shows up here.
        QVERIFY(loopback.listen(QHostAddress::LocalHost));
        connect(&loopback, &QTcpServer::newConnection, this, [this] {
            // The loop drains every pending socket, since one newConnection signal may stand for
            // several connections. Each socket is counted, closed at once and deleted later by the
            // event loop.
            while (QTcpSocket* socket = loopback.nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
    }

    // Each global hook is uninstalled before the object it points to is destroyed, in reverse
    // order of installation, so no installed pointer outlives its object.
    void cleanupTestCase()
    {
        installWaitPresenter(nullptr);
        installSoftwareControls(nullptr);
        controls.reset();
        installCurrentUserStore(nullptr);
        store.reset();
    }

    // Each row gives the target, the cause of the navigation, whether the current page was
    // generated, the current address and the expected answer. javascript: is refused in any letter
    // case. Program and history navigations are allowed for files and the web. A page-caused
    // navigation from a generated page is refused even inside its own folder. From a fixed page,
    // only addresses inside its folder (a sibling or an anchor) or on the web pass.
    void navigationPolicy_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("cause");
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("allowed");
        // The enum is stored as int because the column is declared int; navigationPolicy casts it
        // back with NavigationCause(cause).
        const int program = int(NavigationCause::Program);
        const int history = int(NavigationCause::History);
        const int page = int(NavigationCause::Page);
        const QString fixed = QStringLiteral("file:///opt/app/HtmlPages/Help.htm");
        // Stands as the current address of a generated rule page, in rows whose generated flag is
        // true.
        const QString rule = QStringLiteral("file:///opt/app/");

        QTest::newRow("program, javascript:")
            << "javascript:findString(\"a\")" << program << false << fixed << false;
        QTest::newRow("page, JavaScript: in capitals")
            << "JavaScript:alert(1)" << page << false << fixed << false;
        QTest::newRow("program, a file") << "file:///etc/passwd" << program << true << rule << true;
        QTest::newRow("program, the web")
            << "https://example.org/" << program << true << rule << true;
        QTest::newRow("history") << "file:///opt/app/HtmlPages/about.htm" << history << true << rule
                                 << true;
        QTest::newRow("generated page, web link")
            << "https://example.org/" << page << true << rule << false;
        QTest::newRow("generated page, file in its folder")
            << "file:///opt/app/x.htm" << page << true << rule << false;
        QTest::newRow("fixed page, sibling")
            << "file:///opt/app/HtmlPages/siasat.htm" << page << false << fixed << true;
        QTest::newRow("fixed page, anchor")
            << "file:///opt/app/HtmlPages/Help.htm#find" << page << false << fixed << true;
        // HtmlPages/../Db.mdb resolves to /opt/app/Db.mdb, which is outside the fixed page's
        // folder, so it must be refused.
        QTest::newRow("fixed page, dot dot")
            << "file:///opt/app/HtmlPages/../Db.mdb" << page << false << fixed << false;
        // HtmlPagesX begins with the same characters as HtmlPages. Expecting false means a plain
        // string-prefix test on the path would not pass this row.
        QTest::newRow("fixed page, folder of the same prefix")
            << "file:///opt/app/HtmlPagesX/a.htm" << page << false << fixed << false;
        QTest::newRow("fixed page, system file")
            << "file:///etc/passwd" << page << false << fixed << false;
        QTest::newRow("fixed page, web")
            << "https://example.org/" << page << false << fixed << true;
        QTest::newRow("fixed page, data:")
            << "data:text/html,<b>x</b>" << page << false << fixed << false;
        // A web page may not open a local file, though it may go to another web address (the next
        // row).
        QTest::newRow("web page, file")
            << "file:///etc/passwd" << page << false << "https://example.org/" << false;
        QTest::newRow("web page, web")
            << "https://example.org/b" << page << false << "https://example.org/" << true;
    }

    void navigationPolicy()
    {
        QFETCH(QString, target);
        QFETCH(int, cause);
        QFETCH(bool, generated);
        QFETCH(QString, current);
        QFETCH(bool, allowed);
        // Builds QUrl values from the strings so the policy sees parsed addresses, as it would
        // from the browser.
        QCOMPARE(navigationAllowed(QUrl(target), NavigationCause(cause), generated, QUrl(current)),
                 allowed);
    }

    void ruleBodyStaysInert_data()
    {
        // Every row is expected to leave kProbe at "inert" and connections at 0. The rows cover
        // the ways markup could run script, read a local file or request the loopback server.
        QTest::addColumn<QString>("markup");  // %1: the mark script, %2: the loopback address
        QTest::addColumn<QString>("clicked"); // the element the user clicks, if any
        QTest::addColumn<int>("filler");      // hidden characters that make the page large

        QTest::newRow("inline script") << "<script>%1</script>"
                                       << "" << 0;
        QTest::newRow("script reading a file")
            << "<script>var x = new XMLHttpRequest(); x.open('GET', 'file:///etc/passwd', "
               "false); x.send(); document.title = x.responseText.slice(0, 5);</script>"
            << "" << 0;
        QTest::newRow("image error handler") << "<img src=\"data:,\" onerror=\"%1\">"
                                             << "" << 0;
        QTest::newRow("body load handler") << "<body onload=\"%1\">"
                                           << "" << 0;
        QTest::newRow("svg load handler") << "<svg onload=\"%1\"></svg>"
                                          << "" << 0;
        QTest::newRow("javascript: link followed") << "<a id=\"go\" href=\"javascript:%1\">go</a>"
                                                   << "go" << 0;
        QTest::newRow("javascript: frame") << "<iframe src=\"javascript:parent.%1\"></iframe>"
                                           << "" << 0;
        QTest::newRow("javascript: form sent")
            << "<form action=\"javascript:%1\"><input id=\"go\" type=\"submit\"></form>"
            << "go" << 0;
        QTest::newRow("file frame") << "<iframe src=\"file:///etc/passwd\"></iframe>"
                                    << "" << 0;
        QTest::newRow("file link followed") << "<a id=\"go\" href=\"file:///etc/passwd\">go</a>"
                                            << "go" << 0;
        QTest::newRow("refresh to a file")
            << "<meta http-equiv=\"refresh\" content=\"0;url=file:///etc/passwd\">"
            << "" << 0;
        QTest::newRow("refresh of itself") << "<meta http-equiv=\"refresh\" content=\"0\">"
                                           << "" << 0;
        QTest::newRow("loopback image") << "<img src=\"%2/i.png\">"
                                        << "" << 0;
        QTest::newRow("loopback background")
            << "<div style=\"background-image: url(%2/b.png)\">b</div>"
            << "" << 0;
        QTest::newRow("loopback style sheet") << "<link rel=\"stylesheet\" href=\"%2/s.css\">"
                                              << "" << 0;
        QTest::newRow("loopback script") << "<script src=\"%2/s.js\"></script>"
                                         << "" << 0;
        QTest::newRow("loopback frame") << "<iframe src=\"%2/f.htm\"></iframe>"
                                        << "" << 0;
        QTest::newRow("loopback refresh")
            << "<meta http-equiv=\"refresh\" content=\"0;url=%2/r.htm\">"
            << "" << 0;
        QTest::newRow("loopback link followed") << "<a id=\"go\" href=\"%2/a.htm\">go</a>"
                                                << "go" << 0;
        QTest::newRow("loopback form sent")
            << "<form action=\"%2/f\" method=\"post\"><input id=\"go\" type=\"submit\"></form>"
            << "go" << 0;
        // Beyond what a data address carries: the page goes through a local file.
        QTest::newRow("inline script, large page") << "<script>%1</script>"
                                                   << "" << 2000000;
        QTest::newRow("file frame, large page") << "<iframe src=\"file:///etc/passwd\"></iframe>"
                                                << "" << 2000000;
        QTest::newRow("refresh to a file, large page")
            << "<meta http-equiv=\"refresh\" content=\"0;url=file:///etc/passwd\">"
            << "" << 2000000;
    }

    // The rule viewer shows the markup of the body and nothing more happens: checked from
    // outside the page after it has loaded (and after the click a user might give).
    void ruleBodyStaysInert()
    {
        QFETCH(QString, markup);
        QFETCH(QString, clicked);
        QFETCH(int, filler);
        // The address of the loopback server, substituted for %2 in the markup.
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(loopback.serverPort());
        // The page opens with the #stay paragraph, which kProbe looks for to tell whether the
        // rule's page is still shown. Then come the hidden filler and the markup, with %1 replaced
        // by kMark and %2 by address.
        storeRule(QStringLiteral(u"<html><p id=\"stay\">ماده 1</p>")
                  + QStringLiteral("<div style=\"display: none\">%1</div>")
                        .arg(QString(filler, QLatin1Char('x')))
                  + markup.arg(kMark, address) + QStringLiteral("</html>"));
        // Reset after storeRule and before the viewer exists, so only requests from this row's
        // page are counted.
        connections = 0;

        TTShowRuleFrame viewer;
        viewer.resize(733, 569);
        viewer.show();
        QVERIFY(loadRule(viewer));
        TEmbeddedWB* browser = viewer.EmbeddedWB1;
        // The spy is made after the first load has finished. It records only later loads, such as
        // a refresh or a followed link, and each of those must have failed.
        QSignalSpy loads(browser->view()->page(), &QWebEnginePage::loadFinished);
        // Gives delayed actions such as a zero-second refresh, a frame or a background request
        // kSettleMs (1.2 s) to happen before the checks.
        QTest::qWait(kSettleMs);
        if (!clicked.isEmpty()) {
            click(browser, clicked);
            QTest::qWait(kSettleMs);
        }
        // kProbe answers "left" if #stay is gone and "ran: <title>" if the mark or any title
        // appeared. It answers "read" if a frame shows "root:", and "inert" otherwise.
        QCOMPARE(evaluate(browser, kProbe).toString(), QStringLiteral("inert"));
        QCOMPARE(connections, 0);
        // The rule's page stayed, not even loaded again (a refused address ends as a failed
        // load).
        for (const QList<QVariant>& load : loads)
            QVERIFY(!load.at(0).toBool());
    }

    // The find bar still steps through the hits of a page whose own scripts are refused, and
    // whose elements are named after what the find script uses.
    void findStillWorksInAHostileRule()
    {
        // The word appears twice (w1, w2), and kMark is tried twice, by an inline script and by an
        // image error handler. Named img and form elements become properties of document, so a
        // find script that reads document.body or document.createRange could receive an element
        // instead.
        storeRule(QStringLiteral(u"<html><p id=\"stay\">در <span id=\"w1\">مجلس</span></p>"
                                 u"<script>%1</script><img src=\"data:,\" onerror=\"%1\">"
                                 // Names that would stand for the document's own members.
                                 u"<img name=\"body\"><form name=\"createRange\"></form>"
                                 u"<p>و <span id=\"w2\">مجلس</span></p></html>")
                      .arg(kMark));
        // Collects the message boxes shown while it lives. informations is checked for the single
        // not-found alert.
        ScriptedMessages messages;
        TTShowRuleFrame viewer;
        viewer.resize(733, 569);
        viewer.show();
        QVERIFY(loadRule(viewer));
        TEmbeddedWB* browser = viewer.EmbeddedWB1;
        TSearchInsideRuleForDownsideOfPage* bar = viewer.TSearchInsideRuleForDownsideOfPage1;
        bar->SearchTerm->setText(kWord);
        // Three presses of find next go w1, then w2, then wrap back to w1. kSelectionProbe answers
        // with the id and the selected text joined by '|', for example "w2|" followed by kWord.
        for (const char* hit : {"w1", "w2", "w1"}) {
            bar->TntButton1Click();
            QCOMPARE(evaluate(browser, kSelectionProbe).toString(),
                     QLatin1String(hit) + QLatin1Char('|') + kWord);
        }
        // A word absent from the page, so the find script must answer not found.
        bar->SearchTerm->setText(QStringLiteral(u"پرونده"));
        bar->TntButton1Click();
        // A round trip through the page, so the not-found alert from the previous find has been
        // handled before the count is checked.
        QCOMPARE(evaluate(browser, QStringLiteral("1")), QVariant(1));
        QCOMPARE(messages.informations.size(), 1); // the find script's not-found alert
        QCOMPARE(evaluate(browser, kProbe).toString(), QStringLiteral("inert"));
    }

    // A fixed page's links: one to another page of the folder is followed; a javascript:
    // link does not run and a link out of the folder is not followed. The find bar works.
    void fixedPageLinks()
    {
        // Copies two pages from the HtmlPages test data into a scratch folder. Cheshmandaz.htm
        // gets three test links: a javascript: one, one out of the folder and one to its sibling.
        const QString folder = dir.filePath(QStringLiteral("pages"));
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"Cheshmandaz.htm", "siasat.htm"}) {
            QFile source(QFINDTESTDATA(QStringLiteral("../../HtmlPages/") + name));
            QVERIFY2(source.open(QIODevice::ReadOnly), name);
            QByteArray page = source.readAll();
            if (qstrcmp(name, "Cheshmandaz.htm") == 0) {
                // lastIndexOf places the inserted paragraph inside the body. The end > 0 check
                // stops a file without </body> from being changed at offset -1.
                const qsizetype end = page.lastIndexOf("</body>");
                QVERIFY(end > 0);
                page.insert(end, "<p id=\"stay\"><a id=\"js\" href=\"javascript:document.title="
                                 "'ran'\">js</a> <a id=\"out\" href=\"file:///etc/passwd\">out"
                                 "</a> <a id=\"sibling\" href=\"siasat.htm\">siasat</a></p>");
            }
            QFile copy(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(page);
        }
        // Points the pane at the scratch copies. It is reset to an empty string at the end so
        // later code sees no folder set.
        TBrowserControl::setPagesFolder(folder);
        TBrowserControl pane;
        pane.show();
        TEmbeddedWB* browser = pane.WebBrowser1;
        pane.OpenUrl(QStringLiteral("file://Cheshmandaz.htm"));
        QTRY_VERIFY_WITH_TIMEOUT(browser->isLoaded(), kTimeout);
        // The address and title before any click, compared after each click to show that nothing
        // changed.
        const QUrl url = browser->view()->url();
        const QString title = evaluate(browser, QStringLiteral("document.title")).toString();

        // The js link would set the title to 'ran', so an unchanged title shows it did not run.
        // For the out link, an unchanged address and the surviving #stay show it was not followed.
        click(browser, QStringLiteral("js"));
        QTest::qWait(kSettleMs);
        QCOMPARE(evaluate(browser, QStringLiteral("document.title")).toString(), title);
        click(browser, QStringLiteral("out"));
        QTest::qWait(kSettleMs);
        QCOMPARE(browser->view()->url(), url);
        QVERIFY(evaluate(browser, QStringLiteral("!!document.getElementById('stay')")).toBool());

        // The page's own find script answers the find bar's calls.
        ScriptedMessages messages;
        // Asks the page's own find script for a term that is absent from the page. The expected
        // answer is exactly one not-found message.
        browser->Navigate(findcalls::findNextAddress(QStringLiteral(u"Dorvina-نمونه-نيست")));
        QCOMPARE(evaluate(browser, QStringLiteral("1")), QVariant(1));
        QCOMPARE(messages.informations.size(), 1);

        // A link to a sibling in the folder is followed, so the address must come to end in
        // siasat.htm within kTimeout.
        click(browser, QStringLiteral("sibling"));
        QTRY_COMPARE_WITH_TIMEOUT(browser->view()->url().fileName(), QStringLiteral("siasat.htm"),
                                  kTimeout);
        TBrowserControl::setPagesFolder(QString());
    }
};

int main(int argc, char** argv)
{
    // Qt WebEngine shares its GL context with the application's; as root Chromium needs its
    // sandbox off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Set only when unset, so a value already in the environment wins. It must be in place before
    // QApplication starts WebEngine.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestUntrustedPages test;
    // Records this source's location so that QFINDTESTDATA in fixedPageLinks can resolve
    // ../../HtmlPages relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_untrustedpages.moc"
