// The file dialog as a Persian reader meets it when saving a chart: its words in Persian, and
// Latin file names as written, not turned around by the right-to-left layout.

#include "FileDialogs.h"
#include "ProgramLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dorvina;

namespace {

// One listed entry: the model's text for each of its columns, plus the name as the list view's
// delegate would draw it.
struct Row
{
    QString name, shownName, size, kind, date;
};

// Used to check that sizes and dates came out with no ASCII letter left in them.
bool hasLatinLetter(const QString& text)
{
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    // The look is installed once for every test, so the dialog checked below appears with the
    // program's words and layout.
    void initTestCase() { installProgramLook(*qApp); }

    void saving_speaks_persian_and_keeps_latin_names_as_written()
    {
        // The folder is expected to hold exactly two entries: one subfolder and one 3000-byte file
        // whose size text is checked for a kilobyte unit.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("old-charts")));
        QFile file(dir.filePath(QStringLiteral("01-start.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'x'));
        file.close();

        // The dialog is modal and gone by the time askSaveFileName returns, so whatever it shows
        // is copied here first. Each default is the opposite of the expected value, so a callback
        // that never ran cannot pass.
        struct Seen
        {
            bool open = false, listed = false;
            QList<Row> rows;
            QString nameLabel, saveButton;
            Qt::LayoutDirection dialog = Qt::LeftToRight, nameBox = Qt::RightToLeft;
        } seen;
        // A zero-delay timer fires once the modal dialog's own event loop runs, which lets the
        // test act inside the dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen.open = true;
            seen.dialog = dialog->layoutDirection();
            auto* tree = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
            auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // If any expected child is missing, the dialog is rejected so the call returns;
            // seen.listed then stays false and the test fails instead of hanging.
            if (!tree || !list || !nameBox) {
                dialog->reject();
                return;
            }
            // The folder is read in the background.
            QAbstractItemModel* model = tree->model();
            // Processes events for up to 10 seconds until the folder model lists both entries.
            seen.listed =
                QTest::qWaitFor([&] { return model->rowCount(tree->rootIndex()) == 2; }, 10000);
            // The delegate's displayText gives the drawn form of a name. Without a
            // QStyledItemDelegate, the shown name stays empty and the isolate check below fails.
            auto* names = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
            for (int r = 0; r < model->rowCount(tree->rootIndex()); ++r) {
                const auto cell = [&](int column) {
                    return model->index(r, column, tree->rootIndex()).data().toString();
                };
                seen.rows << Row{cell(0),
                                 names ? names->displayText(cell(0), QLocale()) : QString(),
                                 cell(1), cell(2), cell(3)};
            }
            // The ampersand is removed so that a mnemonic marker does not affect the comparison.
            if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
                seen.nameLabel = label->text().remove(u'&');
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                seen.saveButton = buttons->buttons().value(0)->text().remove(u'&');
            seen.nameBox = nameBox->layoutDirection();
            // A name with the other filter's extension is typed in, then accept is invoked by
            // name. The returned path must then be exactly this name inside the folder.
            nameBox->setText(QStringLiteral("chart.svg"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // The start file is passed as the suggested name, so the dialog opens in the temporary
        // folder.
        const QString chosen = askSaveFileName(nullptr, QStringLiteral("ذخیره نمودار"),
                                               dir.filePath(QStringLiteral("01-start.png")),
                                               QStringLiteral("PNG (*.png);;SVG (*.svg)"));
        QVERIFY(seen.open);
        QVERIFY(seen.listed);
        QCOMPARE(chosen, dir.filePath(QStringLiteral("chart.svg")));

        QCOMPARE(seen.dialog, Qt::RightToLeft);
        QCOMPARE(seen.nameBox, Qt::LeftToRight);
        QCOMPARE(seen.nameLabel, QStringLiteral("نام پرونده:"));
        QCOMPARE(seen.saveButton, QStringLiteral("ذخیره"));

        QCOMPARE(seen.rows.size(), 2);
        // Sorted by name because the model's order is not fixed. '0' sorts before 'o', so the file
        // comes first and the folder second.
        std::sort(seen.rows.begin(), seen.rows.end(),
                  [](const Row& a, const Row& b) { return a.name < b.name; });
        const Row& file1 = seen.rows.at(0);
        const Row& folder = seen.rows.at(1);
        // The name as the dialog takes it is the file's; it is drawn isolated, in its own direction.
        QCOMPARE(file1.name, QStringLiteral("01-start.png"));
        // U+2068 and U+2069 are the Unicode first-strong isolate and pop directional isolate
        // marks, which keep a Latin name in its own direction inside right-to-left text.
        QCOMPARE(file1.shownName, QChar(0x2068) + file1.name + QChar(0x2069));
        QCOMPARE(folder.kind, QStringLiteral("پوشه"));
        // A folder has no size text.
        QCOMPARE(folder.size, QString());
        QVERIFY2(file1.size.endsWith(QStringLiteral("کیلوبایت")), qPrintable(file1.size));
        QVERIFY2(file1.kind.startsWith(QStringLiteral("پرونده")) && file1.kind.contains("PNG"),
                 qPrintable(file1.kind));
        // The date must be present, yet written without any ASCII letter.
        QVERIFY2(!file1.date.isEmpty() && !hasLatinLetter(file1.date), qPrintable(file1.date));
        QVERIFY2(!hasLatinLetter(file1.size), qPrintable(file1.size));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
