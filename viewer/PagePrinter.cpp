/*
 * Turns a PDF rendering of a page into printed pages with a header and footer. PageDecoration
 * reads the header codes, footer codes and margins from the user store, or falls back to defaults.
 * expandPageLine turns the codes into left, centre and right pieces for one page. contentLayout
 * gives the layout the PDF must be rendered with. print then draws each PDF page as an image and
 * places the header and footer in bands inside the same clamped margins, so both steps must use
 * one decoration. finishPendingPrint puts back the user's page setup and hides the wait window.
 */
#include "PagePrinter.h"

#include "PageSetup.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QBuffer>
#include <QDateTime>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>

namespace dorvina {

// With one break, "&w&b" expands to the title as the left piece and an empty right piece.
const QString PageDecoration::defaultHeader = QStringLiteral("&w&b");
// On page 2 of 3 this reads "2 / 3", all in the left piece, since it holds no break.
const QString PageDecoration::defaultFooter = QStringLiteral("&p / &P");

PageDecoration PageDecoration::defaults()
{
    return {defaultHeader, defaultFooter,
            QMarginsF(defaultMargin, defaultMargin, defaultMargin, defaultMargin)};
}

// Each failure falls back on its own: a store that throws or lacks the key gives all defaults, and
// each unreadable value keeps its default. The top margin is not read here; clampedMargins sets
// the top from defaultMargin.
PageDecoration PageDecoration::fromStore(UserStore& store)
{
    PageDecoration result = defaults();
    std::optional<UserStore::Key> key;
    try {
        key = store.openKey(PrintPageSetup::keyPath, false);
    } catch (const std::exception&) {
        return result;
    }
    if (!key)
        return result;

    const auto text = [&key](const char* name) -> std::optional<QString> {
        try {
            return key->readString(QLatin1String(name));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // For example " 0,75 " becomes "0.75" and gives 0.75 inches. A negative or unparsable value
    // gives the fallback.
    const auto margin = [&text](const char* name, double fallback) {
        const std::optional<QString> value = text(name);
        if (!value)
            return fallback;
        bool ok = false;
        // Decimal text with a point, as the page setup writes it; a comma is taken as well.
        double inches = value->trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok && inches >= 0 ? inches : fallback;
    };

    if (const std::optional<QString> header = text("header"))
        result.header = *header;
    if (const std::optional<QString> footer = text("footer"))
        result.footer = *footer;
    result.margins.setBottom(margin("margin_bottom", defaultMargin));
    result.margins.setLeft(margin("margin_left", defaultMargin));
    result.margins.setRight(margin("margin_right", defaultMargin));
    return result;
}

// Writes only when the key is absent, so values the user already has are never overwritten.
void PageDecoration::ensureInStore(UserStore& store) noexcept
{
    try {
        if (store.openKey(PrintPageSetup::keyPath, false))
            return;
        // Opened again with creation allowed. The returned key is dereferenced without a check.
        UserStore::Key key = *store.openKey(PrintPageSetup::keyPath, true);
        const QString margin = QString::number(defaultMargin);
        key.writeString(QStringLiteral("header"), defaultHeader);
        key.writeString(QStringLiteral("footer"), defaultFooter);
        for (const char* name : {"margin_bottom", "margin_left", "margin_right", "margin_top"})
            key.writeString(QLatin1String(name), margin);
    } catch (const std::exception&) {
        // A damaged store keeps failing; the page-setup routines report it when they use it.
    }
}

// A '&' followed by a character is a code. A '&' as the last character is kept as text, and an
// unknown code keeps both characters. For example "&w&b&p" on page 1 gives {title, "", "1"}.
PageLine expandPageLine(const QString& codes, const PageFacts& facts)
{
    QString pieces[3];
    int piece = 0;
    const QLocale locale = QLocale::system();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        QString& out = pieces[piece];
        const QChar c = codes.at(i);
        if (c != QLatin1Char('&') || i + 1 == codes.size()) {
            out += c;
            continue;
        }
        const QChar code = codes.at(++i);
        switch (code.unicode()) {
        case u'w':
            out += facts.title;
            break;
        case u'u':
            out += facts.address;
            break;
        case u'p':
            out += QString::number(facts.page);
            break;
        case u'P':
            out += QString::number(facts.pageCount);
            break;
        case u'd':
            out += locale.toString(QDate::currentDate(), QLocale::ShortFormat);
            break;
        case u'D':
            out += locale.toString(QDate::currentDate(), QLocale::LongFormat);
            break;
        case u't':
            out += locale.toString(QTime::currentTime(), QLocale::ShortFormat);
            break;
        case u'T':
            out += QTime::currentTime().toString(QStringLiteral("HH:mm"));
            break;
        case u'&':
            out += QLatin1Char('&');
            break;
        // For example "a&bb&bc&bd" gives {"a", "b", "cd"}.
        case u'b':
            // Breaks beyond the second add to the right part.
            if (piece < 2)
                ++piece;
            break;
        default:
            out += c;
            out += code;
        }
    }
    // One break: left and right; two: left, centre and right.
    if (piece == 1)
        return {pieces[0], QString(), pieces[1]};
    return {pieces[0], pieces[1], pieces[2]};
}

// Both the header band and the footer band take room from the paper's margins. Each pair of
// opposite margins is then scaled down to fit half the paper: left 4 and right 4 on paper 10
// inches wide have room 5, scale 5/8, and end at 2.5 each.
QMarginsF PagePrinter::clampedMargins(const QPageLayout& paper) const
{
    const QSizeF size = paper.fullRect(QPageLayout::Inch).size();
    QMarginsF m = decoration_.margins;
    m.setTop(PageDecoration::defaultMargin);
    if (!decoration_.header.isEmpty())
        m.setTop(m.top() + bandHeight);
    if (!decoration_.footer.isEmpty())
        m.setBottom(m.bottom() + bandHeight);
    // Leave at least half the paper to the content.
    const auto fit = [](double& a, double& b, double extent) {
        const double room = extent / 2;
        // The a + b > 0 test keeps the scale from dividing by zero.
        if (a + b > room && a + b > 0) {
            const double scale = room / (a + b);
            a *= scale;
            b *= scale;
        }
    };
    double left = m.left(), right = m.right(), top = m.top(), bottom = m.bottom();
    fit(left, right, size.width());
    fit(top, bottom, size.height());
    return QMarginsF(left, top, right, bottom);
}

QPageLayout PagePrinter::contentLayout(const QPageLayout& paper) const
{
    // Keeps the paper's size and orientation and replaces its margins with the clamped ones, in
    // inches.
    QPageLayout layout(paper.pageSize(), paper.orientation(), QMarginsF(), QPageLayout::Inch);
    layout.setMargins(clampedMargins(paper));
    return layout;
}

namespace {

// Loading may finish later, so this waits up to 30 s for the status to leave Loading. It succeeds
// only with a ready document of at least one page.
bool loadPdf(QPdfDocument& document, QBuffer& buffer)
{
    document.load(&buffer);
    if (document.status() == QPdfDocument::Status::Loading) {
        QEventLoop loop;
        QObject::connect(&document, &QPdfDocument::statusChanged, &loop, [&] {
            if (document.status() != QPdfDocument::Status::Loading)
                loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0;
}

// Rendering resolution for the page images: the printer's, within bounds that keep the
// preview sharp and a page image of a high-resolution printer below some 40 MB.
int imageResolution(const QPrinter* printer)
{
    // For example a 600 dpi printer renders at 300, and a 72 dpi device renders at 150.
    return std::clamp(printer->resolution(), 150, 300);
}

} // namespace

bool PagePrinter::print(const QByteArray& pdf, QPrinter* printer, const PageFacts& facts) const
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    if (!loadPdf(document, buffer))
        return false;

    // The PDF pages already carry the margins, so painting starts at the paper's corner and not
    // inside the printer's own margins.
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // res converts PDF points (points / 72 × res) and inches (× res) into device units.
    const double res = printer->resolution();
    const int dpi = imageResolution(printer);
    const QMarginsF margins = clampedMargins(printer->pageLayout());
    const int pages = document.pageCount();
    // One face for Latin, Persian and digits: with a Persian face the digits of "صفحه 1 از 3"
    // and the spaces beside them come out too narrow to read apart.
    QFont font = painter.font();
    font.setFamilies({QStringLiteral("DejaVu Sans"), font.family()});
    font.setPointSizeF(9);
    painter.setFont(font);

    for (int page = 0; page < pages; ++page) {
        // A page that cannot be started ends the print with false.
        if (page > 0 && !printer->newPage())
            return false;
        const QSizeF points = document.pagePointSize(page);
        // The image is rendered at dpi and then scaled onto a target sized at the device's
        // resolution.
        const QImage image = document.render(page, (points * dpi / 72.0).toSize());
        const QRectF target(QPointF(0, 0), points * res / 72.0);
        painter.drawImage(target, image);

        // Each page gets its own number and count for the &p and &P codes.
        PageFacts pageFacts = facts;
        pageFacts.page = page + 1;
        pageFacts.pageCount = pages;
        const double left = margins.left() * res;
        const double width = target.width() - (margins.left() + margins.right()) * res;
        const double band = bandHeight * res;
        if (!decoration_.header.isEmpty()) {
            // The header band sits just above the content, inside the top margin that
            // clampedMargins enlarged by bandHeight.
            const QRectF rect(left, (margins.top() - bandHeight) * res, width, band);
            drawLine(painter, rect, expandPageLine(decoration_.header, pageFacts));
        }
        if (!decoration_.footer.isEmpty()) {
            // The footer band starts where the bottom margin starts, measured from the paper's
            // bottom edge.
            const QRectF rect(left, target.height() - margins.bottom() * res, width, band);
            drawLine(painter, rect, expandPageLine(decoration_.footer, pageFacts));
        }
    }
    return painter.end();
}

void PagePrinter::drawLine(QPainter& painter, const QRectF& band, const PageLine& line)
{
    if (line.isEmpty())
        return;
    QPaintEngine* engine = painter.paintEngine();
    // A real printer or a missing engine draws the text directly.
    if (!engine || engine->type() != QPaintEngine::Picture) {
        drawLineText(painter, band, line);
        return;
    }
    // A recording (the print preview's pages) replays each run of one direction on its own,
    // which moves the spaces at the edges of a Persian run beside a number or a Latin word to
    // the wrong side. The line is laid out whole into a picture at up to 300 dots per inch.
    const double dpi = painter.device()->logicalDpiX();
    // For example a 1200 dpi device gives a scale of 0.25, so the line is laid out at 300 dpi and
    // stretched onto the band.
    const double scale = dpi > 300 ? 300 / dpi : 1.0;
    QImage image((band.size() * scale).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    // The dots-per-meter value matches the image's scaled resolution, so the point-sized font
    // keeps its physical size in the image.
    const int dotsPerMeter = qRound(dpi * scale / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    {
        QPainter picture(&image);
        picture.setRenderHints(painter.renderHints());
        picture.setFont(painter.font());
        picture.setPen(painter.pen());
        drawLineText(picture, QRectF(QPointF(0, 0), QSizeF(image.size())), line);
    }
    // The transparent image covers only the band, so the page drawn below it shows through.
    painter.drawImage(band, image);
}

// All three pieces are drawn in the same band, each with absolute alignment, so left stays left
// even on a right-to-left device. When the pieces are together wider than the room, each is elided
// to its share: with room 100 and widths 80 and 40, the shares are 66.7 and 33.3.
void PagePrinter::drawLineText(QPainter& painter, const QRectF& band, const PageLine& line)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QString texts[3] = {line.left, line.centre, line.right};
    const Qt::Alignment aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    double widths[3];
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        widths[i] = metrics.horizontalAdvance(texts[i]);
        total += widths[i];
    }
    // Pieces too wide for the line together share it in proportion to their widths.
    const double gap = metrics.averageCharWidth() * 2;
    const double room = band.width() - 2 * gap;
    for (int i = 0; i < 3; ++i) {
        if (texts[i].isEmpty())
            continue;
        QString text = texts[i];
        if (total > room && total > 0)
            text = metrics.elidedText(text, Qt::ElideRight, room * widths[i] / total);
        // Each piece is forced to its own text's direction, so a Persian piece keeps right-to-left
        // order whatever the painter's layout direction is.
        const int direction =
            text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        painter.drawText(band,
                         int(aligns[i] | Qt::AlignAbsolute | Qt::AlignVCenter) | direction
                             | Qt::TextSingleLine,
                         text);
    }
}

// Hides the wait window and, when asked, puts the page setup back. Any exception from the data
// module is swallowed, which keeps the call noexcept.
void finishPendingPrint(bool restorePageSetup) noexcept
{
    try {
        TSoftwareControls& data = SoftwareControls();
        if (restorePageSetup)
            data.RestorePrintPageSetup();
        data.HideWaitWindow(nullptr);
    } catch (const std::exception&) {
        // No data module (the program is ending): there is nothing left to finish.
    }
}

} // namespace dorvina
