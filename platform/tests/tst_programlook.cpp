// What a Persian reader sees of the toolkit's own pieces: buttons and boxes in Persian, with
// nothing drawn over their texts, and the program's icon on every window.

#include "MessageBoxes.h"
#include "ProgramLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace dorvina;

class TestProgramLook : public QObject
{
    Q_OBJECT

    // Runs `check` on the message box that `show` opens, then closes the box.
    template<typename Show>
    static void inspectBox(Show show, const std::function<void(QMessageBox*)>& check)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = true;
            check(box);
            box->buttons().first()->click();
        });
        show();
        QVERIFY(seen);
    }

private slots:
    void initTestCase()
    {
        installProgramLook(*qApp);
    }

    void the_program_has_its_own_icon()
    {
        QVERIFY(!programIcon().isNull());
        QVERIFY(!programIcon().pixmap(64, 64).isNull());
        QVERIFY(!QApplication::windowIcon().pixmap(32, 32).isNull());
    }

    void message_boxes_speak_persian_without_pictures_over_the_captions()
    {
        WidgetMessages messages;
        inspectBox([&] { messages.error(QStringLiteral("پایگاه داده باز نشد")); },
                   [](QMessageBox* box) {
                       QAbstractButton* ok = box->button(QMessageBox::Ok);
                       QVERIFY(ok);
                       QCOMPARE(ok->text().remove(u'&'), QStringLiteral("تأیید"));
                       QVERIFY(ok->icon().isNull());
                       QCOMPARE(box->layoutDirection(), Qt::RightToLeft);
                   });
        inspectBox([&] { messages.question(QStringLiteral("حذف شود؟")); },
                   [](QMessageBox* box) {
                       QCOMPARE(box->button(QMessageBox::Yes)->text().remove(u'&'),
                                QStringLiteral("بله"));
                       QCOMPARE(box->button(QMessageBox::No)->text().remove(u'&'),
                                QStringLiteral("نه"));
                   });
    }
};

QTEST_MAIN(TestProgramLook)
#include "tst_programlook.moc"
