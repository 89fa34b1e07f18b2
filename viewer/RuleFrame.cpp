/*
 * Shows one rule from the database in a right-to-left frame: a header with the title and approval
 * date, and a tab widget holding the rendered body in a browser, an identity record and grids that
 * QueryTableModel fills from the frame's Query members. LoadRule fills all of it under a wait
 * window and hides each tab that has nothing to show. Printing runs through two single-shot
 * timers: Image3Click previews the whole rule and Timer2's tick later restores the page setup and
 * hides the wait window, while Image2Click loads the selection into the hidden second browser and
 * Timer1's tick previews it. The destructor finishes a tick still pending, and the shared basket
 * window records in primedBy which viewer last loaded it. Every handler runs its work inside
 * guarded.
 */
#include "RuleFrame.h"

#include "BasketNotes.h"
#include "Codec1256.h"
#include "EmbeddedBrowser.h"
#include "MessageBoxes.h"
#include "PagePrinter.h"
#include "QueryTableModel.h"
#include "RuleOpener.h"
#include "RulePage.h"
#include "SabadForm.h"
#include "SearchInsideRule.h"
#include "SoftwareControls.h"
#include "Terminology.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorvina {
namespace {

// Persian texts of the viewer, as the users know them.
const QString kTextPage = QStringLiteral(u"متن قانون");
const QString kIdentityPage = QStringLiteral(u"شناسنامه");
const QString kExecutorsPage = QStringLiteral(u"مجريان");
const QString kSubjectsPage = QStringLiteral(u"گروه هاي موضوعي");
const QString kMainSubject = QStringLiteral(u"اصلي");
const QString kSubSubject = QStringLiteral(u"فرعي");
const QString kDescription = QStringLiteral(u"شرح");
const QString kRepealPage = QStringLiteral(u"جدول نسخ");
const QString kDate = QStringLiteral(u"تاريخ");
const QString kRepealing = QStringLiteral(u"ناسخ");
const QString kRepealed = QStringLiteral(u"منسوخ");
const QString kAddToBasket = QStringLiteral(u"افزودن به سبد قوانين");
const QString kPreviewHint = QStringLiteral(u"پيش نمايش چاپ");
const QString kSelectionHint = QStringLiteral(u"چاپ انتخاب شده");
const QString kSelectionCaption = QStringLiteral(u"چاپ بخش انتخاب شده");
const QString kCopy = QStringLiteral(u"کپي در حافظه موقت");
const QString kSelectAll = QStringLiteral(u"انتخاب همه");
const QString kPrint = QStringLiteral(u"چاپ");
const QString kLookUpSelection = QStringLiteral(u"مشاهده لغت انتخاب شده در ترمینولوژی");
const QString kApprovalDateCaption = QStringLiteral(u"تاريخ تصويب");
const QString kConfirmationDateCaption = QStringLiteral(u"تاريخ تاييد");
const QString kNoticeNumberCaption = QStringLiteral(u"شماره ابلاغيه");
const QString kNoticeDateCaption = QStringLiteral(u"تاريخ ابلاغيه");
const QString kPublicationDateCaption = QStringLiteral(u"تاريخ انتشار");
const QString kSignatureDateCaption = QStringLiteral(u"تاريخ امضا");
const QString kGazetteNumberCaption = QStringLiteral(u"شماره ثبت روزنامه رسمی");
const QString kFileNumberCaption = QStringLiteral(u"شماره پرونده");
const QString kLoadingRule = QStringLiteral(u"نمايش مصوبه");
const QString kShowBasketEntry = QStringLiteral(u"مشاهده اطلاعات سبد");
const QString kPreparingPrint = QStringLiteral(u"آماده سازي چاپ");
const QString kFetching = QStringLiteral(u"فراخواني اطلاعات");

// Delay of both print ticks, Timer1 and Timer2, counted from the click that starts them; the
// constructor gives it to both timers.
constexpr int printDelayMs = 3000;
// A selection this long or longer is no word to look up.
constexpr int glossarySelectionLimit = 60;

// Digits of n as bytes, for the byte conditions passed to ReadValue: 42 gives "42", so LoadRule
// builds "RuleId=42".
QByteArray decimal(qint64 n)
{
    return QByteArray::number(n);
}

// A read-only grid with single selection and no row header. With titles false the column header is
// hidden too, as for Mojrian, whose only column has an empty title.
QTableView* makeGrid(QWidget* parent, const char* name, bool titles)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // The last column takes what the grid's width leaves: its design width either left an
    // empty strip beside it or pushed a scroll bar under a grid that had room enough.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    if (!titles)
        grid->horizontalHeader()->hide();
    return grid;
}

// Read-only plain-text memo that shows the Description of a grid's current row.
QTextEdit* makeMemo(QWidget* parent, const char* name)
{
    auto* memo = new QTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setAcceptRichText(false);
    return memo;
}

// AlignLeading is the right edge here, because every child inherits the frame's right-to-left
// direction.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// A picture button of the tool panel with its caption under it.
QWidget* pictureButton(QWidget* panel, QToolButton*& button, const char* name, const QString& hint,
                       QLabel* label, const QIcon& icon)
{
    auto* cell = new QWidget(panel);
    button = new QToolButton(cell);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Callers pass a label with no parent; moving it into the cell makes the cell own it, so it is
    // deleted along with the panel.
    label->setParent(cell);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    return cell;
}

// Uses the theme icon of that name, or the style's standard pixmap when the theme has no such
// icon.
QIcon themed(const char* name, QStyle* style, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

// The description memo follows the grid's current row.
void bindMemo(QTableView* grid, QueryTableModel* model, QTextEdit* memo)
{
    // When there is no current row the index is invalid and the memo is cleared. The memo is the
    // connection's context, so the connection ends when the memo is destroyed.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, memo,
                     [model, memo](const QModelIndex& current) {
                         memo->setPlainText(current.isValid() ? model->text(
                                                current.row(), QStringLiteral("Description"))
                                                              : QString());
                     });
}

// Runs the statement on the grid's query and shows its rows, the first one current (with its
// description). True when there are rows.
bool fillGrid(Query& query, const QString& statement, QueryTableModel* model, QTableView* grid,
              const QList<int>& widths, QTextEdit* memo = nullptr)
{
    // Closing and reloading first lets the model drop its rows before the query's statement
    // changes under it.
    query.close();
    model->reload();
    query.setSql(statement);
    try {
        query.open();
    } catch (...) {
        // A failed open leaves the query closed; reloading keeps the model in step with it before
        // the exception goes on to LoadRule, which hides the wait window.
        model->reload();
        throw;
    }
    model->reload();
    // Widths are set by position: {74, 692} gives column 0 a width of 74 and column 1 a width of
    // 692. makeGrid has already made the last column stretch over any room left.
    for (int column = 0; column < widths.size(); ++column)
        grid->setColumnWidth(column, widths[column]);
    // Row 0 is made current, and the memo is written directly as well, so its text does not depend
    // on whether that actually changed the current row.
    if (query.recordCount() > 0)
        grid->setCurrentIndex(model->index(0, 0));
    if (memo)
        memo->setPlainText(query.recordCount() > 0 ? model->text(0, QStringLiteral("Description"))
                                                   : QString());
    return query.recordCount() > 0;
}

// The current row's rule identifier in a repeal list; 0 when the list names none.
qint64 currentRuleOf(Query& query, const QString& field)
{
    // A closed or empty query, or one whose cursor is past the end, names no rule and gives 0. A
    // null field gives 0 too, so a double click can pass 0 on to openRule.
    if (!query.isOpen() || query.isEmpty() || query.eof())
        return 0;
    const Field value = query.fieldByName(field);
    return value.isNull() ? 0 : value.asInteger();
}

} // namespace

// All five queries use the single connection SoftwareControls().ADOConnection1.
TTShowRuleFrame::TTShowRuleFrame(QWidget* parent)
    : QWidget(parent),
      ADOQuery1(SoftwareControls().ADOConnection1),
      MojrianQuery(SoftwareControls().ADOConnection1),
      MozoeeQuery(SoftwareControls().ADOConnection1),
      NasekhQuery(SoftwareControls().ADOConnection1),
      MansokhQuery(SoftwareControls().ADOConnection1)
{
    setObjectName(QStringLiteral("TTShowRuleFrame"));
    // Every child inherits right to left, which is why the layouts below are written in mirrored
    // order.
    setLayoutDirection(Qt::RightToLeft);
    resize(733, 569);
    setMinimumSize(623, 476);

    // Header: the title over most of the width, the approval date at the left.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    header->setFixedHeight(65);
    // A plain QWidget paints a style-sheet background only with this attribute set.
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(
        QStringLiteral("#HeaderPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #e8eef6, stop:1 #c9d6e8); }"));
    TntDBText2 = new QLabel(header);
    TntDBText2->setObjectName(QStringLiteral("TntDBText2"));
    // Word wrap lets a long title use more than one line within the header's fixed 65-pixel
    // height.
    TntDBText2->setWordWrap(true);
    TntDBText2->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont titleFont = TntDBText2->font();
    titleFont.setBold(true);
    TntDBText2->setFont(titleFont);
    TntDBText1 = new QLabel(header);
    TntDBText1->setObjectName(QStringLiteral("TntDBText1"));
    TntDBText1->setAlignment(Qt::AlignCenter);
    TntDBText1->setFixedWidth(100);
    // Hidden label holding the loaded record's Id text; ruleId() parses it.
    Id = new QLabel(header);
    Id->setObjectName(QStringLiteral("Id"));
    Id->hide();
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 4, 10, 4);
    headerLayout->addWidget(TntDBText2, 1); // right to left: the title stands at the right
    headerLayout->addWidget(TntDBText1);

    RuleBody = new QTabWidget(this);
    RuleBody->setObjectName(QStringLiteral("RuleBody"));
    // Tabs at the left side (the side is not mirrored in a right-to-left layout).
    RuleBody->setTabPosition(QTabWidget::West);
    RuleBody->setUsesScrollButtons(true);

    // Text page: the browser and the bottom tool panel.
    TntTabSheet1 = new QWidget(RuleBody);
    TntTabSheet1->setObjectName(QStringLiteral("TntTabSheet1"));
    // The whole-rule preview of this browser uses landscape pages.
    EmbeddedWB1 = new TEmbeddedWB(TntTabSheet1);
    EmbeddedWB1->setObjectName(QStringLiteral("EmbeddedWB1"));
    EmbeddedWB1->SetPrintOrientation(QPageLayout::Landscape);
    // The browser hands its context-menu position to the frame, which shows its own menu there.
    EmbeddedWB1->onContextMenu = [this](const QPoint& global) {
        EmbeddedWB1ShowContextMenu(global);
        return true;
    };
    auto* tools = new QWidget(TntTabSheet1);
    tools->setObjectName(QStringLiteral("ToolPanel"));
    tools->setFixedHeight(52);
    tools->setAttribute(Qt::WA_StyledBackground, true);
    tools->setStyleSheet(
        QStringLiteral("#ToolPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #dfe7f1, stop:1 #f4f7fb); }"));
    // Created with no parent; pictureButton moves it into the basket cell. primeBasketWindow later
    // switches its text between kAddToBasket and kShowBasketEntry.
    SabadLabel = new QLabel(kAddToBasket);
    SabadLabel->setObjectName(QStringLiteral("SabadLabel"));
    // pictureButton stores the new button through its reference parameter, here into Image1;
    // Image3 and Image2 below are set the same way.
    QWidget* basketCell =
        pictureButton(tools, Image1, "Image1", kAddToBasket, SabadLabel,
                      themed("bookmark-new", style(), QStyle::SP_DialogSaveButton));
    QWidget* previewCell =
        pictureButton(tools, Image3, "Image3", kPreviewHint, new QLabel(kPreviewHint),
                      themed("document-print-preview", style(), QStyle::SP_FileDialogContentsView));
    QWidget* selectionCell =
        pictureButton(tools, Image2, "Image2", kSelectionHint, new QLabel(kSelectionCaption),
                      themed("document-print", style(), QStyle::SP_FileDialogDetailedView));
    // Its TargetBrowser is set to EmbeddedWB1 on each LoadRule.
    TSearchInsideRuleForDownsideOfPage1 = new TSearchInsideRuleForDownsideOfPage(tools);
    TSearchInsideRuleForDownsideOfPage1->setObjectName(
        QStringLiteral("TSearchInsideRuleForDownsideOfPage1"));
    auto* toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(4, 2, 4, 2);
    // Right to left: the find bar at the right; from the left edge the basket, the preview
    // and the selection buttons.
    toolsLayout->addWidget(TSearchInsideRuleForDownsideOfPage1);
    toolsLayout->addStretch(1);
    toolsLayout->addWidget(selectionCell);
    toolsLayout->addWidget(previewCell);
    toolsLayout->addWidget(basketCell);
    auto* textLayout = new QVBoxLayout(TntTabSheet1);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(0);
    textLayout->addWidget(EmbeddedWB1, 1);
    textLayout->addWidget(tools);
    // The basket button, the preview button and the selection button start TntBitBtn1Click,
    // Image3Click and Image2Click.
    connect(Image1, &QToolButton::clicked, this, [this] { TntBitBtn1Click(); });
    connect(Image3, &QToolButton::clicked, this, [this] { Image3Click(); });
    connect(Image2, &QToolButton::clicked, this, [this] { Image2Click(); });

    // Identity record: caption and value per row.
    TntTabSheet2 = new QWidget(RuleBody);
    TntTabSheet2->setObjectName(QStringLiteral("TntTabSheet2"));
    auto* identity = new QGridLayout(TntTabSheet2);
    identity->setContentsMargins(24, 16, 24, 16);
    identity->setHorizontalSpacing(24);
    // Each entry holds a reference to a member pointer, so assigning r.value in the loop sets the
    // member itself.
    const struct
    {
        const QString& caption;
        QLabel*& value;
        const char* name;
    } identityRows[] = {
        {kApprovalDateCaption, TarikheTasvib, "TarikheTasvib"},
        {kConfirmationDateCaption, TarikheTaeed, "TarikheTaeed"},
        {kNoticeNumberCaption, ShomareEblaghie, "ShomareEblaghie"},
        {kNoticeDateCaption, TarikheEblaghie, "TarikheEblaghie"},
        {kPublicationDateCaption, TarikheEnteshar, "TarikheEnteshar"},
        {kSignatureDateCaption, TarikheEmza, "TarikheEmza"},
        {kGazetteNumberCaption, RooznameRasmi, "RooznameRasmi"},
        {kFileNumberCaption, Parvande, "Parvande"},
        {kPublicationDateCaption, Enteshar, "Enteshar"},
    };
    // One row per entry: the caption in column 0 and the selectable value label in column 1.
    int row = 0;
    for (const auto& r : identityRows) {
        identity->addWidget(caption(r.caption, TntTabSheet2), row, 0);
        r.value = new QLabel(TntTabSheet2);
        r.value->setObjectName(QString::fromLatin1(r.name));
        r.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        identity->addWidget(r.value, row, 1);
        ++row;
    }
    // Captions and values read as pairs: the values stand beside their captions and the
    // room left over goes to an empty column beyond them.
    identity->setColumnStretch(2, 1);
    // An empty row after the last one takes the leftover height, so the pairs stay at the top.
    identity->setRowStretch(row, 1);

    // Executors.
    MojrianTab = new QWidget(RuleBody);
    MojrianTab->setObjectName(QStringLiteral("MojrianTab"));
    Mojrian = makeGrid(MojrianTab, "Mojrian", false);
    Mojrian->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One column, Name, with an empty title; its header is hidden by makeGrid in any case.
    MojrianModel = new QueryTableModel(MojrianQuery, {{QStringLiteral("Name"), QString()}}, this);
    MojrianModel->follow(Mojrian);
    auto* mojrianLayout = new QVBoxLayout(MojrianTab);
    mojrianLayout->setContentsMargins(4, 4, 4, 4);
    mojrianLayout->addWidget(Mojrian);

    // Subjects.
    MozoeeTab = new QWidget(RuleBody);
    MozoeeTab->setObjectName(QStringLiteral("MozoeeTab"));
    Mozooee = makeGrid(MozoeeTab, "Mozooee", true);
    // Each pair maps a query field to its column title; Asli and Fari get the two subject titles.
    MozoeeModel = new QueryTableModel(
        MozoeeQuery,
        {{QStringLiteral("Asli"), kMainSubject}, {QStringLiteral("Fari"), kSubSubject}}, this);
    MozoeeModel->follow(Mozooee);
    MozoeeMemo = makeMemo(MozoeeTab, "MozoeeMemo");
    bindMemo(Mozooee, MozoeeModel, MozoeeMemo);
    auto* mozoeeLayout = new QVBoxLayout(MozoeeTab);
    mozoeeLayout->setContentsMargins(4, 4, 4, 4);
    mozoeeLayout->addWidget(Mozooee, 2);
    mozoeeLayout->addWidget(caption(kDescription, MozoeeTab));
    mozoeeLayout->addWidget(MozoeeMemo, 1);

    // Repeal lists.
    NaskhTab = new QWidget(RuleBody);
    NaskhTab->setObjectName(QStringLiteral("NaskhTab"));
    TntDBGrid1 = makeGrid(NaskhTab, "TntDBGrid1", true);
    TntDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The first repeal grid shows NasekhDate and Nasekh; its double click opens the rule in
    // NasekhId.
    NasekhModel = new QueryTableModel(
        NasekhQuery,
        {{QStringLiteral("NasekhDate"), kDate}, {QStringLiteral("Nasekh"), kRepealing}}, this);
    NasekhModel->follow(TntDBGrid1);
    NasekhMemo = makeMemo(NaskhTab, "NasekhMemo");
    bindMemo(TntDBGrid1, NasekhModel, NasekhMemo);
    TntDBGrid2 = makeGrid(NaskhTab, "TntDBGrid2", true);
    TntDBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The second grid shows mansokhdate and Mansokh; its double click opens the rule in mansokhid.
    MansokhModel = new QueryTableModel(
        MansokhQuery,
        {{QStringLiteral("mansokhdate"), kDate}, {QStringLiteral("Mansokh"), kRepealed}}, this);
    MansokhModel->follow(TntDBGrid2);
    MansokhMemo = makeMemo(NaskhTab, "MansokhMemo");
    bindMemo(TntDBGrid2, MansokhModel, MansokhMemo);
    auto* naskhLayout = new QVBoxLayout(NaskhTab);
    naskhLayout->setContentsMargins(4, 4, 4, 4);
    naskhLayout->addWidget(TntDBGrid1, 2);
    naskhLayout->addWidget(caption(kDescription, NaskhTab));
    naskhLayout->addWidget(NasekhMemo, 1);
    naskhLayout->addWidget(TntDBGrid2, 2);
    naskhLayout->addWidget(caption(kDescription, NaskhTab));
    naskhLayout->addWidget(MansokhMemo, 1);
    // A double click over a cell reaches the viewport, while one elsewhere reaches the grid
    // itself. Filtering both lets eventFilter catch a double click anywhere on either grid.
    for (QTableView* grid : {TntDBGrid1, TntDBGrid2}) {
        grid->viewport()->installEventFilter(this);
        grid->installEventFilter(this);
    }

    // Tab order: text, identity, Mojrian, Mozoee, repeal lists. LoadRule shows or hides every tab
    // except the first.
    RuleBody->addTab(TntTabSheet1, kTextPage);
    RuleBody->addTab(TntTabSheet2, kIdentityPage);
    RuleBody->addTab(MojrianTab, kExecutorsPage);
    RuleBody->addTab(MozoeeTab, kSubjectsPage);
    RuleBody->addTab(NaskhTab, kRepealPage);

    // The print browser for a selection: one pixel, out of sight.
    EmbeddedWB2 = new TEmbeddedWB(this);
    EmbeddedWB2->setObjectName(QStringLiteral("EmbeddedWB2"));
    EmbeddedWB2->setGeometry(-10, -10, 1, 1);
    EmbeddedWB2->hide();

    // TntPopupMenu1Popup sets TerminologyItem's visibility before each showing of the menu. The
    // print item (N5) previews the whole rule, like Image3.
    TntPopupMenu1 = new QMenu(this);
    TntPopupMenu1->setObjectName(QStringLiteral("TntPopupMenu1"));
    TntPopupMenu1->setLayoutDirection(Qt::RightToLeft);
    N1 = TntPopupMenu1->addAction(kCopy, this, [this] { N1Click(); });
    N2 = TntPopupMenu1->addAction(kSelectAll, this, [this] { N2Click(); });
    TntPopupMenu1->addSeparator();
    N5 = TntPopupMenu1->addAction(kPrint, this, [this] { Image3Click(); });
    TntPopupMenu1->addSeparator();
    N4 = TntPopupMenu1->addAction(kAddToBasket, this, [this] { TntBitBtn1Click(); });
    TerminologyItem =
        TntPopupMenu1->addAction(kLookUpSelection, this, [this] { TerminologyClick(); });
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N5->setObjectName(QStringLiteral("N5"));
    N4->setObjectName(QStringLiteral("N4"));
    TerminologyItem->setObjectName(QStringLiteral("Terminology"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(RuleBody, 1);

    // Both ticks are single-shot and fire printDelayMs, 3000 ms, after they start.
    for (QTimer* timer : {&Timer1, &Timer2}) {
        timer->setSingleShot(true);
        timer->setInterval(printDelayMs);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
}

// Timer2 pending means a whole-rule preview has put the program's page setup into the store, so it
// is restored. Timer1 pending means a selection print whose tick would both prepare and restore
// it, so only the wait window is hidden.
TTShowRuleFrame::~TTShowRuleFrame()
{
    // The shared window must not name a viewer that is gone.
    if (TSabadWindow* window = SabadWindow(); window && window->primedBy == this)
        window->primedBy = nullptr;
    // Closed before a print tick: that tick would have hidden the wait window and, after the
    // whole rule's preview, put the user's page setup back.
    if (Timer1.isActive() || Timer2.isActive())
        finishPendingPrint(Timer2.isActive());
}

// Parses the hidden Id label, so it reflects the record actually found. Empty or non-numeric text
// gives 0, whereas m_loadedId keeps the requested id.
qint64 TTShowRuleFrame::ruleId() const
{
    return Id->text().toLongLong();
}

// False for a page not in RuleBody (indexOf gives -1) and for a hidden tab.
bool TTShowRuleFrame::isPageShown(QWidget* page) const
{
    const int index = RuleBody->indexOf(page);
    return index >= 0 && RuleBody->isTabVisible(index);
}

// primeBasket supplies the note and whether the rule already has a basket entry. When the shared
// window exists, its frame is loaded with them and this viewer is recorded as its primer. The
// label is updated in every case.
void TTShowRuleFrame::primeBasketWindow(qint64 id)
{
    const BasketPriming priming = primeBasket(SoftwareControls(), id);
    if (TSabadWindow* window = SabadWindow()) {
        TSabadFrame* frame = window->TSabadFrame1;
        frame->CurrentRuleId = qint32(id);
        frame->TntMemo1->setPlainText(priming.note);
        frame->HasEntry = priming.hasEntry;
        window->primedBy = this;
    }
    SabadLabel->setText(priming.hasEntry ? kShowBasketEntry : kAddToBasket);
}

// Empty before any load or when the rule was not found; it is the title given to the print page
// setup.
QString TTShowRuleFrame::ruleTitle() const
{
    if (!ADOQuery1.isOpen() || ADOQuery1.isEmpty())
        return {};
    return ADOQuery1.fieldByName(QStringLiteral("Title")).asString();
}

// Every step runs inside the try, so any throw hides the wait window and goes on to the caller.
// The wait-window text is passed as cp1256 bytes.
void TTShowRuleFrame::LoadRule(qint64 id)
{
    TSoftwareControls& data = SoftwareControls();
    // Set before anything can fail, so the basket button primes with the requested id even after a
    // failed load.
    m_loadedId = id;
    RuleBody->setCurrentWidget(TntTabSheet1);
    data.ShowWaitWindow(this, cp1256::fromUnicode(kLoadingRule));
    try {
        primeBasketWindow(id);

        ADOQuery1.close();
        ADOQuery1.setSql(QStringLiteral("Select top 1 * from Rules where id=")
                         + QString::number(id));
        ADOQuery1.open();
        // A rule that does not exist leaves every field empty.
        const bool found = !ADOQuery1.isEmpty();
        auto field = [&](const char* name) {
            return found ? ADOQuery1.fieldByName(QString::fromLatin1(name)).asString() : QString();
        };
        TntDBText2->setText(field("Title"));
        TntDBText1->setText(field("ApprovalDate"));
        Id->setText(field("Id"));
        // Unlike the other fields, the group is read as a number; a missing rule or a null value
        // gives 0.
        qint64 group = 0;
        if (found) {
            const Field value = ADOQuery1.fieldByName(QStringLiteral("RuleGroup"));
            group = value.isNull() ? 0 : value.asInteger();
        }

        // A missing rule gives an empty Body, which is still passed to rulePageBytes and loaded.
        EmbeddedWB1->LoadFromStream(rulePageBytes(data, field("Body")));
        TSearchInsideRuleForDownsideOfPage1->TargetBrowser = EmbeddedWB1;

        // For id 42 this is "RuleId=42"; ReadValue takes and returns cp1256 bytes, which are
        // converted to Unicode.
        const QByteArray condition = "RuleId=" + decimal(id);
        auto identityValue = [&](const char* column) {
            return cp1256::toUnicode(data.ReadValue("Shenasname", column, condition));
        };
        // The approval date repeats the header's value from Rules; the other values are read from
        // Shenasname.
        TarikheTasvib->setText(TntDBText1->text());
        TarikheTaeed->setText(identityValue("TarikheTasvib"));
        ShomareEblaghie->setText(identityValue("ShomareEblaghie"));
        TarikheEblaghie->setText(identityValue("TarikheEblaghie"));
        TarikheEmza->setText(identityValue("TarikheEmza"));
        RooznameRasmi->setText(identityValue("ShomareSabteRooznameRasmi"));
        Parvande->setText(identityValue("ShomareParvande"));
        TarikheEnteshar->setText(identityValue("TarikheEnteshar"));

        // Groups 13 and 14 have no identity record to show. Otherwise the dates and the
        // notice number decide; signature, gazette and file number alone do not.
        bool identityShown = false;
        // Group 5 with only TarikheEmza filled hides the tab; group 13 with every date filled
        // hides it as well.
        if (group != 13 && group != 14)
            for (const QLabel* value :
                 {TarikheTasvib, TarikheTaeed, ShomareEblaghie, TarikheEblaghie, TarikheEnteshar})
                identityShown = identityShown || !value->text().isEmpty();
        RuleBody->setTabVisible(RuleBody->indexOf(TntTabSheet2), identityShown);

        const QString n = QString::number(id);
        // Each grid's tab is shown only when its query returned rows.
        const bool executors =
            fillGrid(MojrianQuery, QStringLiteral("select * from Mojrian where ruleid=") + n,
                     MojrianModel, Mojrian, {555});
        RuleBody->setTabVisible(RuleBody->indexOf(MojrianTab), executors);
        const bool subjects =
            fillGrid(MozoeeQuery, QStringLiteral("select * from Mozoee where ruleid=") + n,
                     MozoeeModel, Mozooee, {154, 408}, MozoeeMemo);
        RuleBody->setTabVisible(RuleBody->indexOf(MozoeeTab), subjects);
        const bool repealedBy =
            fillGrid(NasekhQuery, QStringLiteral("select * from JadvaleNaskh where mansokhid=") + n,
                     NasekhModel, TntDBGrid1, {74, 692}, NasekhMemo);
        const bool repeals =
            fillGrid(MansokhQuery, QStringLiteral("select * from JadvaleNaskh where nasekhid=") + n,
                     MansokhModel, TntDBGrid2, {74, 692}, MansokhMemo);
        // The repeal tab holds both lists, so it is shown when either of them has rows.
        RuleBody->setTabVisible(RuleBody->indexOf(NaskhTab), repealedBy || repeals);
    } catch (...) {
        // The failure is reported by the caller's guard; the wait window does not stay up.
        data.HideWaitWindow(this);
        throw;
    }
    // Reached only on success; focus then goes to the rendered document.
    data.HideWaitWindow(this);
    EmbeddedWB1->SetFocusToDocument();
}

// The length limit is checked on the untrimmed text, so 59 characters are looked up and 60 are
// not. The trimmed text becomes a LIKE pattern wrapped in % for a match anywhere in the word, and
// the item shows when a matching Id is found.
bool TTShowRuleFrame::glossaryItemVisibleFor(const QString& selection)
{
    if (selection.isEmpty() || selection.size() >= glossarySelectionLimit)
        return false;
    const QByteArray pattern =
        TSoftwareControls::BasicLikePattern(cp1256::fromUnicode(selection.trimmed()));
    const QByteArray found = SoftwareControls().ReadValue(
        "dbo_terminology", "Id", "word like " + quoted(QByteArray('%' + pattern + '%')));
    return !found.isEmpty();
}

// Visibility is updated before the menu opens, so the item reflects the current selection.
void TTShowRuleFrame::EmbeddedWB1ShowContextMenu(const QPoint& global)
{
    TntPopupMenu1Popup();
    TntPopupMenu1->popup(global);
}

void TTShowRuleFrame::TntPopupMenu1Popup()
{
    guarded(
        [&] { TerminologyItem->setVisible(glossaryItemVisibleFor(EmbeddedWB1->SelectedText())); });
}

void TTShowRuleFrame::N1Click()
{
    guarded([&] { EmbeddedWB1->Copy(); });
}

void TTShowRuleFrame::N2Click()
{
    guarded([&] { EmbeddedWB1->SelectAll(); });
}

void TTShowRuleFrame::Image3Click()
{
    guarded([&] {
        TSoftwareControls& data = SoftwareControls();
        // PrintPreview runs the event loop; the QPointer becomes null if the viewer is destroyed
        // meanwhile.
        const QPointer<TTShowRuleFrame> self(this);
        data.ShowWaitWindow(this, cp1256::fromUnicode(kPreparingPrint));
        // The rule's title goes into the page setup before the preview; Timer2's tick puts the
        // user's setup back.
        data.PreparePrintPageSetup(ruleTitle());
        EmbeddedWB1->PrintPreview();
        // The preview runs the event loop while it waits for the page: the viewer's window
        // may have been closed meanwhile, and with it the tick that would finish the work.
        if (!self) {
            // The viewer is gone, so no tick will come: the page setup is restored here and the
            // wait window is hidden without an owner.
            data.RestorePrintPageSetup();
            data.HideWaitWindow(nullptr);
            return;
        }
        // A second preview before the tick keeps the first one's tick.
        if (!Timer2.isActive())
            Timer2.start();
    });
}

// Ends a whole-rule preview: the user's page setup goes back, then the wait window is hidden.
void TTShowRuleFrame::Timer2Timer()
{
    guarded([&] {
        TSoftwareControls& data = SoftwareControls();
        data.RestorePrintPageSetup();
        Timer2.stop();
        data.HideWaitWindow(this);
    });
}

// The selection is wrapped into a page by selectionPage, encoded in cp1256 and loaded into the
// hidden browser. Its preview waits for Timer1's tick, printDelayMs later.
void TTShowRuleFrame::Image2Click()
{
    guarded([&] {
        TSoftwareControls& data = SoftwareControls();
        const QPointer<TTShowRuleFrame> self(this);
        const QString html = EmbeddedWB1->SelectedHtml();
        if (!self)
            return; // closed while the page answered
        EmbeddedWB2->LoadFromStream(cp1256::fromUnicode(selectionPage(data, html)));
        data.ShowWaitWindow(this, cp1256::fromUnicode(kFetching));
        if (!Timer1.isActive())
            Timer1.start();
    });
}

// Prepares, previews and restores in one tick, so a selection print leaves no restore pending.
// HideWaitWindow gets null when the viewer was destroyed during the preview.
void TTShowRuleFrame::Timer1Timer()
{
    guarded([&] {
        TSoftwareControls& data = SoftwareControls();
        const QPointer<TTShowRuleFrame> self(this);
        // Stopped first: a viewer closed during the preview then has no tick left to finish.
        Timer1.stop();
        data.PreparePrintPageSetup(ruleTitle());
        EmbeddedWB2->PrintPreview();
        data.RestorePrintPageSetup();
        // The preview runs the event loop: the viewer may be gone now.
        data.HideWaitWindow(self.data());
    });
}

// Nothing happens without the shared window. Otherwise it is re-primed with m_loadedId when
// another viewer primed it last, then shown modally.
void TTShowRuleFrame::TntBitBtn1Click()
{
    guarded([&] {
        TSabadWindow* window = SabadWindow();
        if (!window)
            return;
        // Another viewer may have primed the shared window since this one loaded its rule.
        if (window->primedBy != this)
            primeBasketWindow(m_loadedId);
        window->exec();
    });
}

// The selection goes as cp1256 bytes to the glossary, which is placed near the mouse with this
// frame's top-level window.
void TTShowRuleFrame::TerminologyClick()
{
    guarded([&] {
        if (TForm4* glossary = Form4())
            glossary->LookupWord(cp1256::fromUnicode(EmbeddedWB1->SelectedText()), QCursor::pos(),
                                 window());
    });
}

// Reads the current row of the first repeal grid's query; 0 when it names none, and openRule still
// receives it.
void TTShowRuleFrame::TntDBGrid1DblClick()
{
    guarded([&] {
        const qint64 id = currentRuleOf(NasekhQuery, QStringLiteral("NasekhId"));
        if (RuleOpener* opener = ruleOpener())
            opener->openRule(this, id);
    });
}

// The same for the second grid, using the mansokhid field of MansokhQuery.
void TTShowRuleFrame::TntDBGrid2DblClick()
{
    guarded([&] {
        const qint64 id = currentRuleOf(MansokhQuery, QStringLiteral("mansokhid"));
        if (RuleOpener* opener = ruleOpener())
            opener->openRule(this, id);
    });
}

// Returning true consumes the double click, so the grid does not handle it further; every other
// event goes to the base filter.
bool TTShowRuleFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A double click anywhere on a repeal grid opens the current row's rule, also on an
    // empty grid (which names none).
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == TntDBGrid1->viewport() || watched == TntDBGrid1) {
            TntDBGrid1DblClick();
            return true;
        }
        if (watched == TntDBGrid2->viewport() || watched == TntDBGrid2) {
            TntDBGrid2DblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dorvina
