#include "Browser.h"

#include "Codec1256.h"
#include "EmbeddedBrowser.h"
#include "HostWindow.h"
#include "MessageBoxes.h"
#include "PagePrinter.h"
#include "SearchInsideRule.h"
#include "SoftwareControls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace dorvina {
namespace {

const QString previewHint = QStringLiteral("پيش نمايش چاپ");
const QString previewCaption = QStringLiteral("پیش نمایش چاپ");
const QString waitMessage = QStringLiteral("فراخواني اطلاعات");

constexpr int panelHeight = 54;
constexpr int printDelayMs = 3000;

QString& pagesFolderSetting()
{
    static QString folder;
    return folder;
}

// The entry of `folder` named `name` without regard to case; the exact spelling wins, and a
// name without any match is kept as given.
QString entryName(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || QFileInfo::exists(folder + name))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                       | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

} // namespace

TBrowserControl::TBrowserControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TBrowserControl"));
    setMinimumSize(623, 476);
    resize(733, 569);

    WebBrowser1 = new TEmbeddedWB(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->SetPrintOrientation(QPageLayout::Landscape);

    TntPanel1 = new QWidget(this);
    TntPanel1->setObjectName(QStringLiteral("TntPanel1"));
    TntPanel1->setFixedHeight(panelHeight);
    // Placed by absolute sides: the find bar keeps to the right edge in either direction.
    TntPanel1->setLayoutDirection(Qt::LeftToRight);

    Image1 = new QToolButton(TntPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(previewCaption);
    Image1->setToolTip(previewHint);
    Image1->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    Image1->setIconSize(QSize(32, 32));
    Image1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Image1->setAutoRaise(true);
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });

    TSearchInsideRuleForDownsideOfPage1 = new TSearchInsideRuleForDownsideOfPage(TntPanel1);
    TSearchInsideRuleForDownsideOfPage1->setObjectName(
        QStringLiteral("TSearchInsideRuleForDownsideOfPage1"));

    auto* panelLayout = new QHBoxLayout(TntPanel1);
    panelLayout->setContentsMargins(8, 2, 8, 2);
    panelLayout->addWidget(Image1);
    panelLayout->addStretch(1);
    panelLayout->addWidget(TSearchInsideRuleForDownsideOfPage1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(TntPanel1);

    Timer1.setSingleShot(true);
    Timer1.setInterval(printDelayMs);
    Timer1.setTimerType(Qt::PreciseTimer); // the tick comes 3 s after the first click
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TBrowserControl::~TBrowserControl()
{
    // Closed before the tick that puts the user's page setup back.
    if (Timer1.isActive())
        finishPendingPrint(true);
}

void TBrowserControl::OpenUrl(const QString& url)
{
    static const QString fileScheme = QStringLiteral("file://");
    if (!url.contains(fileScheme)) {
        WebBrowser1->Navigate(url);
    } else {
        // The callers put the scheme first; what follows it names a page of the folder.
        const QString file = pageFile(url.mid(fileScheme.size()));
        WebBrowser1->Navigate(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    }
    TSearchInsideRuleForDownsideOfPage1->hide();
}

void TBrowserControl::Image1Click()
{
    guarded([&] {
        TSoftwareControls& data = SoftwareControls();
        const QPointer<TBrowserControl> self(this);
        // The window that directly holds the pane: its child window, or its top-level one.
        QMdiSubWindow* child = hostMdiChild(this);
        const QPointer<QWidget> host = child ? static_cast<QWidget*>(child) : window();
        const bool mdi = child != nullptr;

        data.ShowWaitWindow(host, cp1256::fromUnicode(waitMessage));
        if (!mdi) {
            host->hide();
            host->setWindowFlag(Qt::FramelessWindowHint, false);
        }
        data.PreparePrintPageSetup(QString());
        // The preview waits for the page and renders it, running the event loop meanwhile:
        // the pane or its window may be gone when it returns.
        if (openPrintPreview)
            openPrintPreview();
        else
            WebBrowser1->PrintPreview();
        if (!self)
            data.RestorePrintPageSetup(); // the pane is gone, and its tick with it
        else if (!Timer1.isActive())
            Timer1.start();
        if (host) {
            if (!mdi)
                host->setWindowFlag(Qt::FramelessWindowHint, true);
            host->show();
        }
        data.HideWaitWindow(host);
    });
}

void TBrowserControl::Timer1Timer()
{
    guarded([&] {
        SoftwareControls().RestorePrintPageSetup();
        Timer1.stop();
    });
}

QString TBrowserControl::pagesFolder()
{
    const QString& folder = pagesFolderSetting();
    if (!folder.isEmpty())
        return folder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/HtmlPages/");
}

void TBrowserControl::setPagesFolder(const QString& folder)
{
    QString path = QDir::fromNativeSeparators(folder);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    pagesFolderSetting() = path;
}

QString TBrowserControl::pageFile(const QString& name)
{
    QString path = pagesFolder();
    const QStringList parts = QDir::fromNativeSeparators(name).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += entryName(path, parts[i]);
        if (i + 1 < parts.size())
            path += QLatin1Char('/');
    }
    return path;
}

} // namespace dorvina
