/*
 * Exercises the TReports frame against a demo database of 1500 rules, built once in a temporary
 * directory. The software controls and a recording wait presenter are installed globally for every
 * test. Each test makes its own frame and drives it through its combo boxes, buttons and click
 * handlers. It then checks the chart's bars, axis, title, zoom and paging, or the files the frame
 * prints and saves. Expected year counts come from a separate grouping query on Rules, not from
 * the frame's statement. The last test empties ParliamentTerms, so it must stay last, because
 * QtTest runs the slots in declaration order.
 */
#include "Codec1256.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "PrintPreview.h"
#include "ReportChart.h"
#include "SoftwareControls.h"
#include "UiHooks.h"
#include "UserStore.h"
#include "VisualReports.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace dorvina;

namespace {

// Stands in for the wait indicator. It logs each show as "show " plus its message and each hide as
// "hide", so a test can check that a report shows the indicator once and hides it once.
class RecordedWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString& message) override { events << "show " + message; }
    void hideWait(QObject*) override { events << QStringLiteral("hide"); }
    QStringList events;
};

// A pixel of a bar: the bars' colours are strong, everything else on the chart (texts, lines,
// the plate, the background) is grey or pale.
bool barColoured(QRgb pixel)
{
    // The pixel must be opaque, strongly saturated and not dark. A full-alpha mid blue passes; a
    // grey (saturation near zero) or a pale tint (saturation under 0.4) fails.
    const QColor c = QColor::fromRgb(pixel);
    return qAlpha(pixel) > 200 && c.hsvSaturationF() > 0.4 && c.valueF() > 0.2;
}

// Collects every bar's axis label in bar order, which is the list the category axis must carry.
QStringList axisLabels(const ReportChart& chart)
{
    QStringList labels;
    for (const reports::Bar& bar : chart.bars())
        labels << bar.axisLabel;
    return labels;
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

    // (sal, count) of group 2 between the years, oldest first, counted independently of the
    // report's statement.
    QList<QPair<QString, int>> yearCounts(const QString& from, const QString& to,
                                          const QString& titleHolds = QString())
    {
        // Counts group 2 rules per year, taking the year as the first four characters of
        // ApprovalDate. Both bounds are inclusive text comparisons and the rows come out oldest
        // first. titleHolds keeps only titles containing it.
        Query q(controls->ADOConnection1);
        q.setSql(QStringLiteral("select substr(ApprovalDate,1,4) as s, count(*) as n from Rules "
                                "where RuleGroup=2 and substr(ApprovalDate,1,4)>='%1' and "
                                "substr(ApprovalDate,1,4)<='%2' and instr(Title, '%3')>0 "
                                "group by s order by s")
                     .arg(from, to, titleHolds));
        QList<QPair<QString, int>> rows;
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows << qMakePair(q.field(0).asString(), int(q.field(1).asInteger()));
        return rows;
    }

    // Reduces the bars to (axis label, value as int) pairs so they compare directly with
    // yearCounts.
    static QList<QPair<QString, int>> shown(const ReportChart& chart)
    {
        QList<QPair<QString, int>> rows;
        for (const reports::Bar& bar : chart.bars())
            rows << qMakePair(bar.axisLabel, int(bar.value));
        return rows;
    }

private slots:
    void initTestCase()
    {
        // The database, the settings file and every saved chart live here, and the directory goes
        // when the test object does.
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        // The zoom, paging and SVG tests need more than 15 year bars from this corpus; they verify
        // that count rather than assume it.
        options.rules = 1500;
        demo::makeDatabase(path, options, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
        controls = std::make_unique<TSoftwareControls>(store.get());
        // Frames created later reach the database through these installed controls, whose
        // connection is pointed at the new file next.
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        // From here on every report run logs its wait indicator into wait.events.
        installWaitPresenter(&wait);
    }

    // Uninstalls the presenter before the member it points to is destroyed with the test object.
    void cleanupTestCase() { installWaitPresenter(nullptr); }

    void opening_lists_the_years_and_draws_the_terms()
    {
        // InitReports fills the lists: From defaults to entry 5 and To to entry 0. The years run
        // newest first, so entry 0 compares greater as text than entry 1. The opening chart is the
        // terms chart, and zoom out starts disabled.
        TReports frame;
        frame.InitReports();
        QVERIFY(frame.TntComboBox1->count() >= 6);
        QCOMPARE(frame.TntComboBox1->currentIndex(), 5);
        QCOMPARE(frame.TntComboBox2->currentIndex(), 0);
        QVERIFY(frame.TntComboBox1->itemText(0) > frame.TntComboBox1->itemText(1));
        QCOMPARE(frame.TntComboBox3->currentIndex(), 1);
        QCOMPARE(frame.SortOrder->currentText(), QStringLiteral("نزولی"));
        QCOMPARE(frame.chart->title(), reports::kTermTitle);
        QVERIFY(!frame.chart->bars().isEmpty());
        QVERIFY(!frame.ZoomOut->isEnabled());
    }

    // The terms' axis counts by position, whatever the terms' numbers; the bars keep them.
    void term_axis_counts_by_position()
    {
        // Shifts every stored term number by 10, so a term stored as 1 becomes 11. The axis must
        // still count 1, 2, 3 by position, while bar i's point label carries the shifted number i
        // + 11.
        controls->ADOConnection1.executeNative(
            QStringLiteral("UPDATE ParliamentTerms SET dore = dore + 10"));
        TReports frame;
        frame.TntButton2Click();
        const QList<reports::Bar>& bars = frame.chart->bars();
        QVERIFY(bars.size() >= 3);
        for (int i = 0; i < bars.size(); ++i) {
            QCOMPARE(bars[i].axisLabel, QStringLiteral("دوره %1").arg(i + 1));
            QCOMPARE(frame.Chart2GetAxisLabel(i), QStringLiteral("دوره %1").arg(i + 1));
            QCOMPARE(bars[i].pointLabel, QStringLiteral("دوره %1").arg(i + 11));
        }
        QCOMPARE(frame.chart->categoryAxis()->categories(), axisLabels(*frame.chart));
        // An index before the first bar gives an empty label instead of failing.
        QCOMPARE(frame.Chart2GetAxisLabel(-1), QString());
        // Restores the numbers so later tests see the terms as the database built them.
        controls->ADOConnection1.executeNative(
            QStringLiteral("UPDATE ParliamentTerms SET dore = dore - 10"));
    }

    void year_chart_data()
    {
        // sort is the SortOrder index to pick. reversed says whether the bars then run newest
        // first; for index 0 that also means the statement ends with a desc line.
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("reversed");
        QTest::newRow("نزولی: oldest at the left") << 1 << false;
        QTest::newRow("صعودی: newest at the left") << 0 << true;
    }
    void year_chart()
    {
        QFETCH(int, sort);
        QFETCH(bool, reversed);
        TReports frame;
        frame.InitReports();
        frame.SortOrder->setCurrentIndex(sort);
        // Cleared so that only this run's show and hide are compared.
        wait.events.clear();
        frame.Button1Click();
        QCOMPARE(wait.events, QStringList({"show ايجاد گزارش", "hide"}));
        const QString from = frame.TntComboBox1->currentText();
        const QString to = frame.TntComboBox2->currentText();
        // With the defaults, From is entry 5 and To is entry 0, a span of six years; at least two
        // of them must have rules.
        auto expected = yearCounts(from, to);
        QVERIFY(expected.size() >= 2);
        if (reversed)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(shown(*frame.chart), expected);
        QCOMPARE(frame.chart->bars().first().pointLabel, "سال " + expected.first().first);
        QCOMPARE(frame.ADOQuery1.sql().endsWith("\ndesc"), reversed);
        // The expected title is built from the same parts, then trimmed to the code page by
        // cp1256::fit.
        QCOMPARE(frame.chart->title(),
                 cp1256::fit("مجموعه " + frame.TntComboBox3->currentText() + " از " + from
                             + " تا " + to + " - "));
    }

    void from_after_to_gives_no_bars()
    {
        TReports frame;
        frame.InitReports();
        // The years run newest first, so entry 0 is later than entry 5. From is then after To, and
        // no year passes both bounds.
        frame.TntComboBox1->setCurrentIndex(0);
        frame.TntComboBox2->setCurrentIndex(5);
        frame.Button1Click();
        QVERIFY(frame.chart->bars().isEmpty());
    }

    void keyword_statement()
    {
        // Pins the exact statement text. The From year is trimmed, group index 1 becomes
        // rulegroup=2, and the keyword goes through the cp1256 round trip and SimilarLikePattern
        // before it sits between the percent wildcards.
        reports::YearCriteria c;
        c.fromYear = " 1380 ";
        c.toYear = "1385";
        c.groupIndex = 1;
        c.keyword = QStringLiteral("كار");
        QCOMPARE(reports::yearStatement(c),
                 QStringList("SELECT Count(RuleNamesWithYear.ApprovalDate) AS tedad,"
                             "RuleNamesWithYear.Sal, RuleNamesWithYear.RuleGroup FROM "
                             "RuleNamesWithYear WHERE  (((rules.title) Like '%"
                             + cp1256::toUnicode(TSoftwareControls::SimilarLikePattern(
                                 cp1256::fromUnicode(c.keyword)))
                             + "%')) and rulegroup=2 and Sal>='1380' and Sal<='1385' GROUP BY "
                               "RuleNamesWithYear.Sal, RuleNamesWithYear.RuleGroup order by "
                               "RuleNamesWithYear.Sal "));
    }

    // Whatever is typed, the chart is right or the error box says why; the statement keeps
    // its shape and the previous bars stay.
    void bad_keywords_data()
    {
        // fails says whether the error box should appear; only the unbalanced bracket is expected
        // to raise it.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("fails");
        QTest::newRow("quotes") << QStringLiteral("قانون' or '1'='1") << false;
        QTest::newRow("percent and underscore") << QStringLiteral("%_") << false;
        QTest::newRow("outside the code page") << QStringLiteral("قانون 😀 ✓") << false;
        QTest::newRow("ten thousand letters") << QString(10000, u'ق') << false;
        QTest::newRow("unbalanced bracket") << QStringLiteral("قانون [") << true;
    }
    void bad_keywords()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, fails);
        ScriptedMessages messages;
        TReports frame;
        frame.InitReports();
        // The last From entry is the oldest year, so the range is as wide as the lists allow and
        // the chart has bars to keep before the search.
        frame.TntComboBox1->setCurrentIndex(frame.TntComboBox1->count() - 1);
        frame.Button1Click();
        const auto before = shown(*frame.chart);
        QVERIFY(!before.isEmpty());
        frame.TntEdit1->setText(keyword);
        frame.TntBitBtn1->click();
        // ScriptedMessages records the error box instead of showing it; an error must appear
        // exactly when the row expects one.
        QCOMPARE(!messages.errors.isEmpty(), fails);
        if (fails) {
            QCOMPARE(shown(*frame.chart), before);
        } else {
            // A keyword only narrows the counts, so no new year can appear. The title ends with
            // the keyword as cp1256::fit shortens it, even for ten thousand letters or characters
            // outside the code page.
            QVERIFY(frame.chart->bars().size() <= before.size());
            QVERIFY(frame.chart->title().endsWith(cp1256::fit(keyword)));
        }
        if (keyword.startsWith(QStringLiteral("قانون'")))
            QVERIFY(frame.chart->bars().isEmpty()); // the quote is part of the text sought
    }

    void zoom_and_paging()
    {
        TReports frame;
        frame.InitReports();
        frame.TntComboBox1->setCurrentIndex(frame.TntComboBox1->count() - 1);
        frame.Button1Click();
        const int bars = int(frame.chart->bars().size());
        QVERIFY(bars > 15);
        // Each zoom-in adds five bars to a page: 5, then 10, then 15.
        for (int i = 0; i < 3; ++i)
            frame.Zoomin->click();
        QCOMPARE(frame.chart->pointsPerPage(), 15);
        QVERIFY(frame.ZoomOut->isEnabled());
        frame.ZoomOut->click();
        frame.ZoomOut->click();
        QCOMPARE(frame.chart->pointsPerPage(), 5);
        // At five bars a page the zoom-out button is disabled, yet calling ZoomOutClick directly
        // still goes on to all bars, as below.
        QVERIFY(!frame.ZoomOut->isEnabled());
        const QStringList all = axisLabels(*frame.chart);
        // The axis window covers page 0, which is bars 0 to 4.
        QCOMPARE(frame.chart->categoryAxis()->min(), all.first());
        QCOMPARE(frame.chart->categoryAxis()->max(), all.at(4));
        frame.PrvPage->click(); // before the first page: nothing
        QCOMPARE(frame.chart->page(), 0);
        // Clicking next as often as there are bars overshoots, and the page stops at the last one,
        // ceil(bars / 5) - 1. For example, 23 bars give pages 0 to 4.
        for (int i = 0; i < bars; ++i)
            frame.NxtPage->click();
        QCOMPARE(frame.chart->page(), (bars + 4) / 5 - 1);
        QCOMPARE(frame.chart->categoryAxis()->max(), all.last());
        // Zooms to 10, then back through 5 to 0, which shows every bar on one page, so next-page
        // stays on page 0.
        frame.Zoomin->click();
        frame.ZoomOutClick();
        frame.ZoomOutClick(); // from 5 back to all bars
        QCOMPARE(frame.chart->pointsPerPage(), 0);
        frame.NxtPage->click();
        QCOMPARE(frame.chart->page(), 0);
    }

    // Landscape on the page, with the printer's own orientation back afterwards.
    void print_is_landscape()
    {
        // The printer is set to portrait before printing. The frame must print landscape yet hand
        // the printer back in portrait. The single PDF page is wider than tall, and its text holds
        // every plate line.
        TReports frame;
        frame.resize(734, 568);
        frame.InitReports();
        const QString file = dir.filePath("chart.pdf");
        frame.printer()->setOutputFormat(QPrinter::PdfFormat);
        frame.printer()->setOutputFileName(file);
        frame.printer()->setPageOrientation(QPageLayout::Portrait);
        frame.Image3->click();
        QCOMPARE(frame.printer()->pageLayout().orientation(), QPageLayout::Portrait);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(file), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 1);
        const QSizeF page = pdf.pagePointSize(0);
        QVERIFY(page.width() > page.height());
        const QString text = pdf.getAllText(0).text();
        for (const QString& line : ReportChart::kPlateLines)
            QVERIFY2(text.contains(line), qPrintable(text));
    }

    // Without a printer to print on, or when the printer fails, the screen says so and offers
    // the preview, which shows the chart on landscape paper.
    void print_that_cannot_be_done_data()
    {
        QTest::addColumn<QString>("file"); // the printer's file; empty: no printer at all
        QTest::addColumn<bool>("previewTaken");
        QTest::newRow("no printer, preview taken") << QString() << true;
        QTest::newRow("no printer, preview declined") << QString() << false;
        QTest::newRow("the printer fails") << QStringLiteral("no/such/folder/chart.pdf") << true;
    }
    void print_that_cannot_be_done()
    {
        QFETCH(QString, file);
        QFETCH(bool, previewTaken);
        ScriptedMessages messages;
        // The one scripted answer replies to the frame's question about opening the preview.
        messages.answers = {previewTaken};
        TReports frame;
        frame.InitReports();
        frame.printer()->setOutputFormat(QPrinter::PdfFormat);
        // With no output file name there is no printer at all; a file in a missing folder makes
        // printing fail.
        if (!file.isEmpty())
            frame.printer()->setOutputFileName(dir.filePath(file));
        // The QPointer follows the dialog announced through PrintPreviewOpened. It turns null once
        // the dialog is deleted, which QTRY_VERIFY waits for after closing.
        QPointer<QPrintPreviewDialog> dialog;
        connect(&frame, &TReports::PrintPreviewOpened, this,
                [&dialog](QPrintPreviewDialog* opened) { dialog = opened; });
        frame.Image3->click();
        // Exactly one question is asked: kNoPrinter without a file, otherwise kPrintFailed naming
        // the file. No error box appears either way.
        QCOMPARE(messages.questions,
                 QStringList{file.isEmpty() ? TReports::kNoPrinter
                                            : TReports::kPrintFailed.arg(dir.filePath(file))});
        QVERIFY(messages.errors.isEmpty());
        QCOMPARE(bool(dialog), previewTaken);
        if (dialog) {
            QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
            dialog->close();
            QTRY_VERIFY(dialog.isNull());
        }
    }

    // The preview: landscape paper with its button checked, the chart painted on whichever
    // paper the preview has.
    void preview_paints_the_chart_on_its_paper()
    {
        TReports frame;
        frame.resize(734, 568);
        frame.show();
        frame.InitReports();
        QPointer<QPrintPreviewDialog> dialog;
        connect(&frame, &TReports::PrintPreviewOpened, this,
                [&dialog](QPrintPreviewDialog* opened) { dialog = opened; });
        frame.PrintPreview->click();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), kPrintPreviewCaption);
        QVERIFY(printPreviewOrientationButton(dialog, QPageLayout::Landscape)->isChecked());

        // Prints the preview to a PDF with the preview's current page layout by emitting its
        // paintRequested signal. A default QSizeF comes back when the file fails to load, has
        // other than one page, or lacks a plate line; that size fails the comparisons below.
        const auto paintedPage = [&](const QString& name) {
            const QString file = dir.filePath(name);
            {
                // The printer lives in its own scope so it is destroyed, finishing the PDF, before
                // the file is loaded.
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
                printer.setPageLayout(dialog->printer()->pageLayout());
                emit dialog->paintRequested(&printer);
            }
            QPdfDocument pdf;
            if (pdf.load(file) != QPdfDocument::Error::None || pdf.pageCount() != 1)
                return QSizeF();
            const QString text = pdf.getAllText(0).text();
            for (const QString& line : ReportChart::kPlateLines)
                if (!text.contains(line))
                    return QSizeF();
            return pdf.pagePointSize(0);
        };
        const QSizeF landscape = paintedPage(QStringLiteral("preview.pdf"));
        QVERIFY(landscape.width() > landscape.height());
        // Switching the preview to portrait must change the paper the chart is painted on.
        printPreviewOrientationButton(dialog, QPageLayout::Portrait)->trigger();
        const QSizeF portrait = paintedPage(QStringLiteral("turned.pdf"));
        QVERIFY(portrait.width() < portrait.height() && !portrait.isEmpty());
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // A page of a zoomed chart saved as SVG holds that page's bars and no other: none drawn
    // beside the plot, none named in the legend.
    void svg_of_a_page_holds_its_bars_only()
    {
        TReports frame;
        frame.resize(1000, 760);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.InitReports();
        frame.TntComboBox1->setCurrentIndex(frame.TntComboBox1->count() - 1);
        frame.Button1Click();
        const QList<reports::Bar> all = frame.chart->bars();
        QVERIFY(all.size() > 15);
        // One zoom-in gives five bars a page, and next page then shows bars 5 to 9.
        frame.Zoomin->click();
        frame.NxtPage->click();
        const QList<reports::Bar> page = all.mid(5, 5);
        QCOMPARE(frame.chart->shownBars(), page);

        const QString path = dir.filePath(QStringLiteral("page.svg"));
        QVERIFY(frame.SaveChart(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString svg = QString::fromUtf8(file.readAll());
        // The title names the first and last years; its texts are the bold ones.
        svg.remove(QRegularExpression(
            QStringLiteral("<text[^>]*font-weight=\"700\"[^>]*>[^<]*</text>")));
        // A bar's year stands under it and in its legend entry (a text run of its own).
        for (int i = 0; i < all.size(); ++i) {
            // A label followed directly by </text> is a text run of its own; only bars 5 to 9 may
            // have one.
            const bool named = svg.contains(QStringLiteral(">%1</text>").arg(all[i].axisLabel));
            QVERIFY2(named == (i >= 5 && i < 10), qPrintable(all[i].axisLabel));
        }

        // The SVG is rendered onto white at the viewport's size so that pixel positions match the
        // on-screen plot area.
        const QSize size = frame.Chart2->viewport()->size();
        QVERIFY(size.width() >= 640 && size.height() >= 400);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QSvgRenderer(path).render(&painter, QRectF(QPointF(0, 0), size));
        }
        // The chart on the screen is laid out at the size the file was drawn at.
        const QRect plot = frame.chart->plotArea().toAlignedRect();
        // Counts runs of bar-coloured pixels along row y between the two x bounds. Each switch
        // from non-bar to bar starts a run, so five separated bars give 5.
        const auto barsAcross = [&](int y, int from, int to) {
            int runs = 0;
            bool inBar = false;
            for (int x = from; x < to; ++x) {
                const bool bar = barColoured(image.pixel(x, y));
                runs += bar && !inBar;
                inBar = bar;
            }
            return runs;
        };
        // A row just above the plot's bottom crosses each shown bar once.
        QCOMPARE(barsAcross(plot.bottom() - 3, plot.left(), plot.right()), 5);
        // Every fourth row to the right of the plot must hold no bar colour, so no legend marker
        // or bar of another page is drawn there.
        for (int y = plot.top(); y < plot.bottom() - 2; y += 4)
            QCOMPARE(barsAcross(y, plot.right() + 2, size.width()), 0);
    }

    // Every shown bar has its value above it, inside the plot, however short the bar.
    void values_stand_above_the_bars()
    {
        TReports frame;
        frame.resize(734, 568);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.InitReports();
        frame.TntComboBox1->setCurrentIndex(frame.TntComboBox1->count() - 1);
        frame.Button1Click();
        // A zoom of 0 shows all bars; 5 shows one page of five.
        for (int zoom : {0, 5}) {
            frame.chart->setPointsPerPage(zoom);
            const QList<reports::Bar> shown = frame.chart->shownBars();
            const auto marks = frame.chart->valueMarks();
            QCOMPARE(marks.size(), shown.size());
            const QRectF plot = frame.chart->plotArea();
            for (int k = 0; k < shown.size(); ++k) {
                // Each mark is a box and its text, in the order of the shown bars.
                const auto& [box, text] = marks[k];
                QCOMPARE(text, QString::number(shown[k].value));
                // The bar's top, at (index k, its value) in chart coordinates, is mapped to the
                // screen. Screen y grows downward, so the box's bottom must not lie below it, and
                // the box's centre must be within one pixel of the bar's centre.
                const QPointF top = frame.chart->mapToPosition(
                    QPointF(k, shown[k].value), frame.chart->series().first());
                QVERIFY(box.bottom() <= top.y());
                QVERIFY(std::abs(box.center().x() - top.x()) < 1);
                QVERIFY(plot.contains(box));
            }
        }
    }

    // The frame's own picture lies under its boxes and buttons.
    void the_frame_has_its_background()
    {
        TReports frame;
        frame.resize(734, 568);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QImage shot = frame.grab().toImage();
        // The bottom right corner, beside the bottom bar: parchment, not the window's grey.
        const QColor corner = shot.pixelColor(shot.width() - 60, shot.height() - 12);
        // The corner must be warm and light: red exceeds blue by more than 10 and lightness is
        // over 200. A neutral grey fails because its red equals its blue.
        QVERIFY2(corner.red() > corner.blue() + 10 && corner.lightness() > 200,
                 qPrintable(corner.name()));
    }

    void save_chart()
    {
        TReports frame;
        frame.resize(734, 568);
        frame.InitReports();
        QString suggested;
        // askSavePath replaces the file dialog. It records the suggested name and answers with a
        // path in the temporary directory.
        frame.askSavePath = [&](const QString& name) {
            suggested = name;
            return dir.filePath("terms.svg");
        };
        frame.SaveImage->click();
        QVERIFY(QFileInfo(suggested).fileName().startsWith(reports::kTermTitle));
        // The SVG is more than 1000 bytes; as the checks that follow show, PNG and PDF follow the
        // file suffix.
        QVERIFY(QFileInfo(dir.filePath("terms.svg")).size() > 1000);
        QVERIFY(frame.SaveChart(dir.filePath("terms.png")));
        QImage png(dir.filePath("terms.png"));
        QVERIFY(!png.isNull() && png.width() >= 640);
        QVERIFY(frame.SaveChart(dir.filePath("terms.pdf")));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(dir.filePath("terms.pdf")), QPdfDocument::Error::None);
        // A folder that does not exist makes SaveChart return false.
        QVERIFY(!frame.SaveChart(dir.filePath("no/such/folder/x.png")));
    }

    void no_term_rows_draws_an_empty_chart()
    {
        // Empties the terms for good, so this test must stay last. With no rows there are no bars,
        // and paging after a zoom stays on page 0.
        controls->ADOConnection1.executeNative(QStringLiteral("DELETE FROM ParliamentTerms"));
        TReports frame;
        frame.InitReports();
        QVERIFY(frame.chart->bars().isEmpty());
        frame.Zoomin->click();
        frame.NxtPage->click();
        QCOMPARE(frame.chart->page(), 0);
    }

private:
    QTemporaryDir dir;
    std::unique_ptr<UserStore> store;
    // Owns the controls installed in initTestCase. Members are destroyed in reverse order, so the
    // controls go before the store they were given.
    std::unique_ptr<TSoftwareControls> controls;
    RecordedWait wait;
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
