#include "Codec1256.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "ReportChart.h"
#include "SoftwareControls.h"
#include "UiHooks.h"
#include "UserStore.h"
#include "VisualReports.h"

#include <QBarCategoryAxis>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace dorvina;

namespace {

class RecordedWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString& message) override { events << "show " + message; }
    void hideWait(QObject*) override { events << QStringLiteral("hide"); }
    QStringList events;
};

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
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        options.rules = 1500;
        demo::makeDatabase(path, options, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        installWaitPresenter(&wait);
    }

    void cleanupTestCase() { installWaitPresenter(nullptr); }

    void opening_lists_the_years_and_draws_the_terms()
    {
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
        QCOMPARE(frame.Chart2GetAxisLabel(-1), QString());
        controls->ADOConnection1.executeNative(
            QStringLiteral("UPDATE ParliamentTerms SET dore = dore - 10"));
    }

    void year_chart_data()
    {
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
        wait.events.clear();
        frame.Button1Click();
        QCOMPARE(wait.events, QStringList({"show ايجاد گزارش", "hide"}));
        const QString from = frame.TntComboBox1->currentText();
        const QString to = frame.TntComboBox2->currentText();
        auto expected = yearCounts(from, to);
        QVERIFY(expected.size() >= 2);
        if (reversed)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(shown(*frame.chart), expected);
        QCOMPARE(frame.chart->bars().first().pointLabel, "سال " + expected.first().first);
        QCOMPARE(frame.ADOQuery1.sql().endsWith("\ndesc"), reversed);
        QCOMPARE(frame.chart->title(),
                 cp1256::fit("مجموعه " + frame.TntComboBox3->currentText() + " از " + from
                             + " تا " + to + " - "));
    }

    void from_after_to_gives_no_bars()
    {
        TReports frame;
        frame.InitReports();
        frame.TntComboBox1->setCurrentIndex(0);
        frame.TntComboBox2->setCurrentIndex(5);
        frame.Button1Click();
        QVERIFY(frame.chart->bars().isEmpty());
    }

    void keyword_statement()
    {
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
        frame.TntComboBox1->setCurrentIndex(frame.TntComboBox1->count() - 1);
        frame.Button1Click();
        const auto before = shown(*frame.chart);
        QVERIFY(!before.isEmpty());
        frame.TntEdit1->setText(keyword);
        frame.TntBitBtn1->click();
        QCOMPARE(!messages.errors.isEmpty(), fails);
        if (fails) {
            QCOMPARE(shown(*frame.chart), before);
        } else {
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
        for (int i = 0; i < 3; ++i)
            frame.Zoomin->click();
        QCOMPARE(frame.chart->pointsPerPage(), 15);
        QVERIFY(frame.ZoomOut->isEnabled());
        frame.ZoomOut->click();
        frame.ZoomOut->click();
        QCOMPARE(frame.chart->pointsPerPage(), 5);
        QVERIFY(!frame.ZoomOut->isEnabled());
        const QStringList all = axisLabels(*frame.chart);
        QCOMPARE(frame.chart->categoryAxis()->min(), all.first());
        QCOMPARE(frame.chart->categoryAxis()->max(), all.at(4));
        frame.PrvPage->click(); // before the first page: nothing
        QCOMPARE(frame.chart->page(), 0);
        for (int i = 0; i < bars; ++i)
            frame.NxtPage->click();
        QCOMPARE(frame.chart->page(), (bars + 4) / 5 - 1);
        QCOMPARE(frame.chart->categoryAxis()->max(), all.last());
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

    void save_chart()
    {
        TReports frame;
        frame.resize(734, 568);
        frame.InitReports();
        QString suggested;
        frame.askSavePath = [&](const QString& name) {
            suggested = name;
            return dir.filePath("terms.svg");
        };
        frame.SaveImage->click();
        QVERIFY(QFileInfo(suggested).fileName().startsWith(reports::kTermTitle));
        QVERIFY(QFileInfo(dir.filePath("terms.svg")).size() > 1000);
        QVERIFY(frame.SaveChart(dir.filePath("terms.png")));
        QImage png(dir.filePath("terms.png"));
        QVERIFY(!png.isNull() && png.width() >= 640);
        QVERIFY(frame.SaveChart(dir.filePath("terms.pdf")));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(dir.filePath("terms.pdf")), QPdfDocument::Error::None);
        QVERIFY(!frame.SaveChart(dir.filePath("no/such/folder/x.png")));
    }

    void no_term_rows_draws_an_empty_chart()
    {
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
    std::unique_ptr<TSoftwareControls> controls;
    RecordedWait wait;
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
