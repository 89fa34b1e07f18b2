// The find script in a real Chromium page (Qt WebEngine), loaded the way the rule viewer loads
// a rule: a windows-1256 document with the script in front of the text.

#include "Codec1256.h"
#include "FindScript.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>
#include <optional>

using namespace dorvina;

namespace {

// Records the page's alerts instead of showing them; the alert returns at once.
class RecordingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList alerts;

protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override { alerts << msg; }
};

// The word occurs three times, each in its own marked element; the third is split by markup.
// Lines are joined by <br> as the viewer's line-break conversion leaves them.
const QString kBody = QStringLiteral(
    u"مقدمه: این متن برای آزمودن جستجو در صفحه نوشته شده است.<br>"
    u"<span id=\"w1\">بودجه</span> سالانه را دولت پیشنهاد "
    u"می‌کند.<br>"
    u"تصویب <span id=\"w2\">بودجه</span> با مجلس است.<br>"
    u"اصلاحیه <span id=\"w3\">بو<b>دجه</b></span> نیز همین راه را "
    u"می‌رود.<br>"
    u"<span id=\"quote\">نشانی \"الف\\ب\" در پرونده</span> ثبت است.<br>"
    u"<span id=\"meta\">بند (ج).</span> و <span id=\"latin\">Article SEVEN</span><br>"
    u"<span id=\"space\">حکم\r\n   دادگاه</span> صادر شد.");

const QString kWord = QStringLiteral(u"بودجه");

// The marked element around the selection and the selected text, as "id|text".
const QString kSelectionProbe = QStringLiteral("(function () {"
                                               "  var s = window.getSelection();"
                                               "  if (!s.rangeCount) return '|';"
                                               "  var n = s.getRangeAt(0).commonAncestorContainer;"
                                               "  if (n.nodeType != 1) n = n.parentElement;"
                                               "  n = n.closest('[id]');"
                                               "  return (n ? n.id : '') + '|' + s.toString();"
                                               "})()");

QString jsString(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

class TestFindScript : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<RecordingPage> page;

    QVariant evaluate(const QString& js)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(js, [result](const QVariant& value) { *result = value; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000))
            return QStringLiteral("<no answer>");
        return **result;
    }

    // Calls a page function with a term; "ok" unless it threw.
    QString call(const char* function, const QString& term)
    {
        return evaluate(QStringLiteral("(function () { try { %1(%2); return 'ok'; }"
                                       " catch (e) { return 'error: ' + e; } })()")
                            .arg(QLatin1String(function), jsString(term)))
            .toString();
    }

    QString selection() { return evaluate(kSelectionProbe).toString(); }

private slots:
    void initTestCase()
    {
        profile = std::make_unique<QWebEngineProfile>(); // off the record
        page = std::make_unique<RecordingPage>(profile.get());
    }

    void cleanupTestCase()
    {
        page.reset();
        profile.reset();
    }

    // A fresh page for every case: the script's state lives in the page.
    void init()
    {
        const QString html =
            QStringLiteral("<html dir=\"rtl\"><meta http-equiv=\"Content-Type\" "
                           "content=\"text/html; charset=windows-1256\">"
                           "<body style=\"text-align: justify\"><b> <font face=\"Tahoma\" "
                           "style=\"font-size: 14pt\"  >")
            + findScript() + kBody + QStringLiteral("</font></b></body></html>");
        QSignalSpy loaded(page.get(), &QWebEnginePage::loadFinished);
        page->setContent(cp1256::fromUnicode(html),
                         QStringLiteral("text/html;charset=windows-1256"));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        page->alerts.clear();
    }

    void scriptElement()
    {
        const QString script = findScript();
        QVERIFY(script.startsWith(
            QStringLiteral("<SCRIPT TYPE=\"text/javascript\" LANGUAGE=\"JavaScript\">")));
        QVERIFY(script.endsWith(QStringLiteral("</script>")));
        QCOMPARE(script.indexOf(QStringLiteral("</"), 0, Qt::CaseInsensitive), script.size() - 9);
        // Nothing is lost in the page's code page.
        QCOMPARE(cp1256::fit(script), script);
    }

    void stepsForwardAndBack()
    {
        QCOMPARE(evaluate(QStringLiteral("TRange != null && finds == 0 && bookmark.length == 0"
                                         " && typeof strFound == 'undefined'")),
                 QVariant(true));
        const QString hit1 = QStringLiteral("w1|") + kWord;
        const QString hit2 = QStringLiteral("w2|") + kWord;
        const QString hit3 = QStringLiteral("w3|") + kWord;

        // Back before any hit: nothing happens.
        QCOMPARE(call("findStringprv", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), QStringLiteral("|"));

        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), hit1);
        // Back right after the first hit: nothing happens.
        QCOMPARE(call("findStringprv", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), hit1);

        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), hit2);
        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), hit3);
        QCOMPARE(call("findStringprv", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), hit2);
        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), hit3);
        // After the last hit the search starts over at the first.
        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), hit1);
        QVERIFY(page->alerts.isEmpty());
    }

    // The match is the selection, which Chromium draws pale grey while the find bar has the
    // focus: after a find it is drawn dark on orange, until the reader presses a mouse button
    // in the page to select something of their own.
    void theMatchStandsOutUntilTheReaderClicks()
    {
        const QString probe = QStringLiteral(
            "(function () { var s = getComputedStyle(document.getElementById('w1'), "
            "'::selection'); return s.backgroundColor + '|' + s.color; })()");
        const QString found = QStringLiteral("rgb(255, 150, 50)|rgb(0, 0, 0)");
        QVERIFY(evaluate(probe).toString() != found);
        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(selection(), QStringLiteral("w1|") + kWord);
        QCOMPARE(evaluate(probe).toString(), found);
        // Stepping on keeps it.
        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(evaluate(probe).toString(), found);
        evaluate(QStringLiteral("document.getElementById('w2').dispatchEvent("
                                "new MouseEvent('mousedown', {bubbles: true})), 0"));
        QVERIFY(evaluate(probe).toString() != found);
        // The text the find searches is unchanged by the sheet it added.
        QCOMPARE(call("findString", QStringLiteral("selection")), QStringLiteral("ok"));
        QCOMPARE(page->alerts.size(), 1);
    }

    void findsLiterally_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("hit");
        QTest::newRow("quote and backslash")
            << QStringLiteral(u"\"الف\\ب\"") << QStringLiteral(u"quote|\"الف\\ب\"");
        QTest::newRow("pattern characters")
            << QStringLiteral(u"(ج).") << QStringLiteral(u"meta|(ج).");
        QTest::newRow("other letter case")
            << QStringLiteral("seven") << QStringLiteral("latin|SEVEN");
        QTest::newRow("space matches a line break in the source")
            << QStringLiteral(u"حکم دادگاه") << QStringLiteral(u"space|حکم دادگاه");
    }

    // Terms and texts go through windows-1256 as the find bar and the page do (Persian yeh
    // becomes Arabic yeh).
    void findsLiterally()
    {
        QFETCH(QString, term);
        QFETCH(QString, hit);
        QCOMPARE(call("findString", cp1256::fit(term)), QStringLiteral("ok"));
        QCOMPARE(selection(), cp1256::fit(hit));
        QVERIFY(page->alerts.isEmpty());
    }

    void reportsMissingText_data()
    {
        QTest::addColumn<QString>("term");
        QTest::newRow("absent word") << QStringLiteral(u"مالکان");
        QTest::newRow("only in the script") << QStringLiteral("bookmark");
        QTest::newRow("across a line break") << QStringLiteral(u"کند.تصویب");
        QTest::newRow("quote") << QStringLiteral("\"x\\");
    }

    void reportsMissingText()
    {
        QFETCH(QString, term);
        term = cp1256::fit(term);
        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        QCOMPARE(call("findString", kWord), QStringLiteral("ok"));
        const QString before = selection();
        QCOMPARE(before, QStringLiteral("w2|") + kWord);

        QCOMPARE(call("findString", term), QStringLiteral("ok"));
        QCOMPARE(page->alerts,
                 QStringList{QStringLiteral(u"عبارت'") + term + QStringLiteral(u"'يافت نشد!  ")});
        QCOMPARE(selection(), before);
    }
};

int main(int argc, char** argv)
{
    // Qt WebEngine shares its GL context with the application's; the tests run as root, where
    // Chromium refuses its sandbox.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QGuiApplication app(argc, argv);
    TestFindScript test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_findscript.moc"
