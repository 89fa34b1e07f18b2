#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace dorvina {

// The caption of every print preview window.
extern const QString kPrintPreviewCaption; // "پیش نمایش چاپ"

// A printer for a preview: the default printer of the system (or none, see hasPrintTarget), A4,
// in `orientation`.
std::unique_ptr<QPrinter> previewPrinter(QPageLayout::Orientation orientation);

// Opens the program's print preview: Persian, right to left, maximised with the whole page in
// view. The window takes `printer`, whose page it starts from: the window's orientation
// buttons show that page's orientation, and choosing the other one turns the paper and has the
// pages painted anew. `paint` paints every page onto the printer the window hands it, in that
// printer's page layout; it runs under the handler guard. The window deletes itself (and the
// printer) when closed.
QPrintPreviewDialog* openPrintPreview(QWidget* parent, std::unique_ptr<QPrinter> printer,
                                      std::function<void(QPrinter*)> paint);

// The window's button that turns the paper to `orientation` (checked while the paper is so).
QAction* printPreviewOrientationButton(QPrintPreviewDialog* dialog,
                                       QPageLayout::Orientation orientation);

// Whether painting on `printer` can work at all: it is a printer of the system, or it writes
// to a named file. Without any printer installed the toolkit falls back to a PDF writer with
// no file, on which painting fails.
bool hasPrintTarget(const QPrinter& printer);

} // namespace dorvina
