/*
 * Checks how the display-font choice is read, offered and stored, using a generated demo database.
 * ScriptedFonts stands in for the font dialog so each call has a fixed answer and records the font
 * it was opened with. stored() reads row Id=1 of FontSettings back as text to see what was
 * written. initTestCase builds the database and user store, installs the software controls and
 * points their connection at the file, so every test shares one database in a temporary directory.
 * QtTest runs the slots in declaration order, so the row deleted by the second test stays gone for
 * the tests after it.
 */
#include "FontSettings.h"
#include "Fonts.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dorvina;

namespace {

// Answers the dialog from a list; nothing (cancel) when the list runs out. Records what the
// dialog was opened with.
class ScriptedFonts final : public FontChooser
{
public:
    // Records the initial font before answering, so a cancelled call still shows in opened.
    // Answers are taken from the front, one per call.
    std::optional<QFont> chooseFont(const QFont& initial) override
    {
        opened << initial;
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    QList<QFont> answers;
    QList<QFont> opened;
};

// Sets the size in points, not pixels, so a stored size such as 14 reads back as the same number.
QFont font(const QString& family, int points, bool bold, bool italic)
{
    QFont f(family);
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

class TestFontSettings : public QObject
{
    Q_OBJECT

    QString stored()
    {
        // Gives the four columns of row 1 joined with '|', for example "Name|14|True|True", with
        // the booleans as the text True or False.
        Query q(controls->ADOConnection1);
        q.setSql(QStringLiteral("select FontName, FontSize, IsBold, IsItalic from FontSettings "
                                "where Id=1"));
        q.open();
        // A missing row gives a marker rather than empty fields, so a deleted row cannot be
        // mistaken for blank values.
        if (q.isEmpty())
            return QStringLiteral("<no row>");
        return QStringList({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                            q.field(3).asString()})
            .join(u'|');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("Db.mdb");
        demo::CorpusOptions options;
        options.rules = 50;
        demo::makeDatabase(path, options, true);
        store = std::make_unique<UserStore>(dir.filePath("registry.json"));
        controls = std::make_unique<TSoftwareControls>(store.get());
        // TDisplayFontChoice is given only the dialog, so it reaches the database through these
        // installed controls.
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
    }

    void choices_are_stored_and_remembered_for_the_run()
    {
        ScriptedMessages messages;
        ScriptedFonts dialog;
        TDisplayFontChoice choice(dialog);
        // Snapshot taken before any choice, so the cancel case can show that nothing was written,
        // whatever the row held before.
        const QString before = stored();

        // Cancel: nothing changes; the dialog opened with Tahoma 11 pixels, regular (or the
        // installed Persian font that stands for Tahoma).
        QVERIFY(!choice.ChooseDisplayFont());
        QCOMPARE(stored(), before);
        QCOMPARE(dialog.opened.last().family(), persianFamilyFor(QStringLiteral("Tahoma")));
        // Checked as a pixel size: the default is given in pixels, and a font sized in pixels
        // reports -1 from pointSize.
        QCOMPARE(dialog.opened.last().pixelSize(), 11);
        QVERIFY(!dialog.opened.last().bold() && !dialog.opened.last().italic());

        // Two queued answers: the next call takes the first, and the call after it takes the
        // second while opening on the first.
        dialog.answers = {font(QStringLiteral("B Nazanin"), 14, true, true),
                          font(QStringLiteral("Bahij's Font"), 12, false, false)};
        QVERIFY(choice.ChooseDisplayFont());
        // The size is stored as whole points and bold and italic as True or False.
        QCOMPARE(stored(), QStringLiteral("B Nazanin|14|True|True"));
        // The next run of the dialog starts with the last choice.
        QVERIFY(choice.ChooseDisplayFont());
        // The second accepted call opened on the first answer, so the choice is remembered for the
        // run and not only written to the table.
        QCOMPARE(dialog.opened.last().family(), QStringLiteral("B Nazanin"));
        QCOMPARE(stored(), QStringLiteral("Bahij's Font|12|False|False"));
        QVERIFY(messages.errors.isEmpty());
    }

    void without_row_one_the_choice_is_lost_quietly()
    {
        ScriptedMessages messages;
        // With every row deleted, the choice still counts as accepted. Nothing is inserted and no
        // error is reported, as the checks below show.
        controls->ADOConnection1.executeNative(QStringLiteral("DELETE FROM FontSettings"));
        ScriptedFonts dialog;
        dialog.answers = {font(QStringLiteral("Tahoma"), 10, false, true)};
        TDisplayFontChoice choice(dialog);
        QVERIFY(choice.ChooseDisplayFont());
        QCOMPARE(stored(), QStringLiteral("<no row>"));
        QVERIFY(messages.errors.isEmpty());
    }

    // The toolkit's dialog itself, read while it is open and then cancelled: what a user who
    // just presses OK would store, and what the dialog offers.
    void the_dialog_starts_on_an_installed_persian_font_and_offers_name_style_and_size()
    {
        ScriptedMessages messages;
        const QString before = stored();
        DialogFontChooser real;
        TDisplayFontChoice choice(real);
        struct Seen
        {
            bool open = false;
            QFont font;
            QStringList families, sample, offered;
            Qt::LayoutDirection direction = Qt::LeftToRight;
        } seen;
        // A zero-delay timer only fires once the dialog's own event loop runs, so the dialog is
        // the active modal widget by then. If no dialog is open, the lambda returns and seen.open
        // stays false, which fails the check below.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen.open = true;
            seen.font = dialog->currentFont();
            seen.direction = dialog->layoutDirection();
            // The family list comes first of the dialog's lists.
            if (auto* list = qobject_cast<QStringListModel*>(
                    dialog->findChild<QListView*>()->model()))
                seen.families = list->stringList();
            // The sample is found by the object name the toolkit gives its sample line edit, and
            // exactly one is expected.
            for (auto* edit : dialog->findChildren<QLineEdit*>(
                     QStringLiteral("qt_fontDialog_sampleEdit")))
                seen.sample << edit->text();
            // Only controls visible to the dialog are counted, so hidden effect or writing-system
            // controls leave the list empty.
            for (auto* box : dialog->findChildren<QCheckBox*>())
                if (box->isVisibleTo(dialog))
                    seen.offered << box->text();
            for (auto* combo : dialog->findChildren<QComboBox*>())
                if (combo->isVisibleTo(dialog))
                    seen.offered << combo->currentText();
            // Rejecting makes ChooseDisplayFont return false, the same as a cancel.
            dialog->reject();
        });
        QVERIFY(!choice.ChooseDisplayFont());
        QVERIFY(seen.open);
        QCOMPARE(stored(), before);
        QVERIFY(messages.errors.isEmpty());

        const QString family = seen.font.family();
        // The starting family must be installed and must support the Arabic writing system.
        QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
        QVERIFY2(QFontDatabase::writingSystems(family).contains(QFontDatabase::Arabic),
                 qPrintable(family));
        QVERIFY(!seen.font.bold() && !seen.font.italic());
        QCOMPARE(seen.font.weight(), QFont::Normal);
        // The dialog counts in whole points: 11 pixels are 8 points, drawn 11 pixels high.
        QCOMPARE(seen.font.pointSize(), TDisplayFontChoice::wholePoints(choice.FontDialog1()));
        QCOMPARE(QFontInfo(seen.font).pixelSize(), 11);
        // Only fonts that write Persian are listed, over a Persian sample.
        QVERIFY(seen.families.contains(family));
        for (const QString& listed : seen.families)
            QVERIFY2(QFontDatabase::writingSystems(listed).contains(QFontDatabase::Arabic),
                     qPrintable(listed));
        QCOMPARE(seen.sample.size(), 1);
        QVERIFY2(seen.sample.first().contains(QStringLiteral("مصوبات")),
                 qPrintable(seen.sample.first()));
        // No underline, strike-out or writing system to choose.
        QVERIFY2(seen.offered.isEmpty(), qPrintable(seen.offered.join(u'|')));
        // The dialog itself is laid out right to left.
        QCOMPARE(seen.direction, Qt::RightToLeft);
    }

    void sizes_in_whole_points()
    {
        QFont pixels(QStringLiteral("Tahoma"));
        pixels.setPixelSize(11);
        // 11 pixels come out as 8 whole points.
        QCOMPARE(TDisplayFontChoice::wholePoints(pixels), 8);
        QFont points(QStringLiteral("Tahoma"));
        points.setPointSizeF(12.5);
        // 12.5 points round up to 13, so fractional point sizes are rounded, not truncated.
        QCOMPARE(TDisplayFontChoice::wholePoints(points), 13);
    }

private:
    QTemporaryDir dir;
    std::unique_ptr<UserStore> store;
    // Declared after store, so it is destroyed first. The controls were built on store.get().
    std::unique_ptr<TSoftwareControls> controls;
};

QTEST_MAIN(TestFontSettings)
#include "tst_fontsettings.moc"
