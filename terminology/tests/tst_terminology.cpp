/*
 * Runs the frame and the dialog against a real glossary database built in a temporary directory.
 * It covers typing into the box, clearing it, following the current row, a statement the engine
 * refuses, lookups of selected words, the dialog's fixed properties and the help hook.
 * initTestCase builds the file, schema and six rows once, then installs a TSoftwareControls whose
 * connection every frame's query uses. init and cleanup give each test function a fresh
 * ScriptedMessages, so the errors each test checks come from that test only.
 */
#include "Codec1256.h"
#include "Database.h"
#include "GlossaryQuery.h"
#include "MessageBoxes.h"
#include "QueryTableModel.h"
#include "Schema.h"
#include "SoftwareControls.h"
#include "Terminology.h"
#include "UserStore.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace dorvina;

namespace {

// A small glossary: both kafs, a quote, a compound word, and words sharing letters.
const char kRows[] = R"sql(
INSERT INTO dbo_terminology (Id, Word, Term) VALUES
  (1, 'کتاب', 'نوشته صحافي شده'),
  (2, 'ملك', 'مال غير منقول'),
  (3, 'حق''العمل', 'مزد کار'),
  (4, 'اجاره', 'تمليک منافع'),
  (5, 'ارث', 'ترکه'),
  (6, 'حسن نيت', 'درستي قصد');
)sql";

// Words in the order of the glossary when it is sorted by word.
const QStringList kAllWords{QStringLiteral("اجاره"),   QStringLiteral("ارث"),
                            QStringLiteral("حسن نيت"), QStringLiteral("حق'العمل"),
                            QStringLiteral("کتاب"),    QStringLiteral("ملك")};

// Reads the Word field of every row the model now holds, in model order.
QStringList words(const TTerminologyControl& frame)
{
    QStringList list;
    for (int row = 0; row < frame.model()->rowCount(); ++row)
        list << frame.model()->text(row, QStringLiteral("Word"));
    return list;
}

// The narrowing statement has no order by clause, so both sides are sorted before comparing.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestTerminology : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_messages = std::make_unique<ScriptedMessages>(); }
    void cleanup() { m_messages.reset(); }

    void frameLayout();
    void typing_data();
    void typing();
    void clearingListsAllInOrder();
    void memoFollowsCurrentRow();
    void failingStatementEmptiesList();
    void lookup_data();
    void lookup();
    void form4();
    void helpButton();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserStore> m_store;
    std::unique_ptr<TSoftwareControls> m_controls;
    std::unique_ptr<ScriptedMessages> m_messages;
};

void TestTerminology::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("Db.mdb"));
    Connection::createFile(path, TSoftwareControls::DatabasePassword());
    {
        // Scoped to the inner block, so this connection is gone before the shared one is pointed
        // at the same file.
        Connection db;
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        createSchema(db);
        db.executeNative(QString::fromUtf8(kRows));
    }
    m_store = std::make_unique<UserStore>(m_dir.filePath(QStringLiteral("registry.json")));
    m_controls = std::make_unique<TSoftwareControls>(m_store.get());
    installSoftwareControls(m_controls.get());
    // Frames created later find this connection through SoftwareControls(), since the constructor
    // takes its query from there.
    m_controls->ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
}

void TestTerminology::cleanupTestCase()
{
    // Uninstalled before the controls object is destroyed, so the global no longer points at it.
    installSoftwareControls(nullptr);
    m_controls.reset();
}

void TestTerminology::frameLayout()
{
    TTerminologyControl frame;
    QCOMPARE(frame.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(frame.TntPanel1->height(), 41);
    QCOMPARE(frame.TntButton1->text(), QStringLiteral("درباره ترمينولوژی"));
    QCOMPARE(frame.model()->columnCount(), 1);
    QCOMPARE(frame.model()->columns().first().field, QStringLiteral("Word"));
    QVERIFY(frame.TntDBMemo1->isReadOnly());
    QCOMPARE(frame.TntDBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestTerminology::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // The %t% line alone finds the four words holding this letter. The other lines give rows that
    // UNION drops as duplicates.
    QTest::newRow("one letter") << QStringLiteral("ا")
                                << QStringList{QStringLiteral("اجاره"), QStringLiteral("ارث"),
                                               QStringLiteral("حق'العمل"), QStringLiteral("کتاب")};
    QTest::newRow("whole word") << QStringLiteral("ارث") << QStringList{QStringLiteral("ارث")};
    // The typed quote is doubled in the literal, so it matches the stored quote instead of ending
    // the string.
    QTest::newRow("quote matches a quote")
        << QStringLiteral("'") << QStringList{QStringLiteral("حق'العمل")};
    QTest::newRow("quote inside a word")
        << QStringLiteral("ق'ا") << QStringList{QStringLiteral("حق'العمل")};
    // A typed % stays a wildcard, so the first line becomes %%% and matches every word.
    QTest::newRow("percent lists every term") << QStringLiteral("%") << kAllWords;
    // _ stands for one character, so this pattern needs that letter twice with exactly one
    // character between.
    QTest::newRow("underscore is any one letter")
        << QStringLiteral("ا_ا") << QStringList{QStringLiteral("اجاره")};
    // The box's text is not folded: the other kaf finds nothing.
    QTest::newRow("arabic kaf typed") << QStringLiteral("كتاب") << QStringList{};
    QTest::newRow("keheh typed") << QStringLiteral("ملک") << QStringList{};
    // Blanks typed into the box stay in the pattern.
    QTest::newRow("blank before") << QStringLiteral(" ارث") << QStringList{};
    QTest::newRow("blank after") << QStringLiteral("ارث ") << QStringList{};
    // The blank in the stored word sits between two of that letter, so the inner blank matches.
    QTest::newRow("inner blank") << QStringLiteral("ن ن") << QStringList{QStringLiteral("حسن نيت")};
    QTest::newRow("no match") << QStringLiteral("ژ") << QStringList{};
}

void TestTerminology::typing()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    TTerminologyControl frame;
    // A new frame lists nothing until LoadAllTerms runs or the box changes.
    frame.LoadAllTerms();
    frame.TntEdit1->setText(typed);
    QCOMPARE(sorted(words(frame)), sorted(listed));
    QVERIFY(m_messages->errors.isEmpty());
    // The memo shows the first listed entry, or nothing.
    QCOMPARE(frame.TntDBMemo1->toPlainText().isEmpty(), listed.isEmpty());
}

void TestTerminology::clearingListsAllInOrder()
{
    TTerminologyControl frame;
    // On a fresh frame setText reaches the narrowing statement through textChanged. Clearing fires
    // textChanged with empty text, which lists all terms in order.
    frame.TntEdit1->setText(QStringLiteral("ارث"));
    QCOMPARE(words(frame), QStringList{QStringLiteral("ارث")});
    frame.TntEdit1->clear();
    QCOMPARE(words(frame), kAllWords);
    // The query keeps the single all-terms line as its text.
    QCOMPARE(frame.ADOQuery1().sql(), allTermsStatement());
}

void TestTerminology::memoFollowsCurrentRow()
{
    TTerminologyControl frame;
    frame.LoadAllTerms();
    // Sorted by word, the row with this explanation comes first, and runStatement made it current.
    QCOMPARE(frame.TntDBMemo1->toPlainText(), QStringLiteral("تمليک منافع")); // first: اجاره
    frame.TntDBGrid1->setCurrentIndex(frame.model()->index(4, 0));            // کتاب
    QCOMPARE(frame.TntDBMemo1->toPlainText(), QStringLiteral("نوشته صحافي شده"));
    // View row 4 is query record 5, so recNo counts from one and follows the current row.
    QCOMPARE(frame.ADOQuery1().recNo(), 5);
}

void TestTerminology::failingStatementEmptiesList()
{
    TTerminologyControl frame;
    frame.LoadAllTerms();
    frame.TntEdit1->setText(QStringLiteral("[")); // an unclosed class: the engine refuses it
    // One error box for the refused statement. runStatement's reload and clear leave the list and
    // the explanation empty.
    QCOMPARE(m_messages->errors.size(), 1);
    QCOMPARE(frame.model()->rowCount(), 0);
    QVERIFY(frame.TntDBMemo1->toPlainText().isEmpty());
    // A closed class works again on the same frame; four words hold that letter.
    frame.TntEdit1->setText(QStringLiteral("[ا]"));
    QCOMPARE(sorted(words(frame)).size(), 4);
}

void TestTerminology::lookup_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("listed");
    // The lookup folds the kafs, unlike the box, where typing this word found nothing.
    QTest::newRow("arabic kaf finds keheh")
        << QStringLiteral("كتاب") << QStringList{QStringLiteral("کتاب")};
    QTest::newRow("keheh finds arabic kaf")
        << QStringLiteral("ملک") << QStringList{QStringLiteral("ملك")};
    QTest::newRow("blanks at the ends ignored")
        << QStringLiteral(" \tارث\r\n ") << QStringList{QStringLiteral("ارث")};
    // U+200C in the selection becomes a class that also matches the stored blank.
    QTest::newRow("joiner matches a blank")
        << QStringLiteral("حسن\u200cنيت") << QStringList{QStringLiteral("حسن نيت")};
    QTest::newRow("quote") << QStringLiteral("حق'العمل") << QStringList{QStringLiteral("حق'العمل")};
    QTest::newRow("unknown word") << QStringLiteral("قانون") << QStringList{};
}

void TestTerminology::lookup()
{
    QFETCH(QString, selected);
    QFETCH(QStringList, listed);
    TForm4 form;
    form.showModal = false;
    // Filled first, so the lookup has a list to replace.
    form.TTerminologyControl1->LoadAllTerms();
    form.LookupWord(cp1256::fromUnicode(selected), QPoint(10, 10), nullptr);
    QCOMPARE(sorted(words(*form.TTerminologyControl1)), sorted(listed));
    QVERIFY(form.TTerminologyControl1->TntEdit1->text().isEmpty()); // the box is not filled in
    // With showModal false exec is never reached, so the dialog stays hidden.
    QVERIFY(!form.isVisible());
    QVERIFY(m_messages->errors.isEmpty());
}

void TestTerminology::form4()
{
    TForm4 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("ترمينولوژي قوانين"));
    QCOMPARE(form.size(), QSize(506, 289));
    QVERIFY(qAbs(form.windowOpacity() - 240.0 / 255.0) < 0.01);
    QCOMPARE(Form4(), nullptr);
    installForm4(&form);
    QCOMPARE(Form4(), &form);
    // Reset, so the global does not outlive this stack object.
    installForm4(nullptr);

    // Each lookup replaces the list of the one before.
    form.showModal = false;
    // The second lookup reruns the statement, so only its matches remain.
    form.LookupWord(cp1256::fromUnicode(QStringLiteral("ارث")));
    form.LookupWord(cp1256::fromUnicode(QStringLiteral("اجاره")));
    QCOMPARE(words(*form.TTerminologyControl1), QStringList{QStringLiteral("اجاره")});
}

void TestTerminology::helpButton()
{
    int opened = 0;
    // The lambda holds opened by reference, so the hook is cleared before this function returns.
    setGlossaryHelpOpener([&] { ++opened; });

    TForm4 form; // not a child window: the opener runs
    // A single count per click shows that the form's handler replaced the frame's instead of
    // adding to it.
    form.TTerminologyControl1->TntButton1->click();
    QCOMPARE(opened, 1);

    TTerminologyControl plain;
    plain.TntButton1->click();
    QCOMPARE(opened, 2);

    QMdiArea area;
    auto* frame = new TTerminologyControl;
    QMdiSubWindow* child = area.addSubWindow(frame);
    child->show();
    // Inside a QMdiSubWindow the handler returns before the hook, so the count stays at two.
    frame->TntButton1->click(); // in a child window the button does nothing
    QCOMPARE(opened, 2);

    setGlossaryHelpOpener(nullptr);
    plain.TntButton1->click(); // no opener installed: nothing
    QCOMPARE(opened, 2);
    QVERIFY(m_messages->errors.isEmpty());
}

// Creates the application object that the widgets need.
QTEST_MAIN(TestTerminology)
#include "tst_terminology.moc"
