// The find bar: the javascript: calls it builds (escaping, folding, percent-encoding) and the
// bar driving the find script of a loaded page.

#include "Codec1256.h"
#include "EmbeddedBrowser.h"
#include "FindCalls.h"
#include "FindScript.h"
#include "MessageBoxes.h"
#include "PageProbes.h"
#include "SearchInsideRule.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace dorvina;
using namespace dorvina::test;

namespace {

constexpr int kTimeout = 20000;

const QString kKeheh = QStringLiteral("کتابخانه"); // written with the Persian keheh
const QString kKaf = QStringLiteral("كتابخانه");   // the same word with the Arabic kaf
const QString kHitWord = QStringLiteral("دفتر");
// A file name as it may appear in a text: a quote in front, a backslash inside.
const QString kQuoted = QStringLiteral("\"نامه\\سند");

// The page: the find script, then a body in which the searched texts stand in marked
// elements. Each hard case has a look-alike in front that a wrong search would hit first.
QByteArray page()
{
    const QString body =
        QStringLiteral("<p>در <span id=\"h1\">") + kHitWord + QStringLiteral("</span> ثبت شد.</p>")
        + QStringLiteral("<p><span id=\"bare\">نامه\\سند</span> و نسخه دوم <span id=\"quoted\">")
        + kQuoted + QStringLiteral("\"</span></p>")
        + QStringLiteral("<p>رونوشت به <span id=\"h2\">") + kHitWord + QStringLiteral("</span></p>")
        + QStringLiteral("<p><span id=\"keheh\">") + kKeheh
        + QStringLiteral("</span> و "
                         "<span id=\"kaf\">")
        + kKaf + QStringLiteral("</span></p>") + QStringLiteral("<p>بایگانی در <span id=\"h3\">")
        + kHitWord + QStringLiteral("</span>.</p>");
    return cp1256::fromUnicode(QStringLiteral("<html dir=\"rtl\"><meta http-equiv=\"Content-Type\" "
                                              "content=\"text/html; charset=windows-1256\"><body>")
                               + findScript() + body + QStringLiteral("</body></html>"));
}

QString hit(const char* id, const QString& text)
{
    return QLatin1String(id) + QLatin1Char('|') + cp1256::fit(text);
}

} // namespace

class TestFindBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<TEmbeddedWB> browser;
    std::unique_ptr<TSearchInsideRuleForDownsideOfPage> bar;

    QVariant evaluate(const QString& js)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        browser->view()->page()->runJavaScript(js, [result](const QVariant& v) { *result = v; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, kTimeout))
            return QStringLiteral("<no answer>");
        return **result;
    }

    QString selection() { return evaluate(kSelectionProbe).toString(); }

    void type(const QString& term) { bar->SearchTerm->setText(term); }

private slots:
    void initTestCase()
    {
        browser = std::make_unique<TEmbeddedWB>();
        browser->resize(600, 400);
        browser->show();
        QSignalSpy complete(browser.get(), &TEmbeddedWB::DocumentComplete);
        browser->LoadFromStream(page());
        QVERIFY(
            QTest::qWaitFor([&] { return browser->isLoaded() && complete.size() == 1; }, kTimeout));
    }

    void cleanupTestCase()
    {
        bar.reset();
        browser.reset();
    }

    // Every test starts on the loaded page with a fresh script state and a fresh bar.
    void init()
    {
        QCOMPARE(evaluate(QStringLiteral(
                     "TRange = document.body.createTextRange(); finds = 0; bookmark = [];"
                     "window.getSelection().removeAllRanges(); 1")),
                 QVariant(1));
        bar = std::make_unique<TSearchInsideRuleForDownsideOfPage>();
        bar->TargetBrowser = browser.get();
    }

    void calls_data()
    {
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("call"); // what the page runs; empty: nothing is sent

        QTest::newRow("next, plain")
            << true << kHitWord << QStringLiteral("findString(\"") + kHitWord + "\")";
        QTest::newRow("next, both quotes")
            << true << QStringLiteral("a\"b'c") << QStringLiteral("findString(\"a\\\"b\\'c\")");
        QTest::newRow("next, backslash at the end")
            << true << QStringLiteral("a\\") << QStringLiteral("findString(\"a\\\\\")");
        QTest::newRow("next, line breaks and a tab")
            << true << QStringLiteral("a\r\nb\tc")
            << QStringLiteral("findString(\"a\\r\\nb\\tc\")");
        QTest::newRow("next, end of a script element")
            << true << QStringLiteral("</script><b>")
            << QStringLiteral("findString(\"\\u003C/script>\\u003Cb>\")");
        QTest::newRow("next, percent signs")
            << true << QStringLiteral("50% %22") << QStringLiteral("findString(\"50% %22\")");
        QTest::newRow("next, keheh folded")
            << true << kKeheh << QStringLiteral("findString(\"") + kKaf + "\")";
        QTest::newRow("next, empty") << true << QString() << QString();
        QTest::newRow("previous, keheh kept")
            << false << kKeheh << QStringLiteral("findStringprv(\"") + kKeheh + "\")";
        QTest::newRow("previous, empty")
            << false << QString() << QStringLiteral("findStringprv(\"\")");
        // Outside the code page: the previous call carries them as typed.
        QTest::newRow("previous, script line separators and a control character")
            << false << QStringLiteral(u"a\u2028b\u2029c") + QChar(1)
            << QStringLiteral("findStringprv(\"a\\u2028b\\u2029c\\u0001\")");
        QTest::newRow("previous, lone surrogate")
            << false << QString(QChar(0xD800)) + QStringLiteral("x")
            << QStringLiteral("findStringprv(\"\\uD800x\")");
    }

    // The address decodes (as the browser's Navigate decodes it) to exactly the call, and
    // holds no '%' that is not an escape.
    void calls()
    {
        QFETCH(bool, next);
        QFETCH(QString, term);
        QFETCH(QString, call);
        const QString address =
            next ? findcalls::findNextAddress(term) : findcalls::findPreviousAddress(term);
        if (call.isEmpty()) {
            QCOMPARE(address, QString());
            return;
        }
        const QString scheme = QStringLiteral("javascript:");
        QVERIFY2(address.startsWith(scheme), qPrintable(address));
        QCOMPARE(QUrl::fromPercentEncoding(address.mid(scheme.size()).toUtf8()), call);
        QVERIFY2(!address.contains(QRegularExpression(QStringLiteral("%(?![0-9A-F]{2})"))),
                 qPrintable(address));
        QVERIFY2(!address.contains(QRegularExpression(QStringLiteral("[\\s\"<>\\\\]"))),
                 qPrintable(address));
    }

    // The browser reads every literal back as the very text it was made from.
    void literalsEvaluateToTheirText()
    {
        const QStringList texts{QString(),
                                QStringLiteral("\"'\\"),
                                QStringLiteral(u"a\r\n\tb\u2028\u2029") + QChar(0) + QChar(0x7F),
                                QStringLiteral("</script><!-- -->"),
                                QStringLiteral("%25 %"),
                                QStringLiteral(u"\U0001F600") + kKeheh};
        for (const QString& text : texts)
            QCOMPARE(evaluate(findcalls::scriptStringLiteral(text)).toString(), text);
    }

    // Enter steps through the hits in order; previous goes back one.
    void entersAndStepsBack()
    {
        ScriptedMessages messages;
        type(kHitWord);
        for (const char* id : {"h1", "h2", "h3"}) {
            QTest::keyClick(bar->SearchTerm, Qt::Key_Return);
            QCOMPARE(selection(), hit(id, kHitWord));
        }
        bar->TntImage3->click();
        QCOMPARE(selection(), hit("h2", kHitWord));
        QCOMPARE(bar->SearchTerm->text(), kHitWord); // Enter is not typed into the box
        QCOMPARE(messages.informations, QStringList());
    }

    void findsHardTerms_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("expected"); // the probe's answer
        QTest::newRow("quote and backslash: that text, not the look-alike")
            << kQuoted << hit("quoted", kQuoted);
        QTest::newRow("typed with keheh: the kaf spelling") << kKeheh << hit("kaf", kKaf);
    }

    void findsHardTerms()
    {
        QFETCH(QString, term);
        QFETCH(QString, expected);
        ScriptedMessages messages;
        type(term);
        bar->TntImage2->click();
        QCOMPARE(selection(), expected);
        QCOMPARE(messages.informations, QStringList());
    }

    // An empty box sends nothing (a sent empty term would raise the page's not-found box);
    // without a target the bar does nothing at all.
    void emptyBoxAndNoTarget()
    {
        ScriptedMessages messages;
        type(kHitWord);
        bar->TntImage4->click();
        QCOMPARE(selection(), hit("h1", kHitWord));

        type(QString());
        QTest::keyClick(bar->SearchTerm, Qt::Key_Return);
        bar->TntImage2->click();
        QCOMPARE(selection(), hit("h1", kHitWord));
        QCOMPARE(evaluate(QStringLiteral("finds")), QVariant(1));

        type(kHitWord);
        bar->TargetBrowser = nullptr;
        bar->TntImage2->click();
        bar->TntImage3->click();
        QCOMPARE(selection(), hit("h1", kHitWord));
        QCOMPARE(messages.informations, QStringList());
    }
};

int main(int argc, char** argv)
{
    // Qt WebEngine shares its GL context with the application's; the tests run as root, where
    // Chromium refuses its sandbox.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestFindBar test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_findbar.moc"
