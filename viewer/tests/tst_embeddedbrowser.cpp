// The embedded browser over Qt WebEngine: generated rule pages with the find script, address
// kinds, selection, context menu, and printing with the page setup's header, footer and
// margins.

#include "Codec1256.h"
#include "EmbeddedBrowser.h"
#include "FindScript.h"
#include "MessageBoxes.h"
#include "PagePrinter.h"
#include "PageProbes.h"
#include "PageSetup.h"
#include "PrintPreview.h"
#include "UserStore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <optional>

using namespace dorvina;
using namespace dorvina::test;

namespace {

// Milliseconds any single wait for the engine may take before the check fails.
constexpr int kTimeout = 20000;

// The searched word stands three times in marked elements; the third is split by markup.
const QString kWord = QStringLiteral(u"مجلس");
// Because w3's text is split by <b>, a hit there has to span two text nodes; the tail span is read
// back in loadsDocuments to check that the end of the document arrived.
const QString kRuleBody =
    QStringLiteral(u"ماده ۱ - این قانون برای آزمون نوشته شده است.<br>"
                   u"نمایندگان <span id=\"w1\">مجلس</span> طرح را خواندند.<br>"
                   u"رای <span id=\"w2\">مجلس</span> در روزنامه رسمی آمد.<br>"
                   u"رئیس <span id=\"w3\">مج<b>لس</b></span> آن را امضا کرد.<br>"
                   u"<span id=\"tail\">پایان متن.</span>");

// The page the rule viewer builds: the find script in front of the body, in one font.
QByteArray rulePage(const QString& body, const QString& title = QString())
{
    // An empty title adds no <title> element, so the printed header's &w falls back to the window
    // caption, as the first row of printsWithPageSetup expects.
    const QString head = title.isEmpty()
                             ? QString()
                             : QStringLiteral("<title>") + title + QStringLiteral("</title>");
    // The whole page is encoded as windows-1256, matching the charset its meta tag declares, with
    // findScript() placed ahead of the body.
    return cp1256::fromUnicode(
        QStringLiteral("<html dir=\"rtl\"><meta http-equiv=\"Content-Type\" "
                       "content=\"text/html; charset=windows-1256\">")
        + head
        + QStringLiteral("<body style=\"text-align: justify\"> <font face=\"Tahoma\" "
                         "style=\"font-size: 14pt\"  >")
        + findScript() + body + QStringLiteral("</font></body></html>"));
}

} // namespace

// Each test gets a new 700 by 500 browser shown on screen and a new user store in a new temporary
// folder, made in init and freed in cleanup.
class TestEmbeddedBrowser : public QObject
{
    Q_OBJECT

    std::unique_ptr<TEmbeddedWB> browser;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UserStore> store;

    // Runs script in the page and waits for its answer; the shared pointer keeps the result slot
    // alive for a callback that arrives after the wait has given up.
    QVariant evaluate(const QString& js)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        browser->view()->page()->runJavaScript(js, [result](const QVariant& v) { *result = v; });
        // A missing answer returns a marker text, so the comparison that follows fails and prints
        // it.
        if (!QTest::qWaitFor([&] { return result->has_value(); }, kTimeout))
            return QStringLiteral("<no answer>");
        return **result;
    }

    bool load(const QByteArray& page)
    {
        // The spy exists before the load starts, so a DocumentComplete fired early is still
        // counted.
        QSignalSpy complete(browser.get(), &TEmbeddedWB::DocumentComplete);
        browser->LoadFromStream(page);
        // True only once the browser reports loaded and exactly one DocumentComplete has been
        // counted.
        return QTest::qWaitFor([&] { return browser->isLoaded() && complete.size() == 1; },
                               kTimeout);
    }

    // Writes the header, footer and bottom, left and right margins as text under the page setup
    // key, creating the key; the top margin is not written.
    void writePageSetup(const QString& header, const QString& footer, const QString& left,
                        const QString& right)
    {
        UserStore::Key key = *store->openKey(PrintPageSetup::keyPath, true);
        key.writeString(QStringLiteral("header"), header);
        key.writeString(QStringLiteral("footer"), footer);
        key.writeString(QStringLiteral("margin_bottom"), QStringLiteral("0.75"));
        key.writeString(QStringLiteral("margin_left"), left);
        key.writeString(QStringLiteral("margin_right"), right);
    }

    // A page long enough for several printed pages, with a title when given.
    QByteArray longPage(const QString& title)
    {
        // 150 numbered lines, enough for more than one printed A4 page, as printsWithPageSetup
        // checks.
        QString body;
        for (int i = 1; i <= 150; ++i)
            body += QStringLiteral(u"بند %1 - متن آزمایشی برای چاپ چند صفحه.<br>").arg(i);
        return rulePage(body, title);
    }

private slots:
    // The store is installed before the browser is made; cleanup frees the browser before
    // uninstalling and freeing the store.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        store = std::make_unique<UserStore>(dir->filePath(QStringLiteral("registry.json")));
        installCurrentUserStore(store.get());
        browser = std::make_unique<TEmbeddedWB>();
        browser->resize(700, 500);
        browser->show();
    }

    void cleanup()
    {
        browser.reset();
        installCurrentUserStore(nullptr);
        store.reset();
        dir.reset();
    }

    void expandsPageCodes_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QStringList>("pieces"); // left, centre, right
        // &b moves on to the next piece, so the title stays left and the text after the break, its
        // leading space included, goes right.
        QTest::newRow("title, then the right part")
            << QStringLiteral(u"&w&b عنوان") << QStringList{"Title", "", u" عنوان"_qs};
        // Without &b all text stays in the left piece.
        QTest::newRow("no break: all at the left")
            << QStringLiteral(u"صفحه &p از &P") << QStringList{u"صفحه 2 از 7"_qs, "", ""};
        // Two &b give three pieces, and && stands for a single '&'.
        QTest::newRow("two breaks: left, centre, right")
            << QStringLiteral("&u&b&p/&P&bA && B") << QStringList{"file:///r.htm", "2/7", "A & B"};
        // Text past the third break is appended to the right piece: "c" and "d" join as "cd".
        QTest::newRow("further breaks join the right part")
            << QStringLiteral("a&bb&bc&bd") << QStringList{"a", "b", "cd"};
        // An unknown code &z and a lone '&' at the end are copied as written.
        QTest::newRow("unknown code and a trailing ampersand kept")
            << QStringLiteral("&z&") << QStringList{"&z&", "", ""};
        QTest::newRow("empty") << QString() << QStringList{"", "", ""};
    }

    void expandsPageCodes()
    {
        QFETCH(QString, codes);
        QFETCH(QStringList, pieces);
        const PageLine line = expandPageLine(
            codes, PageFacts{QStringLiteral("Title"), QStringLiteral("file:///r.htm"), 2, 7});
        QCOMPARE((QStringList{line.left, line.centre, line.right}), pieces);
    }

    // With nothing stored, fromStore gives the default header and footer and 0.75 for every
    // margin.
    void readsPageSetup()
    {
        PageDecoration d = PageDecoration::fromStore(*store);
        QCOMPARE(d.header, PageDecoration::defaultHeader);
        QCOMPARE(d.footer, PageDecoration::defaultFooter);
        QCOMPARE(d.margins, QMarginsF(0.75, 0.75, 0.75, 0.75));

        UserStore::Key key = *store->openKey(PrintPageSetup::keyPath, true);
        key.writeString(QStringLiteral("header"), QString());
        key.writeString(QStringLiteral("margin_left"), QStringLiteral("1.25"));
        key.writeInteger(QStringLiteral("margin_right"), 2); // not text: default
        // Not a number, so the bottom margin keeps 0.75.
        key.writeString(QStringLiteral("margin_bottom"), QStringLiteral("wide"));
        // Stored as 3, yet the top margin still compares as 0.75 below, so this value does not
        // reach the margins.
        key.writeString(QStringLiteral("margin_top"), QStringLiteral("3"));
        d = PageDecoration::fromStore(*store);
        QCOMPARE(d.header, QString()); // present but empty: no header
        QCOMPARE(d.footer, PageDecoration::defaultFooter);
        // QMarginsF takes left, top, right, bottom: of everything written, only the left margin of
        // 1.25 is taken.
        QCOMPARE(d.margins, QMarginsF(1.25, 0.75, 0.75, 0.75));
    }

    // One row with no filler and one with two megabytes of hidden filler ahead of the body.
    void loadsDocuments_data()
    {
        QTest::addColumn<int>("filler");
        QTest::newRow("small") << 0;
        // Beyond what a data address carries.
        QTest::newRow("two megabytes") << 2 * 1024 * 1024;
    }

    // The document arrives whole, decoded as windows-1256, and its scripts run.
    void loadsDocuments()
    {
        QFETCH(int, filler);
        // The filler sits in a display:none div, so it adds bytes but no visible text.
        const QString body = QStringLiteral("<div style=\"display:none\">") + QString(filler, 'x')
                             + QStringLiteral("</div>") + kRuleBody;
        QVERIFY(load(rulePage(body)));
        // Reading the last span back checks that the whole document arrived and was decoded;
        // typeof findString then checks that its script ran.
        QCOMPARE(evaluate(QStringLiteral("document.getElementById('tail').textContent")),
                 QVariant(cp1256::fit(u"پایان متن.")));
        QCOMPARE(evaluate(QStringLiteral("typeof findString")),
                 QVariant(QStringLiteral("function")));
    }

    // The same local file is opened once by its plain path and once by its file address.
    void navigatesToFiles_data()
    {
        QTest::addColumn<bool>("asUrl");
        QTest::newRow("plain path") << false;
        QTest::newRow("file URL") << true;
    }

    void navigatesToFiles()
    {
        QFETCH(bool, asUrl);
        // The space in the name is spelled differently in a plain path and in a file address.
        const QString path = dir->filePath(QStringLiteral("page one.htm"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rulePage(kRuleBody, QStringLiteral("Local Page")));
        file.close();

        browser->Navigate(asUrl ? QUrl::fromLocalFile(path).toString() : path);
        // Navigate is expected to clear the loaded state at once, before the new page completes.
        QVERIFY(!browser->isLoaded());
        QTRY_VERIFY_WITH_TIMEOUT(browser->isLoaded(), kTimeout);
        // Both forms end at the same local file address.
        QCOMPARE(browser->view()->url(), QUrl::fromLocalFile(path));
        QCOMPARE(evaluate(QStringLiteral("document.title")),
                 QVariant(QStringLiteral("Local Page")));
    }

    void unreachableAddressShowsOwnPage_data()
    {
        QTest::addColumn<QString>("address");
        // A loopback address expected to refuse the connection; its query holds '&', '<' and '>',
        // which the error page must carry through escaped.
        QTest::newRow("refused connection") << QStringLiteral("http://127.0.0.1:9/laws?a=1&b=<2>");
        QTest::newRow("missing file") << QUrl::fromLocalFile(QStringLiteral("/nonexistent/x.htm"))
                                             .toString();
    }

    // Not the engine's English error page: ours, in Persian, naming the address, with a link
    // that tries it again.
    void unreachableAddressShowsOwnPage()
    {
        QFETCH(QString, address);
        browser->Navigate(address);
        // Waits for the retry link, which only the program's own error page has.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("document.getElementById('retry') ? 1 : 0"))
                                     == QVariant(1),
                                 kTimeout);
        const QUrl url(address);
        // Both the link and the shown address carry the fully encoded form of the address.
        QCOMPARE(evaluate(QStringLiteral("document.getElementById('retry').href")).toString(),
                 url.toString(QUrl::FullyEncoded));
        QCOMPARE(evaluate(QStringLiteral("document.getElementById('address').textContent")),
                 QVariant(url.toString(QUrl::FullyEncoded)));
        QCOMPARE(evaluate(QStringLiteral("document.title")),
                 QVariant(QStringLiteral("صفحه در دسترس نيست")));
        // The error page is decoded as windows-1256, like the program's other pages.
        QCOMPARE(evaluate(QStringLiteral("document.characterSet")),
                 QVariant(QStringLiteral("windows-1256")));
    }

    void findsThroughJavascriptAddresses_data()
    {
        // %1 in each row is replaced by findString or findStringprv at each step.
        QTest::addColumn<QString>("address"); // %1: the function
        QTest::newRow("plain") << QStringLiteral("javascript:%1(\"") + kWord
                                      + QStringLiteral("\")");
        // Quotes written as %22 must be decoded before the call runs in the page.
        QTest::newRow("percent-encoded")
            << QStringLiteral("javascript:%1(%22") + kWord + QStringLiteral("%22)");
    }

    // The find bar's calls step through the hits in document order, wrap around after the
    // last, and step back; the page stays loaded.
    void findsThroughJavascriptAddresses()
    {
        QFETCH(QString, address);
        QVERIFY(load(rulePage(kRuleBody)));
        // Spied after the load, so any count above zero would mean that a find step reloaded the
        // page.
        QSignalSpy complete(browser.get(), &TEmbeddedWB::DocumentComplete);
        const QUrl url = browser->view()->url();

        // Expected hits: forward through w1, w2 and w3, back to w2, forward to w3, wrapping to w1,
        // then back from w1 wrapping round to w3.
        const struct
        {
            const char* function;
            const char* hit;
        } steps[] = {
            {"findString", "w1"},    {"findString", "w2"}, {"findString", "w3"},
            {"findStringprv", "w2"}, {"findString", "w3"}, {"findString", "w1"},
            {"findStringprv", "w3"},
        };
        for (const auto& step : steps) {
            browser->Navigate(address.arg(QLatin1String(step.function)));
            // The probe returns the id of the marked element holding the selection and the
            // selected text; for w3 the text still reads as the whole word across the <b>.
            QCOMPARE(evaluate(kSelectionProbe).toString(),
                     QLatin1String(step.hit) + QLatin1Char('|') + kWord);
        }
        // SelectedText is checked with a timeout rather than read once.
        QTRY_COMPARE_WITH_TIMEOUT(browser->SelectedText(), kWord, kTimeout);
        QCOMPARE(complete.size(), 0);
        QCOMPARE(browser->view()->url(), url);
        QVERIFY(browser->isLoaded());
    }

    void reportsScriptAlerts_data()
    {
        QTest::addColumn<bool>("dialogs");
        QTest::newRow("dialogs on") << true;
        QTest::newRow("dialogs off") << false;
    }

    // The find script's not-found alert comes as a plain message, or not at all.
    void reportsScriptAlerts()
    {
        // Runs once with script dialogs on and once with them off.
        QFETCH(bool, dialogs);
        // Collects the information messages shown during the test, compared at the end.
        ScriptedMessages messages;
        QVERIFY(load(rulePage(kRuleBody)));
        browser->SetScriptDialogsEnabled(dialogs);
        // A word absent from kRuleBody, so findString raises its not-found alert.
        const QString term = QStringLiteral(u"پرونده");
        browser->Navigate(QStringLiteral("javascript:findString(\"") + term
                          + QStringLiteral("\")"));
        // The alert holds the page's scripts until it is answered.
        QCOMPARE(evaluate(QStringLiteral("1")), QVariant(1));
        // The not-found text as the find script builds it, trailing spaces included, compared
        // exactly.
        const QStringList expected{QStringLiteral(u"عبارت'") + term
                                   + QStringLiteral(u"'يافت نشد!  ")};
        QCOMPARE(messages.informations, dialogs ? expected : QStringList());
    }

    // The engine is started once for the run, however often it is asked; a window made ready
    // for browsers is so once.
    void startsTheEngineOnce()
    {
        // Counts QWebEnginePage objects that are direct children of the application; starting the
        // machinery is expected to add one.
        const auto blankPages = [] {
            return QCoreApplication::instance()
                ->findChildren<QWebEnginePage*>(QString(), Qt::FindDirectChildrenOnly)
                .size();
        };
        const qsizetype before = blankPages();
        startBrowserMachinery();
        startBrowserMachinery();
        // Two starts add a single page, so the second start does nothing.
        QCOMPARE(blankPages(), before + 1);
        QWidget window;
        prepareWindowForBrowsers(&window);
        prepareWindowForBrowsers(&window);
        // A prepared window gets one hidden helper widget when windows draw with OpenGL and none
        // otherwise, however often it is prepared.
        QCOMPARE(window.findChildren<QWidget*>().size(), windowsDrawWithOpenGL() ? 1 : 0);
        for (QWidget* helper : window.findChildren<QWidget*>())
            QVERIFY(helper->isHidden());
        // Shown and drawn whatever the platform: this one (offscreen) crashed at the first
        // flush of a window holding an OpenGL widget.
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        QCoreApplication::processEvents();
    }

    // A new page has no selection; after SelectAll the selected HTML keeps w3's markup, and Copy
    // reaches the clipboard.
    void selects()
    {
        QVERIFY(load(rulePage(kRuleBody)));
        QCOMPARE(browser->SelectedHtml(), QString());
        QCOMPARE(browser->SelectedText(), QString());

        browser->SelectAll();
        QTRY_VERIFY_WITH_TIMEOUT(browser->SelectedText().contains(kWord), kTimeout);
        const QString html = browser->SelectedHtml();
        QVERIFY2(html.contains(QStringLiteral("id=\"w3\"")) && html.contains(QStringLiteral("<b>")),
                 qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("findString"))); // the script is not text

        // The clipboard is cleared first, so the later check can only pass through this copy.
        QApplication::clipboard()->clear();
        browser->Copy();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text().contains(kWord), kTimeout);
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("handled");
        QTest::newRow("own menu") << true;
        QTest::newRow("browser's menu") << false;
    }

    // A right click asks the handler; the browser's menu shows only when it did not.
    void contextMenu()
    {
        QFETCH(bool, handled);
        QVERIFY(load(rulePage(kRuleBody)));
        QList<QPoint> asked;
        // The handler receives the click point in global coordinates and returns whether it showed
        // its own menu.
        browser->onContextMenu = [&](const QPoint& global) {
            asked << global;
            return handled;
        };
        // The right click goes to the view's focus proxy, the widget that takes its mouse input.
        QWidget* target = browser->view()->focusProxy();
        QVERIFY(target);
        const QPoint at(100, 100);
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, kTimeout);
        QCOMPARE(asked.first(), target->mapToGlobal(at));

        QMenu* shown = nullptr;
        // Looks for any visible top-level QMenu; only the row whose handler declined should find
        // one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                shown = menu;
        QCOMPARE(shown != nullptr, !handled);
        // The menu is closed so that it does not stay open into the next test.
        if (shown)
            shown->close();
    }

    void printsWithPageSetup_data()
    {
        QTest::addColumn<QString>("documentTitle");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<QString>("shownTitle");
        // With no document title the header's &w takes the window caption; with one, it takes the
        // title.
        QTest::newRow("window caption, even margins")
            << QString() << 0.75 << 0.75 << QStringLiteral("Caption W");
        QTest::newRow("document title, wide left margin")
            << QStringLiteral("Rule Seven") << 1.5 << 0.5 << QStringLiteral("Rule Seven");
    }

    // Every page carries the header and footer as text, codes replaced, inside the page
    // setup's margins; the document's content keeps within them too.
    void printsWithPageSetup()
    {
        QFETCH(QString, documentTitle);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(QString, shownTitle);
        // The header puts the title on the left and fixed text on the right; the footer puts the
        // page numbers on the left and fixed text after &b on the right.
        writePageSetup(QStringLiteral(u"&w&b عنوان قانون نمونه"),
                       QStringLiteral(u"صفحه &p از &P&bTarvand - Dorvina"), QString::number(left),
                       QString::number(right));
        // The caption is where the title comes from when the document has none.
        browser->setWindowTitle(QStringLiteral("Caption W"));
        QVERIFY(load(longPage(documentTitle)));

        const QString path = dir->filePath(QStringLiteral("out.pdf"));
        // Printed to a PDF file on A4 so the pages can be read back and measured.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(browser->PrintTo(&printer));

        QPdfDocument pdf;
        QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
        const int pages = pdf.pageCount();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        // The first and last pages are checked, so the footer's page numbers are compared at both
        // ends of the document.
        for (int page : {0, pages - 1}) {
            const QString text = pdfPageText(pdf, page);
            // pdfPageText removes white space, and hasLine joins the words the same way and
            // accepts them in either order.
            QVERIFY2(hasLine(text, shownTitle), qPrintable(text));
            QVERIFY2(hasLine(text, QStringLiteral(u"عنوان قانون نمونه")), qPrintable(text));
            QVERIFY2(hasLine(text, QStringLiteral(u"صفحه %1 از %2").arg(page + 1).arg(pages)),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Tarvand-Dorvina")), qPrintable(text));
        }

        // Left pieces start at the left margin, right pieces end at the right margin.
        const double width = pdf.pagePointSize(0).width();
        // The box around all text on the first page, in points; margins are in inches at 72 points
        // each, so a left margin of 1.5 puts text at about 108 points, within 4.
        const QRectF box = pdf.getAllText(0).boundingRectangle();
        QVERIFY2(qAbs(box.left() - left * 72) < 4, qPrintable(QString::number(box.left())));
        QVERIFY2(qAbs(box.right() - (width - right * 72)) < 4,
                 qPrintable(QString::number(box.right())));
        // Ink (body and lines) only between the margins; the right-aligned body reaches the
        // right one.
        const QImage image = pdf.render(0, pdf.pagePointSize(0).toSize());
        // The page is rendered at one pixel per point and scanned for dark, non-transparent
        // pixels; their leftmost and rightmost columns bound the ink, allowed 2 points past each
        // margin.
        int inkLeft = image.width(), inkRight = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160 && qAlpha(image.pixel(x, y)) > 0) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        QVERIFY2(inkLeft >= left * 72 - 2, qPrintable(QString::number(inkLeft)));
        QVERIFY2(inkRight <= width - right * 72 + 2, qPrintable(QString::number(inkRight)));
    }

    // The preview opens with the button of its paper's orientation checked; the other button
    // turns the paper and has the document rendered anew for it (a portrait page holds more
    // lines, so the pages differ in number).
    void previewOrientationButtons()
    {
        QVERIFY(load(longPage(QStringLiteral("Rule Eight"))));
        // Prints the page to a PDF in the given orientation and returns its page count, or 0 if
        // printing or loading fails; the inner block frees the printer, closing the file, before
        // it is read.
        const auto pagesFor = [&](QPageLayout::Orientation orientation) {
            const QString path = dir->filePath(QStringLiteral("pages.pdf"));
            {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                printer.setPageSize(QPageSize(QPageSize::A4));
                printer.setPageOrientation(orientation);
                if (!browser->PrintTo(&printer))
                    return 0;
            }
            QPdfDocument pdf;
            return pdf.load(path) == QPdfDocument::Error::None ? pdf.pageCount() : 0;
        };
        const int landscapePages = pagesFor(QPageLayout::Landscape);
        const int portraitPages = pagesFor(QPageLayout::Portrait);
        // The two counts must differ, or the page count after turning the paper would prove
        // nothing.
        QVERIFY(landscapePages > 0 && portraitPages > 0 && landscapePages != portraitPages);

        // The preview is asked for landscape, so its landscape button has to start checked.
        browser->SetPrintOrientation(QPageLayout::Landscape);
        QPointer<QPrintPreviewDialog> dialog;
        // PrintPreviewOpened hands over the dialog; the guarded pointer turns null once the dialog
        // is freed.
        connect(browser.get(), &TEmbeddedWB::PrintPreviewOpened, this,
                [&dialog](QPrintPreviewDialog* opened) { dialog = opened; });
        // PrintPreview returns with the dialog still open, as the checks right after require.
        browser->PrintPreview();
        QVERIFY(dialog);
        auto* pages = dialog->findChild<QPrintPreviewWidget*>();
        QAction* landscape = printPreviewOrientationButton(dialog, QPageLayout::Landscape);
        QAction* portrait = printPreviewOrientationButton(dialog, QPageLayout::Portrait);
        QVERIFY(pages && landscape && portrait);
        QVERIFY(landscape->isChecked());
        QVERIFY(!portrait->isChecked());
        QCOMPARE(pages->pageCount(), landscapePages);

        // Triggering the other button turns the dialog's printer and renders again, so the page
        // count follows the new orientation.
        portrait->trigger();
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(pages->pageCount(), portraitPages);
        landscape->trigger();
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(pages->pageCount(), landscapePages);

        // Closing is expected to free the dialog, which the guarded pointer shows.
        dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kTimeout);
    }

    void previewKeepsRequestedPageSetup_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("paper as rendered") << false;
        QTest::newRow("paper turned in the preview") << true;
    }

    // The preview shows the page setup of the moment it was asked for, although the caller
    // puts another one back right after.
    void previewKeepsRequestedPageSetup()
    {
        // Runs with the printer left portrait and with it turned to landscape.
        QFETCH(bool, landscape);
        writePageSetup(QStringLiteral("&w&bFirst Header"), QStringLiteral("&p/&P"),
                       QStringLiteral("0.75"), QStringLiteral("0.75"));
        QVERIFY(load(longPage(QStringLiteral("Rule Seven"))));
        QPointer<QPrintPreviewDialog> dialog;
        connect(browser.get(), &TEmbeddedWB::PrintPreviewOpened, this,
                [&dialog](QPrintPreviewDialog* opened) { dialog = opened; });
        browser->PrintPreview();
        QVERIFY(dialog && dialog->isVisible());
        // The store is changed while the preview is open; the rendering below must still use the
        // first setup.
        writePageSetup(QStringLiteral("&w&bSecond Header"), QString(), QStringLiteral("0.75"),
                       QStringLiteral("0.75"));

        const QString path = dir->filePath(QStringLiteral("preview.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            // Emitting paintRequested renders the preview's content into this PDF printer, the
            // same signal the dialog uses for its own printer.
            emit dialog->paintRequested(&printer);
        }
        QPdfDocument pdf;
        QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
        const QSizeF size = pdf.pagePointSize(0);
        // The page's shape follows the printer handed over, not the one the preview first rendered
        // for.
        QCOMPARE(size.width() > size.height(), landscape);
        const QString text = pdfPageText(pdf, 0);
        QVERIFY2(text.contains(QStringLiteral("FirstHeader")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("RuleSeven")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1/%1").arg(pdf.pageCount())), qPrintable(text));
        // Nothing of the second setup reaches the page.
        QVERIFY(!text.contains(QStringLiteral("Second")));

        dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kTimeout);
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
    TestEmbeddedBrowser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_embeddedbrowser.moc"
