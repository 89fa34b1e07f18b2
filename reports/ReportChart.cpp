/*
 * Draws report bars as a paged stacked-bar chart, with each bar's value above it and a text plate
 * in the lower right corner, and writes the chart to PNG or SVG. showBars stores the bars and
 * shows page 0. setPage and setPointsPerPage clamp the page and rebuild the series through
 * showPage, which takes only the bars pageSpan gives. placeMarks repositions the values whenever
 * the plot area changes, and placePlate keeps the plate in its corner. renderTo lays the chart out
 * at a given size, in a temporary scene when it has none, then restores its animation setting.
 */
#include "ReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedBarSeries>
#include <QStyleOptionGraphicsItem>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace dorvina {

// The plate draws these lines top to bottom, and its size is computed from them.
const QStringList ReportChart::kPlateLines = {QStringLiteral("Tarvand"),
                                              QStringLiteral("Kelvast"),
                                              QStringLiteral("Dorvina")};

namespace {

// The plate under the chart: three right-aligned lines on a rounded gradient.
class Plate : public QGraphicsItem
{
public:
    explicit Plate(QGraphicsItem* parent) : QGraphicsItem(parent)
    {
        m_font = QFont(QStringLiteral("Tahoma"));
        m_font.setPixelSize(13);
        const QFontMetrics metrics(m_font);
        int width = 0;
        for (const QString& line : ReportChart::kPlateLines)
            width = std::max(width, metrics.horizontalAdvance(line));
        // Width is the widest line plus 8 pixels on each side; height is the line count times the
        // line spacing plus 4 above and below. With three lines and spacing 16, the height is 56.
        m_size = QSizeF(width + 16, metrics.lineSpacing() * ReportChart::kPlateLines.size() + 8);
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        QLinearGradient fill(0, 0, 0, m_size.height());
        fill.setColorAt(0, QColor(0xF3, 0xEF, 0xE4));
        fill.setColorAt(1, QColor(0xC9, 0xB9, 0x8F));
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0xC9, 0xB9, 0x8F)));
        painter->setBrush(fill);
        // The half-pixel inset keeps the one-pixel border inside the bounding rectangle, so it is
        // not clipped.
        painter->drawRoundedRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->setFont(m_font);
        painter->setPen(Qt::black);
        const QFontMetrics metrics(m_font);
        double y = 4;
        for (const QString& line : ReportChart::kPlateLines) {
            // The text box uses the same 8-pixel side padding as the size computation, and each
            // line is right-aligned within it.
            painter->drawText(QRectF(8, y, m_size.width() - 16, metrics.lineSpacing()),
                              Qt::AlignRight | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }
    }

private:
    QFont m_font;
    QSizeF m_size;
};

// The value of every shown bar, above the bar: inside a short bar it could not be read.
class ValueMarks : public QGraphicsItem
{
public:
    explicit ValueMarks(QGraphicsItem* parent) : QGraphicsItem(parent)
    {
        m_font = QFont(QStringLiteral("Tahoma"));
        m_font.setPixelSize(12);
    }
    // Each text centred above its point (the top of its bar, in the chart's coordinates).
    void setMarks(const QList<QPair<QPointF, QString>>& marks)
    {
        // Must come before m_bounds changes, because boundingRect returns it.
        prepareGeometryChange();
        m_marks.clear();
        m_bounds = QRectF();
        const QFontMetricsF metrics(m_font);
        for (const auto& [top, text] : marks) {
            const double width = metrics.horizontalAdvance(text) + 2;
            // The box's bottom sits kGap above the bar's top. For a text 20 wide at top (100, 200)
            // with height 15, the box is 22 wide at x 89, y 183.
            const QRectF box(top.x() - width / 2, top.y() - kGap - metrics.height(), width,
                             metrics.height());
            m_marks.append({box, text});
            // The bounds are the union of every box; an empty list leaves them empty, so nothing
            // is painted.
            m_bounds |= box;
        }
        update();
    }
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setFont(m_font);
        painter->setPen(Qt::black);
        for (const auto& [box, text] : m_marks)
            painter->drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
    }
    const QList<QPair<QRectF, QString>>& marks() const { return m_marks; }

private:
    static constexpr double kGap = 2; // between a bar's top and its value
    QFont m_font;
    QList<QPair<QRectF, QString>> m_marks;
    QRectF m_bounds;
};

} // namespace

ReportChart::ReportChart()
{
    // renderTo turns animations off while drawing and turns them back on afterwards.
    setAnimationOptions(QChart::SeriesAnimations);
    legend()->setAlignment(Qt::AlignLeft);
    // The legend stays hidden until showBars gives it bars to name.
    legend()->setVisible(false);
    setBackgroundRoundness(0);
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    setTitleFont(titleFont);
    m_categories = new QBarCategoryAxis(this);
    m_values = new QValueAxis(this);
    // Value axis labels are printed as whole numbers.
    m_values->setLabelFormat(QStringLiteral("%d"));
    addAxis(m_categories, Qt::AlignBottom);
    addAxis(m_values, Qt::AlignRight);
    m_plate = new Plate(this);
    // The plate is stacked above the value marks, which are stacked above the bars.
    m_plate->setZValue(10);
    m_marks = new ValueMarks(this);
    m_marks->setZValue(9);
    // The plate has the strip right of the value axis to itself.
    QMargins room = margins();
    // The right margin becomes the plate's width plus 8, so the value axis on the right does not
    // run under the plate.
    room.setRight(int(m_plate->boundingRect().width()) + 8);
    setMargins(room);
    // The plate follows both plot-area and geometry changes; the marks only need plot-area
    // changes, because they are placed in plot positions.
    connect(this, &QChart::plotAreaChanged, this, &ReportChart::placePlate);
    connect(this, &QGraphicsWidget::geometryChanged, this, &ReportChart::placePlate);
    connect(this, &QChart::plotAreaChanged, this, &ReportChart::placeMarks);
}

void ReportChart::placePlate()
{
    const QRectF plate = m_plate->boundingRect();
    const QRectF all = rect();
    // Places the plate 4 pixels in from the chart's bottom-right corner, in the chart's own
    // coordinates.
    m_plate->setPos(all.right() - plate.width() - 4, all.bottom() - plate.height() - 4);
}

void ReportChart::showBars(const QList<reports::Bar>& bars, const QString& title)
{
    // New bars always start on the first page.
    m_bars = bars;
    m_page = 0;
    setTitle(title);
    legend()->setVisible(true);
    showPage();
}

int ReportChart::pageCount() const
{
    // Zero per page means everything fits on one page. No bars also gives one page, so setPage
    // clamps to 0.
    if (m_pointsPerPage <= 0 || m_bars.isEmpty())
        return 1;
    // Rounds the division up: 10 bars at 4 per page give 3 pages.
    return int((m_bars.size() + m_pointsPerPage - 1) / m_pointsPerPage);
}

void ReportChart::setPointsPerPage(int points)
{
    // A negative count becomes 0, meaning a single page. setPage re-clamps the current page, since
    // the page count may have changed.
    m_pointsPerPage = std::max(0, points);
    setPage(m_page);
}

void ReportChart::setPage(int page)
{
    // pageCount is at least 1, so the clamp range is never empty.
    m_page = std::clamp(page, 0, pageCount() - 1);
    showPage();
}

QPair<int, int> ReportChart::pageSpan() const
{
    const int n = int(m_bars.size());
    if (m_pointsPerPage <= 0)
        return {0, n};
    // With 10 bars, 4 per page and page 2, first is 8 and the count is min(4, 2) = 2. min with n
    // keeps first within the list.
    const int first = std::min(n, m_page * m_pointsPerPage);
    return {first, std::min(m_pointsPerPage, n - first)};
}

QList<reports::Bar> ReportChart::shownBars() const
{
    const auto [first, count] = pageSpan();
    return m_bars.mid(first, count);
}

void ReportChart::showPage()
{
    // The series holds the page's bars only: whatever the chart is drawn on (the screen, a
    // printer, a picture or an SVG file, which cannot clip) shows these bars and no other, and
    // the legend names them.
    m_series = nullptr; // no marks until the new series stands on its axes
    // Drops the previous page's series before the new one is built.
    removeAllSeries();
    const auto [first, count] = pageSpan();
    // Colours are chosen by a bar's index in the whole list, so bar 9 takes the second colour on
    // whichever page it appears.
    static const QList<QColor> palette = {QColor(0x1E, 0x5A, 0x7A), QColor(0xD4, 0xA0, 0x17),
                                          QColor(0x8E, 0x3B, 0x46), QColor(0x2E, 0x8B, 0x57),
                                          QColor(0x6A, 0x4C, 0x93), QColor(0xC0, 0x6C, 0x2B),
                                          QColor(0x3A, 0x7C, 0xA5), QColor(0x7A, 0x86, 0x2C)};
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.7);
    QStringList labels;
    double top = 0;
    for (int k = 0; k < count; ++k) {
        const reports::Bar& bar = m_bars[first + k];
        labels << bar.axisLabel;
        top = std::max(top, bar.value);
        // One set per bar, with its value at its own place only: its own colour and name. A
        // bar keeps its colour on every page.
        auto* set = new QBarSet(bar.pointLabel);
        // Each set gets count values that are zero except at its own category: with count 3 and k
        // 1 it is {0, value, 0}. So every category shows one bar in that set's colour, and the
        // legend lists each bar's pointLabel.
        for (int j = 0; j < count; ++j)
            set->append(j == k ? bar.value : 0.0);
        const QColor colour = palette[(first + k) % palette.size()];
        QLinearGradient shade(0, 0, 0, 1);
        // In this mode the gradient's 0 to 1 span covers each bar's rectangle, so every bar shades
        // from light at the top to dark at the bottom, whatever its height.
        shade.setCoordinateMode(QGradient::ObjectBoundingMode);
        shade.setColorAt(0, colour.lighter(150));
        shade.setColorAt(1, colour.darker(120));
        set->setBrush(shade);
        set->setPen(QPen(colour.darker(140)));
        set->setColor(colour);
        series->append(set);
    }
    m_categories->clear();
    m_categories->append(labels);
    // Room above the tallest bar for its value.
    m_values->setRange(0, top > 0 ? std::ceil(top * 1.12) : 1);
    m_values->applyNiceNumbers();
    // The series is added to the chart before attaching axes, because an axis can only be attached
    // to a series the chart holds.
    addSeries(series);
    series->attachAxis(m_categories);
    series->attachAxis(m_values);
    // Set only once the series stands on both axes, so that placeMarks maps positions through
    // them.
    m_series = series;
    placeMarks();
}

void ReportChart::placeMarks()
{
    QList<QPair<QPointF, QString>> marks;
    // Before the first layout the plot area is invalid, so no marks are placed.
    if (m_series && plotArea().isValid()) {
        const QList<reports::Bar> shown = shownBars();
        for (int k = 0; k < shown.size(); ++k)
            marks.append({mapToPosition(QPointF(k, shown[k].value), m_series),
                          QString::number(shown[k].value)});
    }
    // The constructor always creates m_marks as a ValueMarks, which this cast relies on.
    static_cast<ValueMarks*>(m_marks)->setMarks(marks);
}

QList<QPair<QRectF, QString>> ReportChart::valueMarks() const
{
    return static_cast<const ValueMarks*>(m_marks)->marks();
}

bool ReportChart::writePng(const QString& path, const QSize& size, qreal pixelRatio)
{
    // The image is sized in device pixels while painting uses logical units: 800 by 500 at ratio 2
    // gives 1600 by 1000 pixels.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage's content is undefined; the white fill gives the chart a solid background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderTo(painter, QRectF(QPointF(0, 0), size), size);
    painter.end();
    return image.save(path, "PNG");
}

bool ReportChart::writeSvg(const QString& path, const QSize& size)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title());
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    renderTo(painter, QRectF(QPointF(0, 0), size), size);
    // Success also requires that the written file is not empty.
    return painter.end() && QFileInfo(path).size() > 0;
}

void ReportChart::renderTo(QPainter& painter, const QRectF& target, const QSizeF& layoutSize)
{
    const QRectF saved = geometry();
    const bool animated = animationOptions() != QChart::NoAnimation;
    // With animations off, the layout below is drawn at final positions rather than midway.
    setAnimationOptions(QChart::NoAnimation);
    // The bars as they stand at the end of their animation, not midway.
    if (animated)
        showPage();
    QGraphicsScene* ownScene = nullptr;
    // Rendering goes through a scene, so a chart outside any scene is put into a temporary one.
    if (!scene()) {
        ownScene = new QGraphicsScene;
        ownScene->addItem(this);
    }
    // Lays the chart out at layoutSize, keeping its scene position, then renders that rectangle of
    // the scene into the target.
    setGeometry(QRectF(mapToScene(QPointF(0, 0)), layoutSize));
    scene()->render(&painter, target, mapRectToScene(rect()));
    // The chart is taken out of the temporary scene first, because deleting a scene also deletes
    // its items.
    if (ownScene) {
        ownScene->removeItem(this);
        delete ownScene;
    } else {
        // Only a chart that already had a scene gets its earlier geometry back.
        setGeometry(saved);
    }
    // Animations are turned back on only when they were on before.
    if (animated)
        setAnimationOptions(QChart::SeriesAnimations);
}

} // namespace dorvina
