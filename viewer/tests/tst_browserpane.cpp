// The browser pane: pages of the HtmlPages folder by name without regard to case, web
// addresses unchanged, and the print preview with its window handling and page setup timer.

#include "Browser.h"
#include "EmbeddedBrowser.h"
#include "MessageBoxes.h"
#include "PageSetup.h"
#include "SearchInsideRule.h"
#include "SoftwareControls.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

using namespace dorvina;

namespace {

// Milliseconds any single wait for the engine may take before the check fails.
constexpr int kTimeout = 20000;

// Records the wait window's showing and hiding.
class RecordingWait final : public WaitPresenter
{
public:
    // Installs itself as the wait presenter for its lifetime and the destructor removes it, so
    // each test records only its own calls.
    RecordingWait() { installWaitPresenter(this); }
    ~RecordingWait() override { installWaitPresenter(nullptr); }
    // Logs "show " plus the message together with the control, so a test can compare both the
    // order of calls and the window each was tied to.
    void showWait(QObject* control, const QString& message) override
    {
        calls << QStringLiteral("show ") + message;
        controls << control;
    }
    void hideWait(QObject* control) override
    {
        calls << QStringLiteral("hide");
        controls << control;
    }
    QStringList calls;
    QList<QObject*> controls;
};

// Written to the stored page setup before the tests; the preview puts another header in its place,
// and reading this value back shows the user's setup was restored.
const QString kUserHeader = QStringLiteral("User Header");

} // namespace

// Runs the browser pane's tests against a temporary pages folder and a temporary user store that
// stay installed for the whole run.
class TestBrowserPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;

    // Creates the parent folders first; a failed step records a failure for the calling test
    // through QVERIFY.
    void writeFile(const QString& path, const QByteArray& content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Reads the header value under the page setup key; an absent value reads as an empty string.
    QString storedHeader()
    {
        return store->openKey(PrintPageSetup::keyPath)
            ->readString(QStringLiteral("header"))
            .value_or(QString());
    }

private slots:
    void initTestCase()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // A folder name that a hand-made file address would get wrong.
        folder = dir->filePath(QStringLiteral("pages #1"));
        writeFile(folder + QStringLiteral("/Help.htm"),
                  "<html><head><title>Help Page</title></head><body>help</body></html>");
        writeFile(folder + QStringLiteral("/Sub/Page.htm"), "<html><body>page</body></html>");
        // Set without a trailing separator; pagesFolder is expected to return it with one added.
        TBrowserControl::setPagesFolder(folder);

        // The store, then the software controls built over it, are installed globally;
        // cleanupTestCase uninstalls and frees them in the reverse order.
        store = std::make_unique<UserStore>(dir->filePath(QStringLiteral("registry.json")));
        installCurrentUserStore(store.get());
        store->openKey(PrintPageSetup::keyPath, true)
            ->writeString(QStringLiteral("header"), kUserHeader);
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
    }

    void cleanupTestCase()
    {
        installSoftwareControls(nullptr);
        controls.reset();
        installCurrentUserStore(nullptr);
        store.reset();
        TBrowserControl::setPagesFolder(QString());
    }

    void pagesFolder()
    {
        // The folder from initTestCase comes back with one '/' added.
        QCOMPARE(TBrowserControl::pagesFolder(), folder + QLatin1Char('/'));
        TBrowserControl::setPagesFolder(QString());
        // An empty folder falls back to HtmlPages beside the executable, and a folder already
        // ending in '/' gets no second one.
        QCOMPARE(TBrowserControl::pagesFolder(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/HtmlPages/"));
        TBrowserControl::setPagesFolder(folder + QLatin1Char('/'));
        QCOMPARE(TBrowserControl::pagesFolder(), folder + QLatin1Char('/'));
    }

    // Each row maps a requested name to the file expected below the folder: case is ignored in
    // every path part, while a missing file or a name that only prefixes a real one is returned as
    // asked.
    void pageFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file"); // below the folder
        QTest::newRow("exact") << "Help.htm"
                               << "Help.htm";
        QTest::newRow("lower case") << "help.htm"
                                    << "Help.htm";
        QTest::newRow("upper case") << "HELP.HTM"
                                    << "Help.htm";
        QTest::newRow("in a subfolder") << "sub/page.HTM"
                                        << "Sub/Page.htm";
        QTest::newRow("missing: kept as asked") << "About.htm"
                                                << "About.htm";
        QTest::newRow("prefix is no match") << "help.ht"
                                            << "help.ht";
    }

    // In every row the result is the folder, a '/', and the expected file, whether or not a file
    // was found.
    void pageFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(TBrowserControl::pageFile(name), folder + QLatin1Char('/') + file);
    }

    // A file address naming a page of the folder in another case is expected to be requested as
    // that file's local address in its stored case.
    void opensAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QUrl>("requested");
        QTest::newRow("page of the folder, another case")
            << "file://help.htm" << QUrl::fromLocalFile(folder + QStringLiteral("/Help.htm"));
        // Fails to load without a network; only the request counts.
        QTest::newRow("web address unchanged")
            << "https://example.invalid/a?b=c"
            << QUrl(QStringLiteral("https://example.invalid/a?b=c"));
    }

    // The pane navigates to the page or address, and the find bar goes.
    void opensAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QUrl, requested);
        // A freshly shown pane has its find bar visible; opening an address is expected to hide
        // it.
        TBrowserControl pane;
        pane.show();
        QVERIFY(pane.TSearchInsideRuleForDownsideOfPage1->isVisible());
        pane.OpenUrl(address);
        QVERIFY(pane.TSearchInsideRuleForDownsideOfPage1->isHidden());
        QWebEnginePage* page = pane.WebBrowser1->view()->page();
        // requestedUrl is compared because it is set as soon as the navigation starts, before any
        // load ends.
        QTRY_COMPARE_WITH_TIMEOUT(page->requestedUrl(), requested, kTimeout);
        // Only the local page is expected to finish loading, so only it is checked for its final
        // address and title.
        if (requested.isLocalFile()) {
            QTRY_VERIFY_WITH_TIMEOUT(pane.WebBrowser1->isLoaded(), kTimeout);
            QCOMPARE(page->url(), requested);
            QCOMPARE(page->title(), QStringLiteral("Help Page"));
        }
    }

    void printPreviewWindow_data()
    {
        // Runs the preview once with the pane in a plain frameless window and once inside an MDI
        // child window.
        QTest::addColumn<bool>("mdi");
        QTest::newRow("own window") << false;
        QTest::newRow("child window") << true;
    }

    // During the preview the program's page setup is in the store; an own window is hidden
    // with a border and comes back without one, a child window keeps its border throughout.
    void printPreviewWindow()
    {
        QFETCH(bool, mdi);
        RecordingWait wait;
        QMdiArea area;
        QWidget plain;
        QWidget* host;
        TBrowserControl* pane;
        // The child window takes the pane and the area takes the child, so both are freed with the
        // area when the test returns.
        if (mdi) {
            auto* child = new QMdiSubWindow;
            pane = new TBrowserControl;
            child->setWidget(pane);
            area.addSubWindow(child);
            area.resize(900, 700);
            area.show();
            host = child;
        } else {
            // The plain window starts frameless so the test can see a border added for the preview
            // and removed after it.
            plain.setWindowFlag(Qt::FramelessWindowHint, true);
            pane = new TBrowserControl(&plain);
            (new QVBoxLayout(&plain))->addWidget(pane);
            plain.show();
            host = &plain;
        }
        // Saved so the child window's flags can be compared after the preview.
        const Qt::WindowFlags flags = host->windowFlags();

        bool seen = false;
        // Called where the preview would open: it checks the host's visibility, its border and the
        // stored page setup at that moment, and sets seen first because a failing QCOMPARE returns
        // from the lambda only.
        pane->openPrintPreview = [&] {
            seen = true;
            QCOMPARE(host->isVisible(), mdi);
            QCOMPARE(host->windowFlags().testFlag(Qt::FramelessWindowHint), false);
            QVERIFY(storedHeader() != kUserHeader);
        };
        // The click runs the preview path before it returns, as the check of seen right after
        // requires.
        pane->Image1->click();
        QVERIFY(seen);
        QVERIFY(host->isVisible());
        // The timer keeps running after the preview; its tick is what puts the user's page setup
        // back.
        QVERIFY(pane->Timer1.isActive());
        if (mdi)
            QCOMPARE(host->windowFlags(), flags);
        else
            QVERIFY(host->windowFlags().testFlag(Qt::FramelessWindowHint));
        // One show and one hide, both tied to the host window rather than to the pane.
        QCOMPARE(wait.calls,
                 (QStringList{QStringLiteral(u"show فراخواني اطلاعات"), QStringLiteral("hide")}));
        QCOMPARE(wait.controls, (QList<QObject*>{host, host}));

        // Calling the tick handler directly stops the timer and restores the header without
        // waiting for the timer.
        pane->Timer1Timer();
        QVERIFY(!pane->Timer1.isActive());
        QCOMPARE(storedHeader(), kUserHeader);
    }

    // The preview runs the event loop; when the pane's window is closed meanwhile no tick
    // will come, so the user's page setup is put back at once.
    void closingTheWindowDuringThePreview()
    {
        RecordingWait wait;
        auto* host = new QWidget;
        host->setWindowFlag(Qt::FramelessWindowHint, true);
        auto* pane = new TBrowserControl(host);
        // Guarded pointer to tell afterwards whether the pane was freed together with its window.
        const QPointer<TBrowserControl> alive(pane);
        host->show();
        // The deletion is queued and the 20 ms wait runs the event loop, so the window goes while
        // Image1Click is still inside the preview call.
        auto closeMeanwhile = [host] {
            QTimer::singleShot(0, [host] { delete host; });
            QTest::qWait(20);
        };
        // std::ref makes the function object refer to the local lambda instead of holding its own
        // copy.
        pane->openPrintPreview = std::ref(closeMeanwhile);
        pane->Image1Click();
        // The pane was freed with its window, and the header was restored without any tick.
        QVERIFY(!alive);
        QCOMPARE(storedHeader(), kUserHeader);
        QCOMPARE(wait.calls,
                 (QStringList{QStringLiteral(u"show فراخواني اطلاعات"), QStringLiteral("hide")}));
    }

    // Deleting the pane while its tick is pending is expected to restore the user's page setup by
    // the time delete returns.
    void closingTheWindowBeforeTheTick()
    {
        RecordingWait wait;
        auto* pane = new TBrowserControl;
        pane->show();
        // An empty preview returns at once, leaving only the pending tick and the changed page
        // setup.
        pane->openPrintPreview = [] {};
        pane->Image1Click();
        QVERIFY(pane->Timer1.isActive());
        QVERIFY(storedHeader() != kUserHeader);
        delete pane;
        QCOMPARE(storedHeader(), kUserHeader);
    }

    // A second preview before the tick keeps the first one's tick; the tick puts the user's
    // page setup back.
    void secondPreviewKeepsTheTick()
    {
        RecordingWait wait;
        TBrowserControl pane;
        pane.show();
        int previews = 0;
        pane.openPrintPreview = [&] { ++previews; };
        pane.Image1Click();
        QVERIFY(pane.Timer1.isActive());
        // Waits until the remaining time drops below 2900 ms, so a restart by the second click
        // would raise it above the reading taken next.
        QVERIFY(QTest::qWaitFor([&] { return pane.Timer1.remainingTime() < 2900; }, kTimeout));
        const int before = pane.Timer1.remainingTime();
        pane.Image1Click();
        QCOMPARE(previews, 2);
        QVERIFY(pane.Timer1.isActive());
        // A remaining time no greater than the earlier reading shows that the second click did not
        // restart the timer.
        QVERIFY2(pane.Timer1.remainingTime() <= before,
                 qPrintable(QString::number(pane.Timer1.remainingTime())));
        QVERIFY(storedHeader() != kUserHeader);

        // The first click's tick still arrives and restores the header.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Timer1.isActive(), kTimeout);
        QCOMPARE(storedHeader(), kUserHeader);
    }
};

int main(int argc, char** argv)
{
    // Qt WebEngine shares its GL context with the application's; the tests run as root, where
    // Chromium refuses its sandbox.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Set only when absent, so a value given from outside stays; like the attribute, it is in
    // place before the QApplication is built.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestBrowserPane test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserpane.moc"
