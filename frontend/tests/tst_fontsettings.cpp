#include "FontSettings.h"
#include "MakeDb.h"
#include "MessageBoxes.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace dorvina;

namespace {

// Answers the dialog from a list; nothing (cancel) when the list runs out. Records what the
// dialog was opened with.
class ScriptedFonts final : public FontChooser
{
public:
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
        Query q(controls->ADOConnection1);
        q.setSql(QStringLiteral("select FontName, FontSize, IsBold, IsItalic from FontSettings "
                                "where Id=1"));
        q.open();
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
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
    }

    void choices_are_stored_and_remembered_for_the_run()
    {
        ScriptedMessages messages;
        ScriptedFonts dialog;
        TDisplayFontChoice choice(dialog);
        const QString before = stored();

        // Cancel: nothing changes; the dialog opened with Tahoma 11 pixels, regular.
        QVERIFY(!choice.ChooseDisplayFont());
        QCOMPARE(stored(), before);
        QCOMPARE(dialog.opened.last().family(), QStringLiteral("Tahoma"));
        QCOMPARE(dialog.opened.last().pixelSize(), 11);
        QVERIFY(!dialog.opened.last().bold() && !dialog.opened.last().italic());

        dialog.answers = {font(QStringLiteral("B Nazanin"), 14, true, true),
                          font(QStringLiteral("Bahij's Font"), 12, false, false)};
        QVERIFY(choice.ChooseDisplayFont());
        QCOMPARE(stored(), QStringLiteral("B Nazanin|14|True|True"));
        // The next run of the dialog starts with the last choice.
        QVERIFY(choice.ChooseDisplayFont());
        QCOMPARE(dialog.opened.last().family(), QStringLiteral("B Nazanin"));
        QCOMPARE(stored(), QStringLiteral("Bahij's Font|12|False|False"));
        QVERIFY(messages.errors.isEmpty());
    }

    void without_row_one_the_choice_is_lost_quietly()
    {
        ScriptedMessages messages;
        controls->ADOConnection1.executeNative(QStringLiteral("DELETE FROM FontSettings"));
        ScriptedFonts dialog;
        dialog.answers = {font(QStringLiteral("Tahoma"), 10, false, true)};
        TDisplayFontChoice choice(dialog);
        QVERIFY(choice.ChooseDisplayFont());
        QCOMPARE(stored(), QStringLiteral("<no row>"));
        QVERIFY(messages.errors.isEmpty());
    }

    void sizes_in_whole_points()
    {
        QFont pixels(QStringLiteral("Tahoma"));
        pixels.setPixelSize(11);
        QCOMPARE(TDisplayFontChoice::wholePoints(pixels), 8);
        QFont points(QStringLiteral("Tahoma"));
        points.setPointSizeF(12.5);
        QCOMPARE(TDisplayFontChoice::wholePoints(points), 13);
    }

private:
    QTemporaryDir dir;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TSoftwareControls> controls;
};

QTEST_MAIN(TestFontSettings)
#include "tst_fontsettings.moc"
