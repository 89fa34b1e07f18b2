// The program's print preview: it opens on its printer's page with the orientation button that
// says so, and turning the paper in it has the pages painted anew on the turned paper.

#include "MessageBoxes.h"
#include "PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

namespace {

// The shapes of the pages the window shows: true for a page wider than high.
QList<bool> shownPagesWide(QPrintPreviewDialog* dialog)
{
    QList<bool> wide;
    const auto* view = dialog->findChild<QGraphicsView*>();
    // With no view or scene the list is empty, which fails every comparison against two pages.
    if (!view || !view->scene())
        return wide;
    // Items without a parent are taken as pages; their child items are skipped.
    for (const QGraphicsItem* page : view->scene()->items())
        if (!page->parentItem())
            wide << (page->boundingRect().width() > page->boundingRect().height());
    return wide;
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT

private slots:
    // Runs the test once from each starting orientation.
    void opens_on_its_page_and_turns_it_data()
    {
        QTest::addColumn<QPageLayout::Orientation>("start");
        QTest::newRow("portrait") << QPageLayout::Portrait;
        QTest::newRow("landscape") << QPageLayout::Landscape;
    }
    void opens_on_its_page_and_turns_it()
    {
        QFETCH(QPageLayout::Orientation, start);
        const auto other =
            start == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The shown owner gives the preview a parent window.
        QWidget owner;
        owner.show();
        QList<QPageLayout::Orientation> painted;
        // A QPointer becomes null once the dialog is deleted, which the end of the test waits for.
        const QPointer<QPrintPreviewDialog> dialog =
            openPrintPreview(&owner, previewPrinter(start), [&](QPrinter* printer) {
                painted << printer->pageLayout().orientation();
                QPainter painter(printer);
                painter.drawRect(QRect(10, 10, 100, 50));
                printer->newPage();
                painter.drawRect(QRect(10, 10, 50, 100));
            });
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), kPrintPreviewCaption);
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        QVERIFY(dialog->windowState() & Qt::WindowMaximized);

        QAction* startButton = printPreviewOrientationButton(dialog, start);
        QAction* otherButton = printPreviewOrientationButton(dialog, other);
        QVERIFY(startButton && otherButton);
        QVERIFY(startButton->isChecked());
        QVERIFY(!otherButton->isChecked());
        // Opening paints exactly once, on the printer's starting orientation.
        QCOMPARE(painted, QList{start});
        // Both pages must be wide exactly when the start is landscape.
        QCOMPARE(shownPagesWide(dialog), QList<bool>(2, start == QPageLayout::Landscape));

        // Triggering the other button must check it, turn the printer's layout, and paint once
        // more on the turned paper.
        otherButton->trigger();
        QVERIFY(otherButton->isChecked());
        QCOMPARE(dialog->printer()->pageLayout().orientation(), other);
        QCOMPARE(painted, (QList{start, other}));
        QCOMPARE(shownPagesWide(dialog), QList<bool>(2, other == QPageLayout::Landscape));

        dialog->close();
        // Polls until the dialog is deleted after closing.
        QTRY_VERIFY(dialog.isNull());
    }

    // A failure while painting is the guard's: the error box, and the window stays.
    void a_failing_paint_is_reported()
    {
        // Errors reported while this object exists are collected in messages.errors and checked
        // below.
        ScriptedMessages messages;
        const QPointer<QPrintPreviewDialog> dialog =
            openPrintPreview(nullptr, previewPrinter(QPageLayout::Portrait),
                             [](QPrinter*) { throw std::runtime_error("no pages"); });
        // The thrown exception must not close the dialog or escape the call.
        QVERIFY(dialog && dialog->isVisible());
        // Exactly one error is reported, and it carries the exception's text.
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY(messages.errors.first().contains(QStringLiteral("no pages")));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void print_targets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("target");
        QTest::newRow("no printer and no file") << QString() << false;
        QTest::newRow("a file") << QStringLiteral("chart.pdf") << true;
    }
    void print_targets()
    {
        QFETCH(QString, file);
        QFETCH(bool, target);
        QTemporaryDir dir;
        QPrinter printer;
        // A PDF printer with no output file has no target: hasPrintTarget is false and
        // painter.begin fails, which is the first data row.
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (!file.isEmpty())
            printer.setOutputFileName(dir.filePath(file));
        QCOMPARE(hasPrintTarget(printer), target);
        QPainter painter;
        // Checks that hasPrintTarget agrees with whether painting can actually start.
        QCOMPARE(painter.begin(&printer), target);
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
