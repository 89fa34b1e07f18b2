/*
 * Tests the HTML and font output of TSoftwareControls: FontSpan and FontDocument, built from the
 * FontSettings row with Id 1 of a test database, along with LineBreaksToBr, AddFindScript and
 * ApplyFontSettings. Module gives each test its own database, store directory, store and controls,
 * and sets the row's bold and italic flags before the test uses them. The expected font, Tahoma at
 * 14 points, comes from that fixture row.
 */
#include "FindScript.h"
#include "SoftwareControls.h"
#include "TestDatabase.h"
#include "UserStore.h"

#include <QFont>
#include <QGuiApplication>
#include <QTest>

using namespace dorvina;

namespace {

// Members are built in declaration order, so the fixture, directory and store exist before the
// controls that use them. The constructor body runs only after all of them are built.
struct Module
{
    // The flags are put into the SQL as text, and the callers pass "0" or "1".
    explicit Module(const char* bold = "1", const char* italic = "0")
    {
        controls.ADOConnection1.setConnectionString(fixture.connectionString());
        controls.ADOConnection1.execute(
            QStringLiteral("update FontSettings set IsBold=%1, IsItalic=%2 where Id=1")
                .arg(bold, italic));
    }
    test::TestDatabase fixture;
    QTemporaryDir storeDir;
    UserStore store{storeDir.filePath("registry.json")};
    TSoftwareControls controls{&store};
};

} // namespace

class TestRendering : public QObject
{
    Q_OBJECT
private slots:
    void span_and_document_data()
    {
        QTest::addColumn<QString>("bold");
        QTest::addColumn<QString>("italic");
        QTest::addColumn<QString>("span");
        // The bold tag goes outside the italic tag, one space comes before the font tag and two
        // spaces before its closing bracket.
        QTest::newRow("bold")
            << "1"
            << "0"
            << "<span dir=\"rtl\" style=\"text-align: justify\"><b> <font "
               "face=\"Tahoma\" style=\"font-size: 14pt\"  >abc</font></b></span>";
        QTest::newRow("bold and italic")
            << "1"
            << "1"
            << "<span dir=\"rtl\" style=\"text-align: justify\"><b><i> <font face=\"Tahoma\" "
               "style=\"font-size: 14pt\"  >abc</font></i></b></span>";
        QTest::newRow("neither") << "0"
                                 << "0"
                                 << "<span dir=\"rtl\" style=\"text-align: justify\"> <font "
                                    "face=\"Tahoma\" style=\"font-size: 14pt\"  >abc</font></span>";
    }
    // Each flag combination is checked in both the span and the document, since both are built
    // from the same row.
    void span_and_document()
    {
        QFETCH(QString, bold);
        QFETCH(QString, italic);
        QFETCH(QString, span);
        Module m(qPrintable(bold), qPrintable(italic));
        QCOMPARE(m.controls.FontSpan("abc", "rtl"), span);
        const QString doc = m.controls.FontDocument("abc", "rtl");
        // The document's head is fixed: the html tag, then the page policy, then the meta tags,
        // then the body tag.
        QVERIFY(doc.startsWith(
            "<html dir=\"rtl\">" + pagePolicyElement()
            + "<meta http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=windows-1256\"><meta http-equiv=\"Content-Language\" content=\"fa\"><body "
              "style=\"text-align: justify\">"));
        QVERIFY(doc.endsWith("</body></html>"));
        // The document wraps the body exactly as the span wraps its text.
        const QString spanInner =
            span.mid(span.indexOf('>') + 1).chopped(QString("</span>").size());
        QVERIFY(doc.contains(spanInner));
    }

    // The page's policy opens its head, ahead of the font's name and the body: nothing they
    // hold (a closed head, a policy of their own) comes before it.
    void policy_comes_first()
    {
        Module m;
        // The font name closes the head, so this checks that the policy still comes before text
        // taken from the database.
        m.controls.ADOConnection1.execute("update FontSettings set FontName='x\"></head>' "
                                          "where Id=1");
        const QString body = "</head><meta http-equiv=\"Content-Security-Policy\" "
                             "content=\"script-src *\"><script>alert(1)</script>";
        const QString doc = m.controls.FontDocument(body, "rtl");
        // The policy follows the html tag at once, so its index equals that tag's length.
        QCOMPARE(doc.indexOf(pagePolicyElement()), QString("<html dir=\"rtl\">").size());
        // indexOf finds the first occurrence, which must be the page's own policy, ahead of any
        // head close or policy supplied by the body.
        QVERIFY(doc.indexOf("Content-Security-Policy") < doc.indexOf("</head>"));
        QVERIFY(doc.indexOf("Content-Security-Policy") < doc.indexOf("<body"));
        QVERIFY(doc.indexOf("Content-Security-Policy") < doc.indexOf("x\">"));
        QVERIFY(doc.contains(body)); // the text itself is shown as given
        // The policy denies everything by default and admits scripts only by hash.
        QVERIFY(pagePolicy().startsWith("default-src 'none'; script-src 'sha256-"));
    }

    void missing_font_row_stops_the_rendering()
    {
        Module m;
        m.controls.ADOConnection1.execute("delete from FontSettings");
        // Without the row, FontDocument throws DbError and produces no page.
        QVERIFY_THROWS_EXCEPTION(DbError, m.controls.FontDocument("abc", "rtl"));
    }

    // These rows cover plain text and markup, and show how each kind of line break comes out.
    void line_breaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // A plain body's articles and notes would otherwise run together in one paragraph.
        QTest::newRow("plain text's breaks show") << "ماده 1\r\nتبصره\r\n\r\nماده 2"
                                                  << "ماده 1<br>تبصره<br><br>ماده 2";
        QTest::newRow("plain lone LF and CR") << "a\nb\rc"
                                              << "a<br>b<br>c";
        QTest::newRow("plain text keeps letters outside the code page") << "\u06C0\r\nb"
                                                                        << "\u06C0<br>b";
        QTest::newRow("markup gets <br>") << "x<HTML>a\r\nb</html>"
                                          << "x<HTML>a<br>b</html>";
        QTest::newRow("leading html counts as plain") << "Html <html>a\r\nb"
                                                      << "Html <html>a\r\nb";
        QTest::newRow("lone LF untouched") << " <html>a\nb"
                                           << " <html>a\nb";
        QTest::newRow("Persian markup") << "\r\n<html>ماده\r\nيک"
                                        << "<br><html>ماده<br>يک";
    }
    void line_breaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // The function is static, so no module or database is needed.
        QCOMPARE(TSoftwareControls::LineBreaksToBr(text), result);
    }

    void find_script_goes_first()
    {
        // The script goes first, and the body follows its closing tag unchanged.
        const QString page = TSoftwareControls::AddFindScript("body");
        QVERIFY(page.startsWith(findScript()));
        QVERIFY(page.endsWith("</script>body"));
    }

    void font_settings_applied()
    {
        int argc = 0;
        // QFont needs a QGuiApplication, which the appless main does not create, so this test
        // makes its own.
        QGuiApplication app(argc, nullptr);
        Module m("0", "1");
        QFont font("Serif", 9);
        font.setBold(true);
        m.controls.ApplyFontSettings(font);
        QCOMPARE(font.family(), QString("Tahoma"));
        QCOMPARE(font.pointSize(), 14);
        QVERIFY(font.bold()); // not bold in the row: the style keeps what it had
        QVERIFY(font.italic());

        // A fractional size makes the row unusable: the call throws and leaves the font's family
        // unchanged.
        m.controls.ADOConnection1.execute("update FontSettings set IsBold=1, IsItalic=0, "
                                          "FontSize='12.5' where Id=1");
        QFont other("Serif", 9);
        other.setItalic(true);
        other.setUnderline(true);
        QVERIFY_THROWS_EXCEPTION(DbError, m.controls.ApplyFontSettings(other));
        QCOMPARE(other.family(), QString("Serif")); // untouched when the row is unusable
        m.controls.ADOConnection1.execute("update FontSettings set FontSize=12 where Id=1");
        // With the row now bold only, bold is set and the earlier italic and underline are both
        // cleared.
        m.controls.ApplyFontSettings(other);
        QVERIFY(other.bold());
        QVERIFY(!other.italic()); // bold alone
        QVERIFY(!other.underline());
    }
};

// Creates no application object; the one test that needs a GUI application builds its own.
QTEST_APPLESS_MAIN(TestRendering)
#include "tst_rendering.moc"
