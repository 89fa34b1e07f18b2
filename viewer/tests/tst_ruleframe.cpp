// The rule viewer: which pages a rule shows, the identity record, the repeal lists and the
// rules they open, the add-to-basket priming, the glossary item of the context menu, and the
// print previews of the whole rule and of a selection with the program's page setup.

#include "Codec1256.h"
#include "Database.h"
#include "EmbeddedBrowser.h"
#include "MessageBoxes.h"
#include "PagePrinter.h"
#include "PageProbes.h"
#include "PageSetup.h"
#include "PrintPreview.h"
#include "QueryTableModel.h"
#include "RuleFrame.h"
#include "RuleOpener.h"
#include "SabadForm.h"
#include "Schema.h"
#include "SearchInsideRule.h"
#include "SoftwareControls.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QAction>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <optional>

using namespace dorvina;
using namespace dorvina::test;

namespace {

// Tests the rule viewer TTShowRuleFrame against a temporary database that createDatabase fills
// with seven rules and their identity, list, repeal, basket and glossary rows. initTestCase builds
// the database, the user store and the software controls, and installs them through the hook
// functions together with recording WaitPresenter and RuleOpener objects; cleanupTestCase removes
// them in reverse order. init gives each test a fresh ScriptedMessages and empty recordings, and
// cleanup fails any test that left an error message behind. The print tests read the stored
// page-setup header through storedHeader to see when the program's setup replaces the user's and
// when it comes back, and they render preview dialogs to PDF to check each page's header and
// footer.
constexpr int kTimeout = 20000;

// Wait message expected while LoadRule runs; the recorded events are compared against "show "
// followed by this text.
const QString kLoadingWait = QStringLiteral(u"نمايش مصوبه");
// Wait message expected when Image3Click starts the preview of the whole rule.
const QString kPrintWait = QStringLiteral(u"آماده سازي چاپ");
// Wait message expected when Image2Click sends the selection to the print browser.
const QString kSelectionWait = QStringLiteral(u"فراخواني اطلاعات");
// Text SabadLabel is expected to show when the loaded rule has no basket row with a note.
const QString kAddLabel = QStringLiteral(u"افزودن به سبد قوانين");
// Text SabadLabel is expected to show when the loaded rule has a basket row with a note.
const QString kShowLabel = QStringLiteral(u"مشاهده اطلاعات سبد");

// A glossary word longer than the longest selection that is looked up.
const QString kLongWord = QStringLiteral(
    u"واگذاري منافع ملك به ديگري در برابر اجرت معين براي مدتي كه در قرارداد آمده است");
// Title of rule 5. The print tests look for it, passed through cp1256::fit, in the header of the
// PDF pages and at the end of the stored header.
const QString kRuleTitle = QStringLiteral(u"قانون نمونه براي آزمون نمايشگر");

// Rule 5's body: two marked passages, one of them a glossary phrase.
const QString kBody5 = QStringLiteral(
    u"<html><p>ماده 1 - <span id=\"g\">اجرت معين</span> پرداخت مي شود.</p>\r\n"
    u"<p><span id=\"sel\">بند الف چاپي</span> و <span id=\"rest\">بند ب ناچاپي</span></p>"
    u"%1</html>");

// Records each showWait as "show " followed by its message and each hideWait as "hide". It also
// keeps the control passed to hideWait, so tests can check that a destroyed viewer hides its wait
// window with a null control.
class RecordedWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString& message) override { events << "show " + message; }
    void hideWait(QObject* control) override
    {
        events << QStringLiteral("hide");
        // Kept in the same order as the "hide" entries in events.
        hiddenFor << control;
    }
    QStringList events;
    QList<QObject*> hiddenFor;
};

// Records each openRule call as a (list widget, rule id) pair and opens nothing, so tests can
// compare the whole sequence of requests.
class RecordedOpener final : public RuleOpener
{
public:
    void openRule(QWidget* list, qint64 ruleId) override { opened << qMakePair(list, ruleId); }
    QList<QPair<QWidget*, qint64>> opened;
};

// Returns the object names of the pages that isPageShown reports, always in the order
// TntTabSheet1, TntTabSheet2, MojrianTab, MozoeeTab, NaskhTab. A single QStringList comparison
// therefore checks both which pages show and that no other page does.
QStringList shownPages(TTShowRuleFrame& viewer)
{
    QStringList shown;
    for (QWidget* page : {viewer.TntTabSheet1, viewer.TntTabSheet2, viewer.MojrianTab,
                          viewer.MozoeeTab, viewer.NaskhTab})
        if (viewer.isPageShown(page))
            shown << page->objectName();
    return shown;
}

} // namespace

// Test object run by main. It owns the temporary directory, the database path and the objects that
// initTestCase installs through the hooks for the whole run.
class TestRuleFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Set by createDatabase. databaseFailure uses it to point the connection back at the real
    // file.
    QString path;
    // UserStore backed by registry.json in the temporary directory. It is installed as the current
    // user store and holds the page-setup key that the print tests watch.
    std::unique_ptr<UserStore> store;
    // Its ADOConnection1 is the connection the viewer loads from; databaseFailure breaks it by
    // pointing it at a file that does not exist.
    std::unique_ptr<TSoftwareControls> controls;
    // Recreated for each test in init and destroyed in cleanup, after its errors have been
    // checked.
    std::unique_ptr<ScriptedMessages> messages;
    RecordedWait wait;
    RecordedOpener opener;

    // Creates the database file with the program's password, builds the schema and inserts the
    // fixture rows in one native batch. Rule 5 goes in separately through a bound statement,
    // because its body is built at run time from kBody5 and the filler. The glossary rows take
    // kLongWord through arg. They also store it's with its quote doubled for SQL, which the
    // glossary test's quote row needs.
    void createDatabase()
    {
        path = dir.filePath(QStringLiteral("Db.mdb"));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        // A connection used only for this setup; the viewer later reaches the file through
        // controls->ADOConnection1, set in initTestCase.
        Connection c;
        c.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        createSchema(c);
        // 1, 2: groups 13 and 14 with a complete identity record; 3: only the values that do
        // not count; 4: another group with a complete record; 6: only the notice number;
        // 5: repeals 21 and is repealed by 20 and 22, executors, subjects, a basket note;
        // 8: a basket row with an empty note.
        c.executeNative(
            QStringLiteral(
                u"INSERT INTO FontSettings (Id, FontName, FontSize, IsBold, IsItalic,"
                u" Header, Footer) VALUES (1, 'Tahoma', 12, 0, 0, '', '');"
                u"INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, Body) VALUES"
                u" (1, 'مصوبه گروه سيزده', '1370/01/01', 13, 0, 'متن'),"
                u" (2, 'مصوبه گروه چهارده', '1371/01/01', 14, 0, 'متن'),"
                u" (3, 'فقط امضا', '', 2, 0, 'متن'),"
                u" (4, 'شناسنامه كامل', '1372/04/04', 2, 0, 'متن'),"
                u" (6, 'فقط ابلاغيه', '', 3, 0, 'متن'),"
                u" (8, 'يادداشت خالي', '1373/01/01', 2, 0, 'متن');"
                u"INSERT INTO Shenasname (RuleId, TarikheTasvib, ShomareEblaghie, TarikheEblaghie,"
                u" TarikheEmza, ShomareSabteRooznameRasmi, ShomareParvande, TarikheEnteshar) VALUES"
                u" (1, '1370/02/01', '101', '1370/02/03', '1370/02/02', '9001', 'پ1', "
                u"'1370/02/09'),"
                u" (2, '1371/02/01', '102', '1371/02/03', '1371/02/02', '9002', 'پ2', "
                u"'1371/02/09'),"
                u" (3, '', '', '', '1369/05/05', '9003', 'پ3', ''),"
                u" (4, '1372/05/01', '104/ب', '1372/05/03', '1372/05/02', '9004', 'پ4', "
                u"'1372/05/09'),"
                u" (6, NULL, '106', NULL, NULL, NULL, NULL, NULL);"
                u"INSERT INTO Mojrian (RuleId, Name) VALUES (5, 'وزارت كشور'), (5, 'وزارت نيرو');"
                u"INSERT INTO Mozoee (RuleId, Asli, Fari, Description) VALUES"
                u" (5, 'اداري', 'استخدام', 'شرح اول'), (5, 'مالي', 'بودجه', 'شرح دوم');"
                u"INSERT INTO JadvaleNaskh (NasekhId, mansokhid, Nasekh, NasekhDate, Mansokh,"
                u" mansokhdate, Description) VALUES"
                u" (20, 5, 'ناسخ اول', '1380/01/01', '', '', 'نسخ كلي'),"
                u" (22, 5, 'ناسخ دوم', '1381/01/01', '', '', 'نسخ ماده 2'),"
                u" (5, 21, '', '', 'منسوخ اول', '1350/01/01', 'نسخ ضمني');"
                u"INSERT INTO Basket (RuleId, Description) VALUES (5, 'يادداشت من'), (8, '');"
                u"INSERT INTO dbo_terminology (Word, Term) VALUES ('اجرت', 'مزد'),"
                u" ('%1', 'اجاره'), ('it''s', 'x'), ('تمليك', 'مالك كردن');")
                .arg(kLongWord));
        // Rule 5's body is long enough to print on several pages.
        QString filler;
        // 120 filler paragraphs make rule 5 long enough that printPreviewOfTheRule gets at least
        // two PDF pages, so its first and last pages differ.
        for (int i = 1; i <= 120; ++i)
            filler += QStringLiteral(u"<p>بند %1 براي پر كردن صفحه ها.</p>").arg(i);
        // Bound parameters carry the title and the body; the body holds quotes and HTML. Positions
        // 1 and 2 match the two question marks in order.
        NativeStatement rule(c, "INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh, "
                                "Body) VALUES (5, ?, '1375/05/05', 2, 0, ?)");
        rule.bind(1, kRuleTitle);
        // The filler fills kBody5's %1 after the marked spans, so the spans g, sel and rest stay
        // at the top of the page.
        rule.bind(2, kBody5.arg(filler));
        rule.run();
    }

    // Writes a recognisable header, footer and three margins under the page-setup key. The print
    // tests look for USER in the PDF text to prove the program's setup replaced these during a
    // preview. They compare storedHeader with USER HEADER to prove the user's setup came back.
    void writeUserPageSetup()
    {
        // The key exists beforehand: the page-setup routines never create it.
        UserStore::Key key = *store->openKey(PrintPageSetup::keyPath, true);
        key.writeString(QStringLiteral("header"), QStringLiteral("USER HEADER"));
        key.writeString(QStringLiteral("footer"), QStringLiteral("USER FOOTER"));
        for (const char* margin : {"margin_bottom", "margin_left", "margin_right"})
            key.writeString(QLatin1String(margin), QStringLiteral("0.5"));
    }

    // Reads the header value under the page-setup key and returns an empty string when no header
    // value is stored.
    QString storedHeader()
    {
        return store->openKey(PrintPageSetup::keyPath)
            ->readString(QStringLiteral("header"))
            .value_or(QString());
    }

    // Runs JavaScript in the browser's page and spins the event loop until the asynchronous
    // callback delivers its result. After kTimeout it gives up and returns the text <no answer>.
    // The result lives in a shared_ptr captured by value, so a callback that arrives after the
    // timeout still writes into memory that exists.
    static QVariant evaluate(TEmbeddedWB* browser, const QString& js)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        browser->view()->page()->runJavaScript(js, [result](const QVariant& v) { *result = v; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, kTimeout))
            return QStringLiteral("<no answer>");
        return **result;
    }

    // Selects the whole content of the element with the given id through the DOM selection API. It
    // then waits until the browser's SelectedText matches the text the page reports as selected.
    // It returns false when that text is empty, for example when no element has the id, because
    // the script then selects nothing.
    static bool selectElement(TEmbeddedWB* browser, const QString& id)
    {
        evaluate(browser, QStringLiteral("(function () { var r = document.createRange();"
                                         " r.selectNodeContents(document.getElementById('%1'));"
                                         " var s = window.getSelection(); s.removeAllRanges();"
                                         " s.addRange(r); return 1; })()")
                              .arg(id));
        // The expected text is read back from the page itself, so the comparison matches whatever
        // text the page reports for the selection.
        const QString expected =
            evaluate(browser, QStringLiteral("window.getSelection().toString()")).toString();
        return !expected.isEmpty()
               && QTest::qWaitFor([&] { return browser->SelectedText() == expected; }, kTimeout);
    }

    // Renders a preview dialog's pages into a PDF.
    bool previewToPdf(QPrintPreviewDialog* dialog, const QString& file, QPdfDocument& pdf)
    {
        {
            // The printer lives in its own block so it is destroyed, and the PDF file finished,
            // before pdf.load reads the file.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            // Copies the dialog's page layout, so the PDF gets the orientation and margins the
            // preview was set up with.
            printer.setPageLayout(dialog->printer()->pageLayout());
            // Emitting paintRequested makes the slots connected to the dialog paint the document
            // onto this printer, just as the dialog does for its own pages.
            emit dialog->paintRequested(&printer);
        }
        // True only when the file loads without error and has at least one page.
        return pdf.load(file) == QPdfDocument::Error::None && pdf.pageCount() > 0;
    }

    // Every page carries the rule's title in the header and "page n of N" in the footer.
    static void verifyDecoration(QPdfDocument& pdf)
    {
        // Only the first and the last page are checked; for a one-page document both are page 0,
        // so that page is checked twice.
        const int pages = pdf.pageCount();
        for (int page : {0, pages - 1}) {
            const QString text = pdfPageText(pdf, page);
            QVERIFY2(hasLine(text, cp1256::fit(kRuleTitle)), qPrintable(text));
            // The footer is checked with one-based numbers: on a 3-page PDF, page index 2 must
            // carry the text for page 3 of 3.
            QVERIFY2(hasLine(text, QStringLiteral(u"صفحه %1 از %2").arg(page + 1).arg(pages)),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Tarvand-Dorvina")), qPrintable(text));
            // No text written by writeUserPageSetup may appear, which shows that the user's page
            // setup was not in effect while the pages were painted.
            QVERIFY(!text.contains(QStringLiteral("USER")));
        }
    }

private slots:
    // The database is created before any connection string points at it. The store is created
    // before TSoftwareControls, which is built on it.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        createDatabase();
        store = std::make_unique<UserStore>(dir.filePath(QStringLiteral("registry.json")));
        installCurrentUserStore(store.get());
        controls = std::make_unique<TSoftwareControls>(store.get());
        installSoftwareControls(controls.get());
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        installWaitPresenter(&wait);
        installRuleOpener(&opener);
    }

    // Uninstalls the hooks in the reverse order of installation and destroys controls while the
    // user store is still installed. The store itself is freed with the test object.
    void cleanupTestCase()
    {
        installRuleOpener(nullptr);
        installWaitPresenter(nullptr);
        installSoftwareControls(nullptr);
        controls.reset();
        installCurrentUserStore(nullptr);
    }

    // Per-test reset: a fresh message recorder, and no wait events or opened rules left over from
    // the previous test.
    void init()
    {
        messages = std::make_unique<ScriptedMessages>();
        wait.events.clear();
        wait.hiddenFor.clear();
        opener.opened.clear();
    }

    // Every test must end without an error message. databaseFailure, which expects one, clears the
    // list before it returns.
    void cleanup()
    {
        QCOMPARE(messages->errors, QStringList());
        messages.reset();
    }

    // Each row gives a rule id, the expected title and date labels, and the pages that show. Rules
    // 1 and 2 have a complete identity record yet show only TntTabSheet1. Rule 3 has a signature
    // date, gazette and file number and also shows no identity page. Rule 6, with only a notice
    // number, and rule 8, with no record, do show it. A missing id leaves empty labels.
    void showsThePagesARuleHas_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("pages");
        const QString text = QStringLiteral("TntTabSheet1");
        const QString identity = QStringLiteral("TntTabSheet2");
        QTest::newRow("group 13, complete record")
            << qint64(1) << u"مصوبه گروه سيزده"_qs << "1370/01/01" << QStringList{text};
        QTest::newRow("group 14, complete record")
            << qint64(2) << u"مصوبه گروه چهارده"_qs << "1371/01/01" << QStringList{text};
        QTest::newRow("signature, gazette, file number only")
            << qint64(3) << u"فقط امضا"_qs << "" << QStringList{text};
        QTest::newRow("notice number only, no date")
            << qint64(6) << u"فقط ابلاغيه"_qs << "" << QStringList{text, identity};
        QTest::newRow("approval date, no record")
            << qint64(8) << u"يادداشت خالي"_qs << "1373/01/01" << QStringList{text, identity};
        QTest::newRow("every list")
            << qint64(5) << kRuleTitle << "1375/05/05"
            << QStringList{text, identity, "MojrianTab", "MozoeeTab", "NaskhTab"};
        QTest::newRow("no such rule") << qint64(99) << ""
                                      << "" << QStringList{text};
    }

    // Each load replaces every page: the viewer first shows the rule with every list, then
    // the row's rule.
    void showsThePagesARuleHas()
    {
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, date);
        QFETCH(QStringList, pages);
        TTShowRuleFrame viewer;
        // Loading rule 5 first shows every page and NaskhTab is made current. The checks below
        // therefore prove the next load hides pages and moves back to the text page, rather than
        // finding them as they were.
        viewer.LoadRule(5);
        viewer.RuleBody->setCurrentWidget(viewer.NaskhTab);
        wait.events.clear();

        viewer.LoadRule(id);
        // Exactly one show and one hide for the load under test; the first load's events were
        // cleared.
        QCOMPARE(wait.events, QStringList({"show " + kLoadingWait, "hide"}));
        QCOMPARE(viewer.TntDBText2->text(), title);
        QCOMPARE(viewer.TntDBText1->text(), date);
        QCOMPARE(viewer.TarikheTasvib->text(), date);
        // An id with no row leaves ruleId at 0.
        QCOMPARE(viewer.ruleId(), id == 99 ? 0 : id);
        // The query text is the id appended to the statement, so 99 gives where id=99 even though
        // no such rule exists.
        QCOMPARE(viewer.ADOQuery1.sql(),
                 "Select top 1 * from Rules where id=" + QString::number(id));
        QCOMPARE(shownPages(viewer), pages);
        QCOMPARE(viewer.RuleBody->currentWidget(), viewer.TntTabSheet1);
        // After every load, the in-page search box targets the text page's browser.
        QCOMPARE(viewer.TSearchInsideRuleForDownsideOfPage1->TargetBrowser.data(),
                 viewer.EmbeddedWB1);
    }

    // Each value comes from its own column; the last row stays empty.
    void fillsTheIdentityRecord()
    {
        TTShowRuleFrame viewer;
        viewer.LoadRule(4);
        // TarikheTasvib shows the ApprovalDate from Rules (1372/04/04). The record's own
        // TarikheTasvib column (1372/05/01) goes to TarikheTaeed, and Enteshar is expected empty.
        const QList<QPair<QLabel*, QString>> values{{viewer.TarikheTasvib, "1372/04/04"},
                                                    {viewer.TarikheTaeed, "1372/05/01"},
                                                    {viewer.ShomareEblaghie, u"104/ب"_qs},
                                                    {viewer.TarikheEblaghie, "1372/05/03"},
                                                    {viewer.TarikheEnteshar, "1372/05/09"},
                                                    {viewer.TarikheEmza, "1372/05/02"},
                                                    {viewer.RooznameRasmi, "9004"},
                                                    {viewer.Parvande, u"پ4"_qs},
                                                    {viewer.Enteshar, ""}};
        for (const auto& [label, value] : values)
            QCOMPARE(label->text(), value);
    }

    // Laid out in a window of the smaller screen's width: each value stands beside its
    // caption, and the grids' last column fills the grid with no scroll bar under it.
    void identityPairsAndGridsFitTheWindow()
    {
        TTShowRuleFrame viewer;
        // 1000 pixels wide, with rule 5 so that the grids on MozoeeTab and NaskhTab have rows to
        // lay out.
        viewer.resize(1000, 600);
        viewer.LoadRule(5);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.RuleBody->setCurrentWidget(viewer.TntTabSheet2);
        QApplication::processEvents();
        auto* layout = qobject_cast<QGridLayout*>(viewer.TntTabSheet2->layout());
        QVERIFY(layout);
        // The identity page has nine rows, each with a caption in column 0 and its value in column
        // 1.
        for (int row = 0; row < 9; ++row) {
            const QRect caption = layout->itemAtPosition(row, 0)->geometry();
            const QRect value = layout->itemAtPosition(row, 1)->geometry();
            // Right to left: the value begins just left of its caption's column.
            QVERIFY2(caption.left() - value.right() < 60, qPrintable(QString::number(row)));
        }
        for (QWidget* page : {viewer.MozoeeTab, viewer.NaskhTab}) {
            viewer.RuleBody->setCurrentWidget(page);
            QApplication::processEvents();
            for (QTableView* grid : page->findChildren<QTableView*>()) {
                QHeaderView* header = grid->horizontalHeader();
                QVERIFY2(!grid->horizontalScrollBar()->isVisible(), qPrintable(grid->objectName()));
                // A header length equal to the viewport width means the columns fill the grid
                // exactly, with no gap to the right and nothing cut off.
                QCOMPARE(header->length(), grid->viewport()->width());
            }
        }
    }

    // The grids list the rule's rows; each description memo follows its grid's current row.
    void listsAndDescriptions()
    {
        TTShowRuleFrame viewer;
        viewer.LoadRule(5);
        // Rule 5 has two executor rows and two subject rows.
        QCOMPARE(viewer.MojrianModel->rowCount(), 2);
        QCOMPARE(viewer.MozoeeModel->rowCount(), 2);
        // Column 1 of MozoeeModel holds the Fari value, here the second row's.
        QCOMPARE(viewer.MozoeeModel->data(viewer.MozoeeModel->index(1, 1)).toString(), u"بودجه"_qs);
        // With no row chosen yet, the memo shows the first row's description.
        QCOMPARE(viewer.MozoeeMemo->toPlainText(), u"شرح اول"_qs);
        viewer.Mozooee->setCurrentIndex(viewer.MozoeeModel->index(1, 0));
        QCOMPARE(viewer.MozoeeMemo->toPlainText(), u"شرح دوم"_qs);

        // Rule 5 is repealed by rules 20 and 22, so NasekhModel has two rows. It repeals only rule
        // 21, so MansokhModel has one row.
        QCOMPARE(viewer.NasekhModel->rowCount(), 2);
        QCOMPARE(viewer.NasekhModel->data(viewer.NasekhModel->index(0, 1)).toString(),
                 u"ناسخ اول"_qs);
        QCOMPARE(viewer.NasekhMemo->toPlainText(), u"نسخ كلي"_qs);
        QCOMPARE(viewer.MansokhModel->rowCount(), 1);
        // Column 0 of MansokhModel holds the mansokhdate of the repealed rule.
        QCOMPARE(viewer.MansokhModel->data(viewer.MansokhModel->index(0, 0)).toString(),
                 "1350/01/01");
        QCOMPARE(viewer.MansokhMemo->toPlainText(), u"نسخ ضمني"_qs);

        // Another rule empties them.
        viewer.LoadRule(3);
        // Rule 3 has no repeal rows, so the grid empties and the memos clear instead of keeping
        // rule 5's text.
        QCOMPARE(viewer.NasekhModel->rowCount(), 0);
        QCOMPARE(viewer.NasekhMemo->toPlainText(), QString());
        QCOMPARE(viewer.MozoeeMemo->toPlainText(), QString());
    }

    // A double click on a repeal grid opens the current row's rule with the viewer as the
    // list; an empty grid names rule 0.
    void repealGridsOpenTheirRules()
    {
        TTShowRuleFrame viewer;
        viewer.resize(733, 569);
        viewer.show();
        viewer.LoadRule(5);
        viewer.RuleBody->setCurrentWidget(viewer.NaskhTab);
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // The single click makes the row current first, then the double click on the same cell in
        // column 1 opens that row's rule.
        auto doubleClick = [](QTableView* grid, int row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Row 1 of TntDBGrid1 is rule 22, which repeals rule 5. The memo follows it to that row's
        // description before the open is recorded.
        doubleClick(viewer.TntDBGrid1, 1);
        QCOMPARE(viewer.NasekhMemo->toPlainText(), u"نسخ ماده 2"_qs);
        // Row 0 of TntDBGrid2 is rule 21, the one rule 5 repeals.
        doubleClick(viewer.TntDBGrid2, 0);
        viewer.LoadRule(3);
        // With rule 3 loaded both grids are empty, so the handlers called directly each name rule
        // 0.
        viewer.TntDBGrid1DblClick();
        viewer.TntDBGrid2DblClick();
        using Opened = QList<QPair<QWidget*, qint64>>;
        // Every open passes the viewer itself as the list, in the order of the four calls above.
        QCOMPARE(opener.opened, (Opened{{&viewer, 22}, {&viewer, 21}, {&viewer, 0}, {&viewer, 0}}));
    }

    // Rule 5 has a note, rule 8 has a basket row whose note is empty, and rule 4 has no basket
    // row. Only a non-empty note counts as an entry.
    void primesTheBasketWindow_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("hasEntry");
        QTest::addColumn<QString>("label");
        QTest::newRow("stored note") << qint64(5) << u"يادداشت من"_qs << true << kShowLabel;
        QTest::newRow("row with an empty note") << qint64(8) << "" << false << kAddLabel;
        QTest::newRow("never in the basket") << qint64(4) << "" << false << kAddLabel;
    }

    void primesTheBasketWindow()
    {
        QFETCH(qint64, id);
        QFETCH(QString, note);
        QFETCH(bool, hasEntry);
        QFETCH(QString, label);
        // A basket window installed before the viewer exists, so that LoadRule primes it.
        TSabadWindow sabad;
        installSabadWindow(&sabad);
        // The memo text and HasEntry start opposite to the expected values, so the checks prove
        // that LoadRule overwrote both.
        sabad.TSabadFrame1->TntMemo1->setPlainText(QStringLiteral("typed before"));
        sabad.TSabadFrame1->HasEntry = !hasEntry;
        {
            TTShowRuleFrame viewer;
            viewer.LoadRule(id);
            // CurrentRuleId is 32-bit, so the id is narrowed before the comparison.
            QCOMPARE(sabad.TSabadFrame1->CurrentRuleId, qint32(id));
            QCOMPARE(sabad.TSabadFrame1->TntMemo1->toPlainText(), note);
            QCOMPARE(sabad.TSabadFrame1->HasEntry, hasEntry);
            // primedBy records which viewer last primed the window.
            QCOMPARE(sabad.primedBy, static_cast<const void*>(&viewer));
            QCOMPARE(viewer.SabadLabel->text(), label);
        }
        QCOMPARE(sabad.primedBy, nullptr); // a viewer that is gone primed nothing
        installSabadWindow(nullptr);
    }

    // A 59-character prefix of kLongWord still finds the stored word, so the lookup matches part
    // of a word; one character more hides the item. The selection with surrounding blanks and the
    // other forms of kaf and yeh finds the stored word. it's finds the row stored with its quote.
    void glossaryItem_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("visible");
        QTest::newRow("59 characters of a word") << kLongWord.left(59) << true;
        QTest::newRow("60 characters of a word") << kLongWord.left(60) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks around, other kaf and yeh") << u"  تملیک \n"_qs << true;
        QTest::newRow("inner quote doubled") << "it's" << true;
        QTest::newRow("not in the glossary") << u"مجازات"_qs << false;
    }

    void glossaryItem()
    {
        QFETCH(QString, selection);
        QFETCH(bool, visible);
        TTShowRuleFrame viewer;
        QCOMPARE(viewer.glossaryItemVisibleFor(selection), visible);
    }

    // The browser's context menu: the glossary item follows the selection in the page, the
    // frame's menu shows and the browser's own does not.
    void contextMenuFollowsTheSelection()
    {
        TTShowRuleFrame viewer;
        viewer.resize(733, 569);
        viewer.show();
        viewer.LoadRule(5);
        // The page must finish loading before its DOM can be selected.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.EmbeddedWB1->isLoaded(), kTimeout);

        QVERIFY(selectElement(viewer.EmbeddedWB1, "g"));
        // Hiding the item first proves that the context-menu path turned it back on.
        viewer.TerminologyItem->setVisible(false);
        // onContextMenu must return true when the frame shows its own menu in place of the
        // browser's.
        QVERIFY(viewer.EmbeddedWB1->onContextMenu(viewer.mapToGlobal(QPoint(50, 50))));
        QTRY_VERIFY(viewer.TntPopupMenu1->isVisible());
        QVERIFY(viewer.TerminologyItem->isVisible());
        viewer.TntPopupMenu1->close();

        QVERIFY(selectElement(viewer.EmbeddedWB1, "rest"));
        // The rest span holds no glossary word, so calling the popup handler directly hides the
        // item.
        viewer.TntPopupMenu1Popup();
        QVERIFY(!viewer.TerminologyItem->isVisible());
    }

    void printPreviewOfTheRule_data()
    {
        QTest::addColumn<bool>("freshAccount");
        QTest::addColumn<QString>("userHeader");
        // With the user's setup in place, the header after the tick must be the user's own.
        QTest::newRow("user's page setup") << false << QStringLiteral("USER HEADER");
        // No page-setup key yet: the browser creates it with its defaults, so the program's
        // header and footer still go in around the print.
        QTest::newRow("fresh account") << true << PageDecoration::defaultHeader;
    }

    // The whole rule: the program's page setup while the preview is made, in landscape, in a
    // maximised Persian preview window; the user's is back at the timer's tick.
    void printPreviewOfTheRule()
    {
        QFETCH(bool, freshAccount);
        QFETCH(QString, userHeader);
        // Deleting the key reproduces an account that has never saved a page setup.
        if (freshAccount)
            store->deleteKey(PrintPageSetup::keyPath);
        else
            writeUserPageSetup();
        TTShowRuleFrame viewer;
        viewer.resize(733, 569);
        viewer.show();
        viewer.LoadRule(5);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.EmbeddedWB1->isLoaded(), kTimeout);
        // QPointer turns null once the dialog is deleted, which the end of the test waits for.
        QPointer<QPrintPreviewDialog> dialog;
        connect(viewer.EmbeddedWB1, &TEmbeddedWB::PrintPreviewOpened, this,
                [&dialog](QPrintPreviewDialog* opened) { dialog = opened; });
        wait.events.clear();

        viewer.Image3Click();
        QVERIFY(dialog);
        // Only the show: the wait window stays up until the tick hides it.
        QCOMPARE(wait.events, QStringList{"show " + kPrintWait});
        // Timer2 is the tick that ends the preview's use of the program's page setup.
        QVERIFY(viewer.Timer2.isActive());
        // While the preview is open, the stored header ends with the fitted rule title.
        QVERIFY(storedHeader().endsWith(cp1256::fit(kRuleTitle)));
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        QVERIFY(printPreviewOrientationButton(dialog, QPageLayout::Landscape)->isChecked());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("پیش نمایش چاپ"));
        QVERIFY(dialog->windowState() & Qt::WindowMaximized);

        QPdfDocument pdf;
        QVERIFY(previewToPdf(dialog, dir.filePath(QStringLiteral("rule.pdf")), pdf));
        // The filler in rule 5's body makes the preview run to at least two pages.
        QVERIFY(pdf.pageCount() >= 2);
        verifyDecoration(pdf);

        // The tick is called directly instead of waiting for Timer2 to fire.
        viewer.Timer2Timer();
        QVERIFY(!viewer.Timer2.isActive());
        // After the tick the header is the user's, or, for a fresh account, the default header
        // that the browser wrote.
        QCOMPARE(storedHeader(), userHeader);
        QCOMPARE(wait.events.last(), QStringLiteral("hide"));
        dialog->close();
        // Waits until the closed dialog is deleted, so it does not outlive the viewer it belongs
        // to.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kTimeout);
    }

    // A selection: its page goes to the print browser; the tick previews it with the
    // program's page setup and puts the user's back at once.
    void printPreviewOfASelection()
    {
        writeUserPageSetup();
        TTShowRuleFrame viewer;
        viewer.resize(733, 569);
        viewer.show();
        viewer.LoadRule(5);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.EmbeddedWB1->isLoaded(), kTimeout);
        // Only the sel span is selected, so the print browser must receive that passage alone.
        QVERIFY(selectElement(viewer.EmbeddedWB1, "sel"));
        QPointer<QPrintPreviewDialog> dialog;
        connect(viewer.EmbeddedWB2, &TEmbeddedWB::PrintPreviewOpened, this,
                [&dialog](QPrintPreviewDialog* opened) { dialog = opened; });
        wait.events.clear();

        // Image2Click loads the selection into EmbeddedWB2 and starts Timer1. It does not open a
        // preview yet and leaves the user's page setup untouched.
        viewer.Image2Click();
        QCOMPARE(wait.events, QStringList{"show " + kSelectionWait});
        QVERIFY(viewer.Timer1.isActive());
        QVERIFY(!dialog);
        QCOMPARE(storedHeader(), QStringLiteral("USER HEADER"));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.EmbeddedWB2->isLoaded(), kTimeout);

        // The print browser holds the selection alone, in the user's font.
        QCOMPARE(evaluate(viewer.EmbeddedWB2, "document.body.innerText.trim()").toString(),
                 cp1256::fit(u"بند الف چاپي"));
        // The font face comes from the FontSettings row that createDatabase inserted.
        QCOMPARE(evaluate(viewer.EmbeddedWB2, "document.querySelector('font').face").toString(),
                 QStringLiteral("Tahoma"));
        // The tick opens the preview and puts the user's page setup back before it returns.
        viewer.Timer1Timer();
        QVERIFY(dialog);
        QVERIFY(!viewer.Timer1.isActive());
        QCOMPARE(storedHeader(), QStringLiteral("USER HEADER"));
        QCOMPARE(wait.events.last(), QStringLiteral("hide"));
        // A selection previews in portrait, unlike the whole rule's landscape.
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Portrait);
        QVERIFY(printPreviewOrientationButton(dialog, QPageLayout::Portrait)->isChecked());

        QPdfDocument pdf;
        QVERIFY(previewToPdf(dialog, dir.filePath(QStringLiteral("selection.pdf")), pdf));
        // The short selection fits on one page, so verifyDecoration checks page 1 of 1.
        QCOMPARE(pdf.pageCount(), 1);
        verifyDecoration(pdf);
        dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kTimeout);
    }

    // Each row names the point at which the viewer is deleted: during the rule preview, while the
    // page is still answering for the selection, or during the selection preview at the tick. In
    // the middle case no wait window has been shown yet, so none is hidden.
    void closingTheViewerDuringAPrint_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("waitEvents");
        QTest::newRow("preview of the rule")
            << "rule" << QStringList{"show " + kPrintWait, QStringLiteral("hide")};
        QTest::newRow("selection asked of the page") << "selection" << QStringList();
        QTest::newRow("preview of the selection at the tick")
            << "tick" << QStringList{QStringLiteral("hide")};
    }

    // The browser runs the event loop while it answers or renders; a viewer closed meanwhile
    // is not touched again, its wait window goes and the user's page setup is back.
    void closingTheViewerDuringAPrint()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, waitEvents);
        writeUserPageSetup();
        // Heap-allocated so that a queued call can delete it while one of its own methods is
        // running.
        auto* viewer = new TTShowRuleFrame;
        // Turns null when the viewer is deleted, which proves the deletion happened inside the
        // call.
        const QPointer<TTShowRuleFrame> alive(viewer);
        viewer->resize(733, 569);
        viewer->show();
        viewer->LoadRule(5);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->EmbeddedWB1->isLoaded(), kTimeout);
        QVERIFY(selectElement(viewer->EmbeddedWB1, "sel"));
        // For the tick case the selection must already be in the print browser, so Timer1Timer has
        // a page to preview.
        if (action == "tick") {
            viewer->Image2Click();
            QTRY_VERIFY_WITH_TIMEOUT(viewer->EmbeddedWB2->isLoaded(), kTimeout);
        }
        wait.events.clear();
        wait.hiddenFor.clear();

        // The deletion is queued, so it happens inside whichever call below first runs the event
        // loop.
        QTimer::singleShot(0, [viewer] { delete viewer; });
        if (action == "rule")
            viewer->Image3Click();
        else if (action == "selection")
            viewer->Image2Click();
        else
            viewer->Timer1Timer();
        QVERIFY(!alive);
        QCOMPARE(wait.events, waitEvents);
        // Every hide recorded after the deletion passes a null control.
        QVERIFY(std::all_of(wait.hiddenFor.begin(), wait.hiddenFor.end(),
                            [](QObject* control) { return control == nullptr; }));
        // The user's page setup is back even though the viewer died during the print.
        QCOMPARE(storedHeader(), QStringLiteral("USER HEADER"));
    }

    void closingTheViewerBeforeTheTick_data()
    {
        QTest::addColumn<bool>("wholeRule");
        QTest::newRow("preview of the rule open") << true;
        QTest::newRow("selection waiting for its preview") << false;
    }

    // The tick dies with the viewer: closing it finishes what the tick would have finished.
    void closingTheViewerBeforeTheTick()
    {
        QFETCH(bool, wholeRule);
        writeUserPageSetup();
        auto* viewer = new TTShowRuleFrame;
        viewer->resize(733, 569);
        viewer->show();
        viewer->LoadRule(5);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->EmbeddedWB1->isLoaded(), kTimeout);
        QVERIFY(selectElement(viewer->EmbeddedWB1, "sel"));
        if (wholeRule) {
            viewer->Image3Click();
            // The whole-rule preview is open and the program's page setup is in place when the
            // viewer is deleted.
            QVERIFY(viewer->Timer2.isActive());
            QVERIFY(storedHeader() != QStringLiteral("USER HEADER"));
        } else {
            viewer->Image2Click();
            QVERIFY(viewer->Timer1.isActive());
        }
        wait.events.clear();
        wait.hiddenFor.clear();
        // Deleting the viewer does what the tick would have done: one hide with a null control,
        // and the user's header back.
        delete viewer;
        QCOMPARE(wait.events, QStringList{QStringLiteral("hide")});
        QCOMPARE(wait.hiddenFor, QList<QObject*>{nullptr});
        QCOMPARE(storedHeader(), QStringLiteral("USER HEADER"));
    }

    // A failing statement ends the load in the error box; the wait window goes.
    void databaseFailure()
    {
        TTShowRuleFrame viewer;
        // A connection to a file that does not exist makes the first statement of LoadRule fail.
        controls->ADOConnection1.setConnectionString(
            TSoftwareControls::ConnectionStringFor(dir.filePath(QStringLiteral("absent.mdb"))));
        // guarded runs the load; the failure is expected to be reported as an error message.
        guarded([&] { viewer.LoadRule(5); });
        // The connection is restored before the checks, because a failing QCOMPARE returns at once
        // and would leave later tests on the missing file.
        controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        QCOMPARE(messages->errors.size(), 1);
        // Cleared because cleanup fails any test that leaves errors behind.
        messages->errors.clear();
        // The wait window is hidden even though the load ended in an error.
        QCOMPARE(wait.events, QStringList({"show " + kLoadingWait, "hide"}));
    }
};

int main(int argc, char** argv)
{
    // Qt WebEngine shares its GL context with the application's; as root Chromium needs its
    // sandbox off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value already set in the environment is left as it is.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt requires AA_ShareOpenGLContexts to be set before the application object is created, so
    // the QApplication comes after it.
    QApplication app(argc, argv);
    TestRuleFrame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ruleframe.moc"
