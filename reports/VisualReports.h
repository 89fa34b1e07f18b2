#pragma once

#include "Database.h"
#include "ReportQuery.h"

#include <QWidget>

#include <functional>
#include <memory>

class QChartView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrintPreviewDialog;
class QPrinter;
class QSvgRenderer;
class QPushButton;
class QToolButton;

namespace dorvina {

class ReportChart;

// The reports screen: bar charts of the rules approved per year of one group (optionally only
// titles holding a keyword) and per parliamentary term, with zoom, paging, printing and
// saving of the chart.
class TReports : public QWidget
{
    Q_OBJECT
public:
    explicit TReports(QWidget* parent = nullptr);
    ~TReports() override;

    // Fills the three lists and draws the per-term chart.
    void InitReports();
    // The per-year chart from the criteria.
    void Button1Click();
    // The per-term chart.
    void TntButton2Click();
    // The bottom-axis label of the bar at `valueIndex`, read from the open query.
    QString Chart2GetAxisLabel(int valueIndex);

    void ZoominClick();
    void ZoomOutClick();
    void PrvPageClick();
    void NxtPageClick();
    // Prints the chart on printer() in landscape; the printer's orientation is put back. With
    // no printer to print on, or when the printer fails, says so and offers the preview.
    void Image3Click();
    // The print preview of the chart, landscape.
    void PrintPreviewClick();
    // Writes the chart to `path`: PNG or SVG by the file's suffix, PDF (or anything else)
    // through the print path. Returns false when the file could not be written.
    bool SaveChart(const QString& path);
    void SaveChartClick();

    // The criteria the lists and box hold now.
    reports::YearCriteria criteria() const;
    // The printer prints go to: the default printer unless a test points it at a file.
    QPrinter* printer();
    // Asks where to save, given the name it suggests; empty for cancel. Tests answer it.
    std::function<QString(const QString& suggested)> askSavePath;

    Query ADOQuery1;
    QGroupBox* TntRadioGroup1;
    QComboBox* TntComboBox1; // from year
    QComboBox* TntComboBox2; // to year
    QComboBox* TntComboBox3; // group
    QLineEdit* TntEdit1;     // keyword
    QComboBox* SortOrder;    // "صعودی", "نزولی"
    QPushButton* TntBitBtn1;
    QGroupBox* TntGroupBox1;
    QLabel* TntPanel1;
    QPushButton* TntBitBtn2;
    QChartView* Chart2;
    ReportChart* chart;
    QToolButton* Image3;
    QToolButton* PrintPreview;
    QToolButton* Zoomin;
    QToolButton* ZoomOut;
    QToolButton* PrvPage;
    QToolButton* NxtPage;
    QToolButton* SaveImage;

    // Margins of a printed chart, percent of the page: left, top, right, bottom.
    static constexpr int kPrintMargins[4] = {14, 26, 17, 24};

    // The questions of a print that cannot be done; both offer the preview.
    static const QString kNoPrinter;
    static const QString kPrintFailed; // %1: the printer

signals:
    // The preview window PrintPreviewClick has just shown (deletes itself when closed).
    void PrintPreviewOpened(QPrintPreviewDialog* dialog);

protected:
    // The background picture, stretched over the whole frame.
    void paintEvent(QPaintEvent* event) override;

private:
    void buildCriteria();
    void buildBottomBar();
    void drawFromQuery(const QString& title);
    // Landscape, the printer's orientation put back afterwards.
    bool printTo(QPrinter* target);
    // In the printer's page layout as it stands.
    bool paintChart(QPrinter* target);

    std::unique_ptr<QPrinter> m_printer;
    QSvgRenderer* TntImage1;
};

} // namespace dorvina
