#include "PrintPreview.h"

#include "MessageBoxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

namespace dorvina {

const QString kPrintPreviewCaption = QStringLiteral("پیش نمایش چاپ");

namespace {

// Keeps the window's printer until the window's own parts, which paint on it, are gone: as the
// window's last child it is deleted after them.
class PrinterKeeper final : public QObject
{
public:
    PrinterKeeper(std::unique_ptr<QPrinter> printer, QObject* window)
        : QObject(window), m_printer(std::move(printer))
    {
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace

std::unique_ptr<QPrinter> previewPrinter(QPageLayout::Orientation orientation)
{
    auto printer = std::make_unique<QPrinter>();
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(orientation);
    return printer;
}

QPrintPreviewDialog* openPrintPreview(QWidget* parent, std::unique_ptr<QPrinter> printer,
                                      std::function<void(QPrinter*)> paint)
{
    // The window reads its printer's orientation once, when it is made, to check one of its
    // orientation buttons: the printer has its page before the window exists.
    auto* dialog = new QPrintPreviewDialog(printer.get(), parent);
    new PrinterKeeper(std::move(printer), dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(kPrintPreviewCaption);
    dialog->setLayoutDirection(Qt::RightToLeft);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [paint = std::move(paint)](QPrinter* target) {
                         guarded([&] { paint(target); });
                     });
    // Maximised, with the whole page in view: the preview works out its zoom from the size it
    // has when shown, which before the window is laid out is a few pixels.
    // The available area first, for a desktop whose window manager does not maximise.
    if (QScreen* screen = parent ? parent->screen() : nullptr)
        dialog->setGeometry(screen->availableGeometry());
    dialog->showMaximized();
    if (auto* pages = dialog->findChild<QPrintPreviewWidget*>()) {
        pages->setZoomMode(QPrintPreviewWidget::FitInView);
        QTimer::singleShot(0, pages, [pages] { pages->fitInView(); });
    }
    return dialog;
}

QAction* printPreviewOrientationButton(QPrintPreviewDialog* dialog,
                                       QPageLayout::Orientation orientation)
{
    // The window names its buttons only by their (translated) captions.
    const QString caption = QCoreApplication::translate(
        "QPrintPreviewDialog", orientation == QPageLayout::Landscape ? "Landscape" : "Portrait");
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->text() == caption)
            return action;
    return nullptr;
}

bool hasPrintTarget(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat || !printer.outputFileName().isEmpty();
}

} // namespace dorvina
