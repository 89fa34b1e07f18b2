#include "Codec1256.h"
#include "FindScript.h"

#include <QFile>
#include <QTest>

using namespace dorvina;

// The fixed pages carry a copy of the find script and the page policy that admits it: a
// changed script must reach them too, or the find bar stops working in them.
class TestHtmlPages : public QObject
{
    Q_OBJECT
private slots:
    void pages_carry_the_current_find_script_data()
    {
        QTest::addColumn<QString>("page");
        for (const char* page : {"about.htm", "Help.htm", "Cheshmandaz.htm", "siasat.htm",
                                 "abouttarvand.htm", "Terminology.htm"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }
    void pages_carry_the_current_find_script()
    {
        QFETCH(QString, page);
        QFile file(QFINDTESTDATA("../../HtmlPages/" + page));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains(cp1256::fromUnicode(findScript())));
        // The same policy as the generated pages, first in the head: a link or handler in a
        // page runs no script but the find script.
        QVERIFY(bytes.startsWith("<html dir=\"rtl\">\n<head>\n" + pagePolicyElement().toLatin1()
                                 + '\n'));
        QVERIFY(bytes.contains("charset=windows-1256"));
        QVERIFY(bytes.contains("dir=\"rtl\""));
    }
};

QTEST_APPLESS_MAIN(TestHtmlPages)
#include "tst_htmlpages.moc"
