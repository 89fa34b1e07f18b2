#pragma once

#include "ReportQuery.h"

#include <QChart>

class QBarCategoryAxis;
class QGraphicsItem;
class QPainter;
class QStackedBarSeries;
class QRectF;
class QValueAxis;

namespace dorvina {

// The chart both the reports screen and the command line draw: one bar per row, each in its
// own colour (a stack of one bar set per shown point, so the legend names each), the value
// above each bar, a top-to-bottom gradient, values on the right-hand axis, the point labels
// in the legend on the left and the makers' three-line plate at the bottom right.
class ReportChart : public QChart
{
    Q_OBJECT
public:
    ReportChart();

    // Replaces the bars (in order, left to right) and the title.
    void showBars(const QList<reports::Bar>& bars, const QString& title);
    const QList<reports::Bar>& bars() const { return m_bars; }

    // Bars per page; 0 shows every bar. The page is kept within the pages there are.
    void setPointsPerPage(int points);
    int pointsPerPage() const { return m_pointsPerPage; }
    int page() const { return m_page; }
    int pageCount() const;
    void setPage(int page);
    // The bars the page shows, left to right.
    QList<reports::Bar> shownBars() const;
    // The values written over the shown bars: each text with its box, in the chart's
    // coordinates.
    QList<QPair<QRectF, QString>> valueMarks() const;

    QBarCategoryAxis* categoryAxis() const { return m_categories; }
    QValueAxis* valueAxis() const { return m_values; }

    // Lays the chart out at `layoutSize` (in the units its fonts are sized for) and paints it
    // stretched into `target` of `painter`, the bars grown to their full height; no window is
    // needed. The chart's own geometry is put back afterwards.
    void renderTo(QPainter& painter, const QRectF& target, const QSizeF& layoutSize);

    // Writes the chart, laid out at `size`, as a PNG picture (`pixelRatio` pixels a unit) or as
    // SVG. False when the file could not be written.
    bool writePng(const QString& path, const QSize& size, qreal pixelRatio = 1);
    bool writeSvg(const QString& path, const QSize& size);

    static const QStringList kPlateLines; // Tarvand, Kelvast, Dorvina

private:
    // First bar and count of bars of the page.
    QPair<int, int> pageSpan() const;
    void showPage();
    void placePlate();
    void placeMarks();

    QList<reports::Bar> m_bars;
    QBarCategoryAxis* m_categories;
    QValueAxis* m_values;
    QGraphicsItem* m_plate = nullptr;
    QGraphicsItem* m_marks = nullptr;
    QStackedBarSeries* m_series = nullptr;
    int m_pointsPerPage = 0;
    int m_page = 0;
};

} // namespace dorvina
