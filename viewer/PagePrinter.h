#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

#include <utility>

class QPainter;
class QPrinter;
class QRectF;

namespace dorvina {

class UserStore;

// What a print takes from the browser's page setup: the header and footer lines, written in
// the page-setup codes, and the margins.
//
// Codes: "&w" the window title, "&u" the address, "&p" the page number, "&P" the page count,
// "&d" the date, "&t" the time, "&&" one "&", "&b" the break: text before the first break
// stands at the left, after it at the right; with two breaks the middle part is centred. Any
// other "&" is kept as written.
struct PageDecoration
{
    QString header;
    QString footer;
    QMarginsF margins; // inches

    static const QString defaultHeader;           // "&w&b"
    static const QString defaultFooter;           // "&p / &P"
    static constexpr double defaultMargin = 0.75; // inches
    // The page setup has no top margin: the top always keeps the default.

    static PageDecoration defaults();
    // The page setup of `store` (never created here). A value that is missing, not text, or
    // (for a margin) not a non-negative number keeps its default; an unreadable store gives
    // the defaults. Reading never shows a message: the page-setup routines report store
    // errors themselves.
    static PageDecoration fromStore(UserStore& store);
    // The browser owns its page setup the way a system browser does: the first browser of an
    // account creates the key with the browser's defaults (header, footer, the margins), so
    // that the program's own values can go in around its prints. An existing key is left as it
    // is; a store that cannot be read or written is left alone without a message.
    static void ensureInStore(UserStore& store) noexcept;
};

// A header or footer line with its codes replaced.
struct PageLine
{
    QString left;
    QString centre;
    QString right;

    bool isEmpty() const { return left.isEmpty() && centre.isEmpty() && right.isEmpty(); }
};

struct PageFacts
{
    QString title;
    QString address;
    int page = 1;
    int pageCount = 1;
};

PageLine expandPageLine(const QString& codes, const PageFacts& facts);

// Prints a document rendered page by page (a PDF) with a header and a footer line on every
// page.
class PagePrinter
{
public:
    // Height of the header or footer band, inches. The band lies inside the margins' rectangle:
    // the content is rendered with the margin enlarged by the band.
    static constexpr double bandHeight = 0.35;

    explicit PagePrinter(PageDecoration decoration) : decoration_(std::move(decoration)) {}

    const PageDecoration& decoration() const { return decoration_; }

    // The layout to render the document with for `printer`: its paper and orientation, the
    // decoration's margins enlarged by the bands of the non-empty lines, clamped so that some
    // content area remains.
    QPageLayout contentLayout(const QPageLayout& paper) const;

    // Paints every page of `pdf` (rendered with contentLayout) onto `printer`, whole pages
    // over the paper, then the header and footer lines. False when the PDF cannot be read or
    // the printer cannot be painted on. The printer is switched to full-page mode.
    bool print(const QByteArray& pdf, QPrinter* printer, const PageFacts& facts) const;

    // Draws one line into `band`: each piece laid out in its own direction (right to left
    // when its text starts so), so mixed Persian and Latin pieces read correctly.
    static void drawLine(QPainter& painter, const QRectF& band, const PageLine& line);

private:
    static void drawLineText(QPainter& painter, const QRectF& band, const PageLine& line);
    QMarginsF clampedMargins(const QPageLayout& paper) const;

    PageDecoration decoration_;
};

// For a screen that goes before its print tick: hides the wait window and, when the print
// had put the program's page setup into the user's store, puts the user's back. Never throws
// (it runs in destructors); without a data module it does nothing.
void finishPendingPrint(bool restorePageSetup) noexcept;

} // namespace dorvina
