/*
 * The reports screen. It builds the criteria box, the per-term box and the bottom tool bar, then
 * fills the lists and draws through the reports functions. Those functions build the statement for
 * ADOQuery1 and turn its rows into bars for the ReportChart shown in Chart2. Both chart buttons
 * end in drawFromQuery, which tells the two charts apart by the query's statement text. Zoom and
 * paging only change the chart's bars per page and its page. Printing, the preview and PDF saving
 * all go through paintChart, which lays the chart out at screen size within the page's margins;
 * PNG and SVG are written by the chart itself.
 */
#include "VisualReports.h"

#include "Codec1256.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "PrintPreview.h"
#include "ProgramLook.h"
#include "ReportChart.h"
#include "SoftwareControls.h"

#include <QBarCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorvina {

namespace {

// A centred caption in a raised panel, at least 70 units wide, for the captions of the criteria
// grid.
QLabel* labelPanel(const QString& text, QWidget* parent)
{
    auto* panel = new QLabel(text, parent);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setMinimumWidth(70);
    return panel;
}

// The chart as a file name: what a file system refuses becomes a dash.
QString fileNameOf(const QString& title)
{
    QString name = title.simplified();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    return name.isEmpty() ? QStringLiteral("chart") : name.left(120);
}

} // namespace

const QString TReports::kNoPrinter =
    QStringLiteral("چاپگری یافت نشد. برای چاپ نمودار، نخست چاپگری نصب کنید.\n"
                   "پیش نمایش چاپ نمودار نشان داده شود؟");
const QString TReports::kPrintFailed =
    QStringLiteral("چاپ نمودار روی «%1» انجام نشد. چاپگر را بررسی کنید.\n"
                   "پیش نمایش چاپ نمودار نشان داده شود؟");

// ADOQuery1 is bound to the data module's connection here. It is the one query both charts run on,
// so drawFromQuery and Chart2GetAxisLabel read whatever statement was opened on it last.
TReports::TReports(QWidget* parent)
    : QWidget(parent), ADOQuery1(SoftwareControls().ADOConnection1)
{
    setLayoutDirection(Qt::RightToLeft);
    // The background picture that paintEvent stretches over the frame; the screen owns it.
    TntImage1 = new QSvgRenderer(QStringLiteral(":/reports/background.svg"), this);
    resize(734, 568);
    buildCriteria();

    // The chart is made without a parent; QChartView takes ownership of it, so it is freed with
    // Chart2.
    chart = new ReportChart;
    Chart2 = new QChartView(chart, this);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->setRenderHint(QPainter::Antialiasing);
    Chart2->setMinimumSize(360, 200);
    // Right-to-left widgets would mirror the drawing; the chart lays itself out.
    Chart2->setLayoutDirection(Qt::LeftToRight);

    // The tool buttons must exist before the layout below places them.
    buildBottomBar();

    auto* top = new QHBoxLayout;
    top->addWidget(TntRadioGroup1, 3);
    top->addWidget(TntGroupBox1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(Chart2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // The stretch added first pushes the seven buttons to one end of the right-to-left row.
    for (QToolButton* b : {SaveImage, PrintPreview, Image3, Zoomin, ZoomOut, PrvPage, NxtPage})
        bottom->addWidget(b);
    layout->addLayout(bottom);
}

TReports::~TReports() = default;

void TReports::buildCriteria()
{
    TntRadioGroup1 = new QGroupBox(QStringLiteral(" گزارش بر اساس مجموعه ، سال و کلمه کلیدی  "),
                                   this);
    TntComboBox1 = new QComboBox(TntRadioGroup1);
    TntComboBox2 = new QComboBox(TntRadioGroup1);
    TntComboBox3 = new QComboBox(TntRadioGroup1);
    TntEdit1 = new QLineEdit(TntRadioGroup1);
    SortOrder = new QComboBox(TntRadioGroup1);
    SortOrder->addItems({QStringLiteral("صعودی"), QStringLiteral("نزولی")});
    // Index 1 is chosen at start; criteria() sets newestFirst only for index 0.
    SortOrder->setCurrentIndex(1);
    TntBitBtn1 = new QPushButton(QStringLiteral("نمايش نمودار"), TntRadioGroup1);
    // Both chart buttons run their handler through guarded. Return in the keyword box clicks this
    // same button, so typing and clicking take one path.
    connect(TntBitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(TntEdit1, &QLineEdit::returnPressed, TntBitBtn1, &QPushButton::click);

    auto* grid = new QGridLayout(TntRadioGroup1);
    grid->addWidget(labelPanel(QStringLiteral("از سال"), TntRadioGroup1), 0, 0);
    grid->addWidget(TntComboBox1, 0, 1);
    grid->addWidget(labelPanel(QStringLiteral("تا سال"), TntRadioGroup1), 0, 2);
    grid->addWidget(TntComboBox2, 0, 3);
    grid->addWidget(labelPanel(QStringLiteral("مجموعه"), TntRadioGroup1), 1, 0);
    grid->addWidget(TntComboBox3, 1, 1, 1, 3);
    grid->addWidget(labelPanel(QStringLiteral("کلمه کلیدی"), TntRadioGroup1), 2, 0);
    grid->addWidget(TntEdit1, 2, 1);
    grid->addWidget(SortOrder, 2, 2);
    grid->addWidget(TntBitBtn1, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The group list is sized by 12 characters rather than by its longest title.
    TntComboBox3->setMinimumContentsLength(12);
    TntComboBox3->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    TntGroupBox1 = new QGroupBox(QStringLiteral("تعداد مصوبات در هر دوره قانونگذاری"), this);
    TntPanel1 = new QLabel(QStringLiteral("گزارش تعداد مصوبات دوره های مجلس شورای اسلامی"),
                           TntGroupBox1);
    TntPanel1->setWordWrap(true);
    TntPanel1->setAlignment(Qt::AlignCenter);
    TntPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    TntBitBtn2 = new QPushButton(QStringLiteral("نمايش نمودار"), TntGroupBox1);
    connect(TntBitBtn2, &QPushButton::clicked, this,
            [this] { guarded([this] { TntButton2Click(); }); });
    auto* box = new QVBoxLayout(TntGroupBox1);
    box->addWidget(TntPanel1, 1);
    box->addWidget(TntBitBtn2, 0, Qt::AlignHCenter);
}

void TReports::buildBottomBar()
{
    // Builds one bottom-bar button. It uses the desktop theme's icon when there is one and the
    // program's own icon otherwise, and a click calls the given member function on this screen
    // through guarded.
    auto picture = [this](const QString& caption, const char* theme, const QIcon& own,
                          void (TReports::*handler)()) {
        auto* b = new QToolButton(this);
        b->setText(caption);
        b->setToolTip(caption);
        b->setIcon(QIcon::fromTheme(QLatin1String(theme), own));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, handler] { guarded([=, this] { (this->*handler)(); }); });
        return b;
    };
    Image3 = picture(QStringLiteral("چاپ"), "document-print", commandIcon({}, "print"),
                     &TReports::Image3Click);
    PrintPreview = picture(kPrintPreviewCaption, "document-print-preview",
                           commandIcon({}, "print-preview"), &TReports::PrintPreviewClick);
    Zoomin = picture(QStringLiteral("بزرگنمایی"), "zoom-in", commandIcon({}, "zoom-in"),
                     &TReports::ZoominClick);
    ZoomOut = picture(QStringLiteral("کوچک نمایی"), "zoom-out", commandIcon({}, "zoom-out"),
                      &TReports::ZoomOutClick);
    // Starts disabled because bars per page begins at 0, every bar shown; ZoominClick enables it
    // again.
    ZoomOut->setEnabled(false);
    PrvPage = picture(QStringLiteral("صفحه قبل"), "go-previous",
                      style()->standardIcon(QStyle::SP_ArrowBack), &TReports::PrvPageClick);
    NxtPage = picture(QStringLiteral("صفحه بعد"), "go-next",
                      style()->standardIcon(QStyle::SP_ArrowForward), &TReports::NxtPageClick);
    SaveImage = picture(QStringLiteral("ذخیره نمودار"), "document-save-as",
                        commandIcon({}, "save-chart"), &TReports::SaveChartClick);
    Image3->setObjectName(QStringLiteral("Image3"));
    PrintPreview->setObjectName(QStringLiteral("PrintPreview"));
    Zoomin->setObjectName(QStringLiteral("Zoomin"));
    ZoomOut->setObjectName(QStringLiteral("ZoomOut"));
    PrvPage->setObjectName(QStringLiteral("PrvPage"));
    NxtPage->setObjectName(QStringLiteral("NxtPage"));
    SaveImage->setObjectName(QStringLiteral("SaveImage"));
}

// Each list gets the loaded choices. A start index past the end of its list becomes -1, no
// selection: with only three years, the default sixth-from-newest index leaves the from-year list
// with a blank current text. The per-term chart is drawn last, so the screen opens with a chart
// already showing.
void TReports::InitReports()
{
    TSoftwareControls& data = SoftwareControls();
    const reports::ReportChoices choices = reports::loadReportChoices(data);
    TntComboBox1->clear();
    TntComboBox1->addItems(choices.years);
    TntComboBox1->setCurrentIndex(choices.fromIndex < choices.years.size() ? choices.fromIndex : -1);
    TntComboBox2->clear();
    TntComboBox2->addItems(choices.years);
    TntComboBox2->setCurrentIndex(choices.toIndex < choices.years.size() ? choices.toIndex : -1);
    TntComboBox3->clear();
    TntComboBox3->addItems(choices.groups);
    TntComboBox3->setCurrentIndex(choices.groupIndex < choices.groups.size() ? choices.groupIndex
                                                                             : -1);
    TntButton2Click();
}

// Reads the widgets as they stand: each year as its shown text, the group by its position and
// title, the keyword as typed, and newestFirst only when sort item 0 is chosen.
reports::YearCriteria TReports::criteria() const
{
    reports::YearCriteria c;
    c.fromYear = TntComboBox1->currentText();
    c.toYear = TntComboBox2->currentText();
    c.groupIndex = TntComboBox3->currentIndex();
    c.groupTitle = TntComboBox3->currentText();
    c.keyword = TntEdit1->text();
    c.newestFirst = SortOrder->currentIndex() == 0;
    return c;
}

// The wait window is shown before the statement runs and hidden after the chart is redrawn. The
// query is closed and its statement emptied before the new lines go in, so no line of an earlier
// statement carries over.
void TReports::Button1Click()
{
    TSoftwareControls& data = SoftwareControls();
    data.ShowWaitWindow(this, reports::kYearWait);
    const reports::YearCriteria c = criteria();
    ADOQuery1.close();
    ADOQuery1.clearSql();
    for (const QString& line : reports::yearStatement(c))
        ADOQuery1.addSql(line);
    ADOQuery1.open();
    drawFromQuery(reports::yearTitle(c));
    data.HideWaitWindow(this);
}

// The per-term statement is set whole. Its exact text is what drawFromQuery and axisLabel look for
// to recognise the per-term chart.
void TReports::TntButton2Click()
{
    ADOQuery1.close();
    ADOQuery1.setSql(reports::kTermStatement);
    ADOQuery1.open();
    drawFromQuery(reports::kTermTitle);
}

void TReports::drawFromQuery(const QString& title)
{
    // The query's statement decides which reader turns the rows into bars. Each bar's axis label
    // is then replaced by the label Chart2GetAxisLabel reads. For the per-year chart that read
    // walks the query from its first row to the index, so the cursor ends on the last bar's row.
    const bool perTerm = ADOQuery1.sql().contains(reports::kTermStatement);
    QList<reports::Bar> bars = perTerm ? reports::termBars(ADOQuery1) : reports::yearBars(ADOQuery1);
    for (int i = 0; i < bars.size(); ++i)
        bars[i].axisLabel = Chart2GetAxisLabel(i);
    chart->showBars(bars, title);
}

QString TReports::Chart2GetAxisLabel(int valueIndex)
{
    return reports::axisLabel(ADOQuery1, valueIndex);
}

void TReports::ZoominClick()
{
    // Five more bars per page; starting from 0 (every bar), the first click makes it 5.
    chart->setPointsPerPage(chart->pointsPerPage() + 5);
    ZoomOut->setEnabled(true);
}

void TReports::ZoomOutClick()
{
    // Five fewer bars per page. From 10 this gives 5, and from 5 it gives 0, every bar. Either
    // result is below 6, so the button turns off and the count never drops below 0.
    const int points = chart->pointsPerPage() - 5;
    chart->setPointsPerPage(points);
    if (points < 6)
        ZoomOut->setEnabled(false);
}

void TReports::PrvPageClick()
{
    // Paging does nothing while every bar is shown; the chart itself keeps the page within the
    // pages there are.
    if (chart->pointsPerPage() > 0)
        chart->setPage(chart->page() - 1);
}

void TReports::NxtPageClick()
{
    if (chart->pointsPerPage() > 0)
        chart->setPage(chart->page() + 1);
}

QPrinter* TReports::printer()
{
    // Made on first use at high resolution and then kept, so settings put on it, such as a test's
    // output file, stay for later prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

bool TReports::printTo(QPrinter* target)
{
    // The orientation is put back whether or not painting succeeds, so the printer keeps its own
    // setting afterwards.
    const QPageLayout::Orientation before = target->pageLayout().orientation();
    target->setPageOrientation(QPageLayout::Landscape);
    const bool done = paintChart(target);
    target->setPageOrientation(before);
    return done;
}

bool TReports::paintChart(QPrinter* target)
{
    // Full page makes the rectangle below the whole sheet, and kPrintMargins is measured against
    // it.
    target->setFullPage(true);
    QPainter painter;
    if (!painter.begin(target))
        return false;
    const QRectF page = target->pageLayout().fullRectPixels(target->resolution());
    // The area leaves kPrintMargins percent of the page on each side. On a page 1000 pixels wide,
    // left 14 and right 17 start the area at 140 and make it 690 wide.
    const QRectF area(page.left() + page.width() * kPrintMargins[0] / 100.0,
                      page.top() + page.height() * kPrintMargins[1] / 100.0,
                      page.width() * (100 - kPrintMargins[0] - kPrintMargins[2]) / 100.0,
                      page.height() * (100 - kPrintMargins[1] - kPrintMargins[3]) / 100.0);
    // Laid out at screen size, so the texts keep their proportion to the bars.
    const QSizeF layout = area.size() * (96.0 / target->resolution());
    // A printer or PDF engine gets the chart drawn straight into the area; end() reports whether
    // the page could be finished.
    if (painter.paintEngine()->type() != QPaintEngine::Picture) {
        chart->renderTo(painter, area, layout);
        return painter.end();
    }
    // A recording (the preview's pages) replays each run of one direction on its own, which
    // drops the space between a Persian word and its number ("دوره 1"): the chart goes in as
    // a picture of 200 dots an inch.
    QImage picture((area.size() * (200.0 / target->resolution())).toSize(),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        // The painter on the picture is ended when this block closes, before the picture is drawn
        // onto the page.
        QPainter onPicture(&picture);
        onPicture.setRenderHint(QPainter::Antialiasing);
        chart->renderTo(onPicture, QRectF(QPointF(0, 0), QSizeF(picture.size())), layout);
    }
    // Smooth scaling, because the 200-dot picture is stretched up to the page's resolution.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, picture);
    return painter.end();
}

void TReports::Image3Click()
{
    // Having nothing to print on and a failed print both lead to the same kind of question; only a
    // yes opens the preview.
    QPrinter* target = printer();
    bool offer = false;
    if (!hasPrintTarget(*target)) {
        offer = messagePresenter().question(kNoPrinter);
    } else if (!printTo(target)) {
        // A native printer is named by its printer name, and a file target by its file name.
        const QString name = target->outputFormat() == QPrinter::NativeFormat
                                 ? target->printerName()
                                 : target->outputFileName();
        offer = messagePresenter().question(kPrintFailed.arg(name));
    }
    if (offer)
        PrintPreviewClick();
}

void TReports::PrintPreviewClick()
{
    // Each time the preview needs its pages, paintChart draws on the printer the preview passes,
    // in that printer's page layout. The dialog is then handed on through PrintPreviewOpened.
    QPrintPreviewDialog* dialog =
        openPrintPreview(window(), previewPrinter(QPageLayout::Landscape),
                         [self = QPointer<TReports>(this)](QPrinter* target) {
                             // The paper as the preview has it, turned or not; a screen
                             // closed meanwhile leaves the pages empty.
                             if (self)
                                 self->paintChart(target);
                         });
    emit PrintPreviewOpened(dialog);
}

bool TReports::SaveChart(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The file is laid out at the view's size, but never below 640 by 400: a 500 by 700 view gives
    // 640 by 700. The PNG is written at two pixels per unit.
    const QSize size = Chart2->viewport()->size().expandedTo(QSize(640, 400));
    if (suffix == u"png")
        return chart->writePng(path, size, 2);
    if (suffix == u"svg")
        return chart->writeSvg(path, size);
    // Any other suffix is written as PDF through the print path, in landscape. Success also needs
    // a non-empty file at path afterwards; a missing file reads as size 0.
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(path);
    file.setDocName(chart->title());
    return printTo(&file) && QFileInfo(path).size() > 0;
}

void TReports::SaveChartClick()
{
    // Suggests the title as a PNG name in the user's pictures folder. When askSavePath is set, it
    // answers instead of the dialog; an empty answer means cancel, and nothing is written.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString suggested = QDir(folder).filePath(fileNameOf(chart->title()) + QStringLiteral(".png"));
    const QString path = askSavePath
                             ? askSavePath(suggested)
                             : askSaveFileName(
                                   this, QStringLiteral("ذخیره نمودار"), suggested,
                                   QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!SaveChart(path))
        messagePresenter().error(QStringLiteral("نمودار در «%1» ذخیره نشد.").arg(path));
}

void TReports::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The SVG is rendered into the whole widget rectangle on every paint, stretched to the
    // widget's shape.
    TntImage1->render(&painter, QRectF(rect()));
}

} // namespace dorvina
