/*
 * Builds the glossary lookup. A frame's search box reruns a database statement on each edit and
 * lists the matching words, and a read-only box under the list shows the explanation of the
 * current row. A fixed-size dialog hosts the frame and runs a lookup for a word picked elsewhere.
 * Each run goes through runStatement, which replaces the statement text, opens it under guarded,
 * reloads the table model and makes the first row current. The row-change connection then fills
 * the explanation from the model's Term field. A file-scope pointer holds the installed dialog,
 * and a function-local static holds the help hook; both are shared by every instance.
 */
#include "Terminology.h"

#include "Codec1256.h"
#include "GlossaryQuery.h"
#include "HostWindow.h"
#include "MessageBoxes.h"
#include "QueryTableModel.h"
#include "SoftwareControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace dorvina {
namespace {

const QString kKeywordCaption = QStringLiteral("کلمه کلیدی");
const QString kHelpCaption = QStringLiteral("درباره ترمينولوژی");
const QString kWindowCaption = QStringLiteral("ترمينولوژي قوانين");

constexpr int kPanelHeight = 41;
constexpr int kGridHeight = 120;
constexpr int kWordWidth = 480;

// Set only by installForm4 and read by Form4. Nothing here creates or deletes the dialog it points
// to, and it starts null, as the form4 test checks.
TForm4* theForm4 = nullptr;

// Built on first call, so setGlossaryHelpOpener and the button handler reach the same object
// whichever runs first. It stays an empty function until a hook is set.
std::function<void()>& helpOpener()
{
    static std::function<void()> opener;
    return opener;
}

} // namespace

// Holds the query on the shared SoftwareControls connection and the model reading from it. The
// model is parented to the frame, so only this struct is deleted by hand.
struct TTerminologyControl::Private
{
    explicit Private(Connection& connection) : query(connection) {}
    Query query;
    QueryTableModel* model = nullptr;
};

TTerminologyControl::TTerminologyControl(QWidget* parent)
    : QWidget(parent),
      d(new Private(SoftwareControls().ADOConnection1))
{
    setLayoutDirection(Qt::RightToLeft);
    resize(503, 284);

    // The strip: in a right-to-left layout the first item sits at the right.
    TntPanel1 = new QWidget(this);
    TntPanel1->setFixedHeight(kPanelHeight);
    TntLabel1 = new QLabel(kKeywordCaption, TntPanel1);
    TntEdit1 = new QLineEdit(TntPanel1);
    TntButton1 = new QPushButton(kHelpCaption, TntPanel1);
    auto* strip = new QHBoxLayout(TntPanel1);
    strip->addWidget(TntLabel1);
    strip->addWidget(TntEdit1, 1);
    strip->addStretch();
    strip->addWidget(TntButton1);

    TntDBGrid1 = new QTableView(this);
    TntDBGrid1->setFixedHeight(kGridHeight);
    TntDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TntDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TntDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    TntDBGrid1->horizontalHeader()->hide();
    TntDBGrid1->verticalHeader()->hide();
    // The current row stays marked while the focus is in the box or the memo.
    QPalette palette = TntDBGrid1->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    TntDBGrid1->setPalette(palette);
    // One column, bound to the Word field, as frameLayout checks. The Term field is still read
    // through this model for the explanation.
    d->model = new QueryTableModel(d->query, {{QStringLiteral("Word"), QString()}}, this);
    d->model->follow(TntDBGrid1);
    // The list is 120 pixels high with a 480-pixel word column; the explanation takes the rest of
    // the height through its stretch factor of 1.
    setListSize(kGridHeight, kWordWidth);

    TntDBMemo1 = new QTextEdit(this);
    TntDBMemo1->setReadOnly(true);
    TntDBMemo1->setAcceptRichText(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TntPanel1);
    layout->addWidget(TntDBGrid1);
    layout->addWidget(TntDBMemo1, 1);

    // Fires when runStatement makes row 0 current or when the user moves in the list. An invalid
    // index clears the explanation.
    connect(TntDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                TntDBMemo1->setPlainText(current.isValid()
                                             ? d->model->text(current.row(), QStringLiteral("Term"))
                                             : QString());
            });
    // textChanged also fires on setText and clear, so text changed from code reruns the list as
    // well, which the tests rely on.
    connect(TntEdit1, &QLineEdit::textChanged, this, &TTerminologyControl::TntEdit1Change);
    // TForm4 removes this connection and binds its own handler, which calls the same method.
    connect(TntButton1, &QPushButton::clicked, this, &TTerminologyControl::TntButton1Click);
}

TTerminologyControl::~TTerminologyControl()
{
    delete d;
}

Query& TTerminologyControl::ADOQuery1() const
{
    return d->query;
}

QueryTableModel* TTerminologyControl::model() const
{
    return d->model;
}

// Replaces the statement, opens it and shows the rows with the first one current. A failure
// is reported and leaves the list empty.
static bool runStatement(Query& query, QueryTableModel* model, QTableView* grid, QTextEdit* memo,
                         const QStringList& lines)
{
    // Becomes true only when the guarded block runs to its end, so any step that fails there
    // leaves it false.
    bool done = false;
    guarded([&] {
        query.close();
        query.clearSql();
        for (const QString& line : lines)
            query.addSql(line);
        query.open();
        done = true;
    });
    // Reloaded even after a failure, so the list shows what the query now holds;
    // failingStatementEmptiesList finds it empty then.
    model->reload();
    // With rows, making row 0 current fires the row-change handler, which fills the explanation.
    // With none, the explanation is cleared here.
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(0, 0));
    else
        memo->clear();
    return done;
}

void TTerminologyControl::LoadAllTerms()
{
    runStatement(d->query, d->model, TntDBGrid1, TntDBMemo1, {allTermsStatement()});
}

void TTerminologyControl::TntEdit1Change()
{
    // The typed text goes into the statement as it is: no trimming, no letter folding.
    const QString text = TntEdit1->text();
    // An empty box lists every term ordered by word instead of matching an empty literal.
    if (text.isEmpty())
        LoadAllTerms();
    else
        listMatching(cp1256::fromUnicode(text));
}

void TTerminologyControl::setListSize(int listHeight, int wordWidth)
{
    TntDBGrid1->setFixedHeight(listHeight);
    TntDBGrid1->setColumnWidth(0, wordWidth);
}

bool TTerminologyControl::listMatching(const QByteArray& t)
{
    return runStatement(d->query, d->model, TntDBGrid1, TntDBMemo1, narrowingStatement(t));
}

void TTerminologyControl::TntButton1Click()
{
    // The hook runs inside guarded, like the statements in runStatement.
    guarded([&] {
        // A frame in a multiple-document child has no help page of its own.
        if (hostIsMdiChild(this))
            return;
        // An empty hook, as before setGlossaryHelpOpener runs or after it is given nullptr,
        // converts to false and is skipped.
        if (const auto& open = helpOpener())
            open();
    });
}

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(kWindowCaption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // 240 of 255, about 94 percent opaque.
    setWindowOpacity(240.0 / 255.0);
    TTerminologyControl1 = new TTerminologyControl(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TTerminologyControl1);
    setFixedSize(506, 289);

    // The form's handler takes the button over from the frame's own.
    disconnect(TTerminologyControl1->TntButton1, &QPushButton::clicked, TTerminologyControl1,
               &TTerminologyControl::TntButton1Click);
    connect(TTerminologyControl1->TntButton1, &QPushButton::clicked, this,
            &TForm4::TTerminologyControl1TntButton1Click);
}

void TForm4::TTerminologyControl1TntButton1Click()
{
    TTerminologyControl1->TntButton1Click();
}

void TForm4::LookupWord(const QByteArray& word, const QPoint&, QWidget*)
{
    // A failed statement ends the lookup: the error box has been shown, the window is not.
    if (!TTerminologyControl1->listMatching(lookupPattern(word)))
        return;
    // With showModal false the lookup stops here with the list filled, and exec is never called.
    if (!showModal)
        return;
    // Centred on the desktop each time it opens.
    if (const QScreen* screen = this->screen()) {
        // frameGeometry includes the window frame, so the whole window is centred in the available
        // area of the screen.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Blocks until the dialog closes.
    exec();
}

TForm4* Form4()
{
    return theForm4;
}

void installForm4(TForm4* window)
{
    // Stores the pointer only; the caller keeps ownership and resets it before the dialog goes, as
    // the form4 test does with nullptr.
    theForm4 = window;
}

void setGlossaryHelpOpener(std::function<void()> opener)
{
    // Replaces any earlier hook; nullptr gives an empty function, which the button handler skips.
    helpOpener() = std::move(opener);
}

} // namespace dorvina
