#include "EmbeddedBrowser.h"

#include "HostWindow.h"
#include "NavigationPolicy.h"
#include "PagePrinter.h"
#include "PrintPreview.h"
#include "UnreachablePage.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPointer>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace dorvina {

namespace {

// Waits for a page answer or a timeout; false on timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

constexpr int scriptTimeoutMs = 10000;
constexpr int loadTimeoutMs = 30000;
constexpr int renderTimeoutMs = 60000;

// setContent hands the document over as a data URL, which Chromium caps at 2 MB after base64
// encoding; larger documents go through a temporary file.
constexpr qsizetype maxContentBytes = 1400 * 1024;

// The HTML of the current selection; empty when nothing is selected.
const char kSelectionHtml[] = R"JS(
(function () {
  var s = window.getSelection();
  if (!s || s.rangeCount == 0 || s.isCollapsed)
    return "";
  var box = document.createElement("div");
  for (var i = 0; i < s.rangeCount; i++)
    box.appendChild(s.getRangeAt(i).cloneContents());
  return box.innerHTML;
})()
)JS";

// Routes the page's script boxes through the program's message presenter, and keeps a page
// from leading where it may not (see navigationAllowed).
class ScriptPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    bool dialogsEnabled = true;
    // Whether the program's next load is a document it generated.
    bool nextLoadGenerated = false;
    // Whether the program's last load was.
    bool generated() const { return m_generated; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        NavigationCause cause = NavigationCause::Page;
        if (type == NavigationTypeTyped)
            cause = NavigationCause::Program;
        else if (type == NavigationTypeBackForward || type == NavigationTypeReload)
            cause = NavigationCause::History;
        if (!navigationAllowed(url, cause, m_generated, this->url()))
            return false;
        if (isMainFrame && type == NavigationTypeTyped)
            m_generated = nextLoadGenerated;
        else if (isMainFrame && type == NavigationTypeBackForward)
            m_generated = true; // what the history holds is not known: the stricter rule
        return true;
    }

    void javaScriptAlert(const QUrl&, const QString& msg) override
    {
        if (dialogsEnabled)
            messagePresenter().information(msg);
    }
    bool javaScriptConfirm(const QUrl&, const QString& msg) override
    {
        return dialogsEnabled && messagePresenter().question(msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override
    {
        return dialogsEnabled
               && QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
    }

private:
    bool m_generated = false; // the shown document is one the program generated
};

// The title of the window the browser sits in, without the name of a maximised child window
// that a multiple-document window adds to its own while the child fills it.
QString ownWindowTitle(const QWidget* browser)
{
    QString title = browser->window()->windowTitle();
    if (QMdiArea* area = hostMdiArea(browser)) {
        for (const QMdiSubWindow* child : area->subWindowList()) {
            const QString suffix = QStringLiteral(" - [%1]").arg(child->windowTitle());
            if (child->isMaximized() && title.endsWith(suffix)) {
                title.chop(suffix.size());
                break;
            }
        }
    }
    return title;
}

// What a preview paints from: captured when the preview is asked for, so that the page
// setup put back right after the request does not change it.
struct PreviewSnapshot
{
    PagePrinter printer;
    PageFacts facts;
    QPageLayout layout;
    QByteArray pdf;
};

} // namespace

struct TEmbeddedWB::Private
{
    QWebEngineView* view = nullptr;
    ScriptPage* page = nullptr;
    // Shared with the waits below, which may outlive the browser when it is closed while
    // they spin the event loop.
    std::shared_ptr<bool> loaded = std::make_shared<bool>(false);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::unique_ptr<QTemporaryFile> largeDocument;

    QVariant evaluate(const QString& script) const
    {
        auto answer = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, [answer](const QVariant& value) { *answer = value; });
        waitFor([&] { return answer->has_value(); }, scriptTimeoutMs);
        return answer->value_or(QVariant());
    }

    bool waitLoaded() const
    {
        return waitFor([flag = loaded] { return *flag; }, loadTimeoutMs);
    }

    QByteArray renderPdf(const QPageLayout& layout) const
    {
        auto pdf = std::make_shared<std::optional<QByteArray>>();
        page->printToPdf([pdf](const QByteArray& bytes) { *pdf = bytes; }, layout);
        waitFor([&] { return pdf->has_value(); }, renderTimeoutMs);
        return pdf->value_or(QByteArray());
    }

    // The document's title, else the title of the window the browser sits in. Empty facts
    // when the browser went away meanwhile.
    static PageFacts facts(TEmbeddedWB* owner)
    {
        const QPointer<TEmbeddedWB> self(owner);
        PageFacts result;
        const QString title =
            owner->d->evaluate(QStringLiteral("document.title")).toString().trimmed();
        if (!self)
            return result;
        result.title = title.isEmpty() ? ownWindowTitle(owner) : title;
        result.address = owner->d->page->url().toString();
        return result;
    }
};

TEmbeddedWB::TEmbeddedWB(QWidget* parent) : QWidget(parent), d(new Private)
{
    PageDecoration::ensureInStore(currentUserStore());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->view = new QWebEngineView(this);
    d->page = new ScriptPage(d->view);
    d->page->setAudioMuted(true);
    d->view->setPage(d->page);
    layout->addWidget(d->view);

    // An address that cannot be reached shows the program's own page, not the engine's.
    QWebEngineSettings* settings = d->page->settings();
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Shown pages may hold text from outside. A local page reads no other local file and
    // reaches no address of the network by itself (its links are left to navigationAllowed);
    // no page opens windows, touches the clipboard or runs plug-ins.
    for (const auto attribute :
         {QWebEngineSettings::LocalContentCanAccessFileUrls,
          QWebEngineSettings::LocalContentCanAccessRemoteUrls,
          QWebEngineSettings::JavascriptCanOpenWindows,
          QWebEngineSettings::JavascriptCanAccessClipboard, QWebEngineSettings::JavascriptCanPaste,
          QWebEngineSettings::AllowRunningInsecureContent, QWebEngineSettings::PluginsEnabled,
          QWebEngineSettings::AllowWindowActivationFromJavaScript,
          QWebEngineSettings::HyperlinkAuditingEnabled, QWebEngineSettings::DnsPrefetchEnabled})
        settings->setAttribute(attribute, false);
    connect(d->page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                constexpr int aborted = -3; // a load replaced by another, not a failure
                if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus
                    || info.errorDomain() == QWebEngineLoadingInfo::NoErrorDomain
                    || info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
                    || info.errorCode() == aborted || info.url().scheme() == u"data")
                    return;
                d->largeDocument.reset();
                // Leads where the failed load might have: a generated document's nowhere.
                d->page->nextLoadGenerated = d->page->generated();
                d->view->setContent(unreachablePage(info.url()),
                                    QStringLiteral("text/html;charset=windows-1256"), info.url());
            });
    connect(d->page, &QWebEnginePage::loadStarted, this, [this] { *d->loaded = false; });
    connect(d->page, &QWebEnginePage::loadFinished, this, [this](bool) {
        *d->loaded = true;
        emit DocumentComplete();
    });

    d->view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QPoint global = d->view->mapToGlobal(pos);
        if (onContextMenu && onContextMenu(global))
            return;
        if (!d->view->lastContextMenuRequest())
            return;
        if (QMenu* menu = d->view->createStandardContextMenu()) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(global);
        }
    });
}

TEmbeddedWB::~TEmbeddedWB()
{
    delete d;
}

void TEmbeddedWB::Navigate(const QString& url)
{
    const QString text = url.trimmed();
    static const QString javascript = QStringLiteral("javascript:");
    if (text.startsWith(javascript, Qt::CaseInsensitive)) {
        // Runs in the loaded document; the page stays.
        d->page->runJavaScript(QUrl::fromPercentEncoding(text.mid(javascript.size()).toUtf8()));
        return;
    }
    QUrl target(text, QUrl::StrictMode);
    // A scheme of one letter is a drive letter.
    if (!target.isValid() || target.scheme().size() < 2)
        target = QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
    *d->loaded = false;
    d->largeDocument.reset();
    d->page->nextLoadGenerated = false;
    d->view->setUrl(target);
}

void TEmbeddedWB::LoadFromStream(const QByteArray& windows1256Html)
{
    *d->loaded = false;
    d->largeDocument.reset();
    d->page->nextLoadGenerated = true;
    if (windows1256Html.size() > maxContentBytes) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                                     + QStringLiteral("/dorvina-XXXXXX.htm"));
        if (file->open() && file->write(windows1256Html) == windows1256Html.size()
            && file->flush()) {
            d->largeDocument = std::move(file);
            d->view->setUrl(QUrl::fromLocalFile(d->largeDocument->fileName()));
            return;
        }
    }
    // Relative references (pictures beside the program) resolve against the program's folder.
    const QUrl base =
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    d->view->setContent(windows1256Html, QStringLiteral("text/html;charset=windows-1256"), base);
}

bool TEmbeddedWB::isLoaded() const
{
    return *d->loaded;
}

void TEmbeddedWB::PrintPreview()
{
    // Everything the pages show is taken now: callers put the user's page setup back as soon
    // as this returns. The waits below spin the event loop, in which the browser may go.
    const QPointer<TEmbeddedWB> self(this);
    auto snapshot = std::make_shared<PreviewSnapshot>(
        PreviewSnapshot{PagePrinter(PageDecoration::fromStore(currentUserStore())), {}, {}, {}});
    d->waitLoaded();
    if (!self)
        return;
    snapshot->facts = Private::facts(this);
    if (!self)
        return;

    std::unique_ptr<QPrinter> printer = previewPrinter(d->orientation);
    snapshot->layout = snapshot->printer.contentLayout(printer->pageLayout());
    snapshot->pdf = d->renderPdf(snapshot->layout);
    if (!self)
        return;

    QPrintPreviewDialog* dialog =
        openPrintPreview(window(), std::move(printer), [snapshot, self](QPrinter* target) {
            // Another paper or orientation chosen in the preview needs a new rendering, which
            // only a living browser can give.
            const QPageLayout wanted = snapshot->printer.contentLayout(target->pageLayout());
            if (self && !wanted.isEquivalentTo(snapshot->layout)) {
                const QByteArray pdf = self->d->renderPdf(wanted);
                if (!pdf.isEmpty()) {
                    snapshot->pdf = pdf;
                    snapshot->layout = wanted;
                }
            }
            snapshot->printer.print(snapshot->pdf, target, snapshot->facts);
        });
    emit PrintPreviewOpened(dialog);
}

bool TEmbeddedWB::PrintTo(QPrinter* printer)
{
    const QPointer<TEmbeddedWB> self(this);
    if (!printer || !d->waitLoaded() || !self)
        return false;
    const PagePrinter pages(PageDecoration::fromStore(currentUserStore()));
    const QByteArray pdf = d->renderPdf(pages.contentLayout(printer->pageLayout()));
    if (!self || pdf.isEmpty())
        return false;
    const PageFacts facts = Private::facts(this);
    return self && pages.print(pdf, printer, facts);
}

void TEmbeddedWB::Copy()
{
    d->page->triggerAction(QWebEnginePage::Copy);
}

void TEmbeddedWB::SelectAll()
{
    d->page->triggerAction(QWebEnginePage::SelectAll);
}

QString TEmbeddedWB::SelectedText() const
{
    return d->view->selectedText();
}

QString TEmbeddedWB::SelectedHtml()
{
    return d->evaluate(QString::fromLatin1(kSelectionHtml)).toString();
}

void TEmbeddedWB::SetFocusToDocument()
{
    d->view->setFocus(Qt::OtherFocusReason);
    d->page->runJavaScript(QStringLiteral("window.focus();"));
}

void TEmbeddedWB::GoBack()
{
    d->view->back();
}

void TEmbeddedWB::GoForward()
{
    d->view->forward();
}

QWebEngineView* TEmbeddedWB::view() const
{
    return d->view;
}

void TEmbeddedWB::SetPrintOrientation(QPageLayout::Orientation orientation)
{
    d->orientation = orientation;
}

void TEmbeddedWB::SetScriptDialogsEnabled(bool enabled)
{
    d->page->dialogsEnabled = enabled;
}

void startBrowserMachinery()
{
    static QPointer<QWebEnginePage> blank;
    if (blank || !QCoreApplication::instance())
        return;
    blank = new QWebEnginePage(QCoreApplication::instance());
    blank->setAudioMuted(true);
    blank->setUrl(QUrl(QStringLiteral("about:blank")));
}

bool windowsDrawWithOpenGL()
{
    // Platforms without a window system (offscreen, minimal) cannot compose a window through
    // OpenGL: a window holding an OpenGL widget crashes there at its first flush.
    static const bool drawn = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext probe;
        return probe.create();
    }();
    return drawn;
}

void prepareWindowForBrowsers(QWidget* window)
{
    if (!window || !windowsDrawWithOpenGL()
        || window->findChild<QOpenGLWidget*>(QStringLiteral("browserCompositing")))
        return;
    // Never shown: its presence alone decides how the window draws when it is first made.
    auto* compositing = new QOpenGLWidget(window);
    compositing->setObjectName(QStringLiteral("browserCompositing"));
    compositing->setAttribute(Qt::WA_DontShowOnScreen);
    compositing->resize(0, 0);
    compositing->hide();
}

} // namespace dorvina
