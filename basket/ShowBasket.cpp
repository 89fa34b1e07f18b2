/*
 * Shows the basket as a three-column grid fed by ADOQuery1 through a QueryTableModel, with the
 * selected row's note in a read-only box below it. The query gets its statement in the constructor
 * but runs only when reopen is called. reopenQuery closes the query, reloads the model, reopens
 * the query, selects the first row and fits the title column. Removing a row and opening a rule
 * both read the query's current record, so every change of data is followed by reopenQuery.
 * Handlers run inside guarded, which reports a failure instead of letting it escape.
 */
#include "ShowBasket.h"

#include "BasketNotes.h"
#include "Codec1256.h"
#include "MessageBoxes.h"
#include "QueryTableModel.h"
#include "RuleOpener.h"
#include "SoftwareControls.h"

#include <QEvent>
#include <QGridLayout>
#include <QTextDocument>
#include <QTextOption>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorvina {
namespace {

const QString dateTitle = QStringLiteral("تاریخ تصویب");
const QString titleTitle = QStringLiteral("عنوان");
const QString groupTitle = QStringLiteral("گروه");
const QString deleteHint = QStringLiteral("حذف");
const QString deleteCaption = QStringLiteral("حذف از سبد");
const QString noteCaption = QStringLiteral("توضیحات افزوده");
const QString waitText = QStringLiteral("آماده سازي سبد قوانين");

// Column positions follow the order of the three field mappings given to the model below. The
// widths are in pixels; updateTitleWidth replaces the title's width once the query is open.
constexpr int dateColumn = 0;
constexpr int titleColumn = 1;
constexpr int groupColumn = 2;
constexpr int dateWidth = 74;
constexpr int titleDesignWidth = 153;
constexpr int groupWidth = 70;
// Room left for the vertical scroll bar once the list can scroll.
constexpr int scrollAllowance = 18;

} // namespace

// The query takes the data module's connection and its statement here but stays closed, so the
// grid shows nothing until reopen is called.
TListBasket::TListBasket(QWidget* parent)
    : QWidget(parent),
      ADOQuery1(SoftwareControls().ADOConnection1)
{
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(623, 476);
    resize(733, 569);

    for (const QString& line : basketListStatement())
        ADOQuery1.addSql(line);

    TntDBGrid1 = new QTableView(this);
    TntDBGrid1->setObjectName(QStringLiteral("TntDBGrid1"));
    TntDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TntDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TntDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    TntDBGrid1->setFrameShape(QFrame::NoFrame);
    TntDBGrid1->setWordWrap(false);
    TntDBGrid1->verticalHeader()->hide();
    QHeaderView* titles = TntDBGrid1->horizontalHeader();
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);

    // Maps the query's field names to the three shown columns, in this order. Unmapped fields such
    // as Id, BasketId and Description can still be read by name through text().
    m_model = new QueryTableModel(ADOQuery1,
                                  {{QStringLiteral("TarikheTasvib"), dateTitle},
                                   {QStringLiteral("Title"), titleTitle},
                                   {QStringLiteral("GroupTitle"), groupTitle}},
                                  this);
    m_model->follow(TntDBGrid1);
    TntDBGrid1->setColumnWidth(dateColumn, dateWidth);
    TntDBGrid1->setColumnWidth(titleColumn, titleDesignWidth);
    TntDBGrid1->setColumnWidth(groupColumn, groupWidth);
    // Every change of current row, by keyboard, click or setCurrentIndex, refreshes the note box.
    connect(TntDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentNote(); });
    // Double-clicks arrive at the grid's viewport rather than the view itself, so the filter is
    // installed there; see eventFilter.
    TntDBGrid1->viewport()->installEventFilter(this);

    TntPanel1 = new QWidget(this);
    TntPanel1->setObjectName(QStringLiteral("TntPanel1"));
    TntPanel1->setFixedHeight(73);

    Image1 = new QToolButton(TntPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete"),
                                     style()->standardIcon(QStyle::SP_TrashIcon)));
    Image1->setIconSize(QSize(32, 32));
    Image1->setAutoRaise(true);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(deleteHint);
    connect(Image1, &QToolButton::clicked, this, [this] { TntButton1Click(); });

    TntLabel1 = new QLabel(deleteCaption, TntPanel1);
    TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
    TntLabel2 = new QLabel(noteCaption, TntPanel1);
    TntLabel2->setObjectName(QStringLiteral("TntLabel2"));

    TntDBMemo1 = new QPlainTextEdit(TntPanel1);
    TntDBMemo1->setObjectName(QStringLiteral("TntDBMemo1"));
    // Shows the note only: there is no way to store an edit made here, so none is offered.
    TntDBMemo1->setReadOnly(true);
    TntDBMemo1->setFrameShape(QFrame::NoFrame);
    TntDBMemo1->setMinimumWidth(300);
    // The note reads from the right edge, under its caption, whatever its first letter.
    QTextOption noteLayout = TntDBMemo1->document()->defaultTextOption();
    noteLayout.setTextDirection(Qt::RightToLeft);
    // AlignAbsolute keeps AlignRight on the physical right edge; without it, the right-to-left
    // direction would mirror it to the left edge.
    noteLayout.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    TntDBMemo1->document()->setDefaultTextOption(noteLayout);
    TntDBMemo1->setFixedHeight(48);
    QPalette memoPalette = TntDBMemo1->palette();
    // The box takes the panel's background, so the note shows no field of its own against the
    // panel.
    memoPalette.setBrush(QPalette::Base, TntPanel1->palette().brush(QPalette::Window));
    TntDBMemo1->setPalette(memoPalette);

    TntButton1 = new QPushButton(deleteHint, TntPanel1);
    TntButton1->setObjectName(QStringLiteral("TntButton1"));
    // Hidden but wired to the same handler as the picture, so both start the same removal.
    TntButton1->hide();
    connect(TntButton1, &QPushButton::clicked, this, [this] { TntButton1Click(); });

    // Right to left: the note's caption and the note on the right, the picture on the left.
    auto* panelLayout = new QGridLayout(TntPanel1);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->setVerticalSpacing(0);
    panelLayout->addWidget(TntLabel2, 0, 0, Qt::AlignLeading);
    panelLayout->addWidget(TntDBMemo1, 1, 0);
    panelLayout->addWidget(Image1, 0, 1, Qt::AlignHCenter);
    panelLayout->addWidget(TntLabel1, 1, 1, Qt::AlignHCenter | Qt::AlignTop);
    panelLayout->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 0);
    layout->setSpacing(3);
    layout->addWidget(TntDBGrid1, 1);
    layout->addWidget(TntPanel1);
}

TListBasket::~TListBasket() = default;

bool TListBasket::reopen()
{
    return guarded([this] { reopenQuery(); });
}

void TListBasket::reopenQuery()
{
    // The model is reloaded while the query is closed, so the grid drops its rows before the open
    // is tried. If the open fails, the grid stays empty and the note is cleared before the error
    // goes on to guarded.
    ADOQuery1.close();
    m_model->reload();
    try {
        ADOQuery1.open();
    } catch (...) {
        m_model->reload();
        showCurrentNote();
        throw;
    }
    m_model->reload();
    // Row 0 is made current only when there is a row, and setting it updates the note through
    // currentRowChanged. With no rows, the showCurrentNote call below clears the note instead.
    if (ADOQuery1.recordCount() > 0)
        TntDBGrid1->setCurrentIndex(m_model->index(0, titleColumn));
    // Leaves the query on its first record, which is the record currentRuleId and the removal read
    // from.
    ADOQuery1.first();
    showCurrentNote();
    ADOQuery1AfterOpen();
}

void TListBasket::ADOQuery1AfterOpen()
{
    updateTitleWidth();
}

void TListBasket::updateTitleWidth()
{
    // The title column gets what the date and group columns leave. For example, a 727-pixel grid
    // gives 727 - 74 - 70 = 583, or 565 once the query holds two or more records.
    int width = TntDBGrid1->width() - TntDBGrid1->columnWidth(dateColumn)
                - TntDBGrid1->columnWidth(groupColumn);
    if (ADOQuery1.recordCount() >= 2)
        width -= scrollAllowance;
    TntDBGrid1->setColumnWidth(titleColumn, width);
}

void TListBasket::showCurrentNote()
{
    const QModelIndex current = TntDBGrid1->currentIndex();
    // An invalid current index, as on an empty list or after a failed open, shows an empty note
    // rather than the previous one.
    TntDBMemo1->setPlainText(current.isValid()
                                 ? m_model->text(current.row(), QStringLiteral("Description"))
                                 : QString());
}

qint64 TListBasket::currentRuleId() const
{
    // 0 stands for no rule: a closed or empty query, or a record whose Id is null.
    if (!ADOQuery1.isOpen() || ADOQuery1.isEmpty())
        return 0;
    const Field id = ADOQuery1.fieldByName(QStringLiteral("Id"));
    return id.isNull() ? 0 : id.asInteger();
}

void TListBasket::TntButton1Click()
{
    guarded([&] {
        TSoftwareControls& data = SoftwareControls();
        // The wait text and, below, the row's BasketId are converted to single-byte text with
        // cp1256::fromUnicode before they reach the data module.
        data.ShowWaitWindow(this, cp1256::fromUnicode(waitText));
        // A failure leaves the wait window up until the next operation hides it.
        if (ADOQuery1.isOpen() && ADOQuery1.recordCount() >= 1)
            removeBasketRow(
                data,
                cp1256::fromUnicode(ADOQuery1.fieldByName(QStringLiteral("BasketId")).asString()));
        // Reopened even when nothing was removed, so an empty list still refreshes and the grid
        // matches the table after the removal.
        reopenQuery();
        data.HideWaitWindow(this);
    });
}

void TListBasket::TntDBGrid1DblClick()
{
    guarded([&] {
        // Takes the query's current record, not the row under the pointer; an empty list opens
        // rule 0. With no opener installed, nothing happens.
        const qint64 id = currentRuleId();
        if (RuleOpener* opener = ruleOpener())
            opener->openRule(this, id);
    });
}

void TListBasket::FrameResize()
{
    guarded([&] {
        // Resizes also arrive before the first reopen; the closed query is left alone then.
        if (ADOQuery1.isOpen())
            updateTitleWidth();
    });
}

void TListBasket::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

bool TListBasket::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click anywhere on the viewport is consumed here, so the view never sees it, and it
    // opens the current row.
    if (watched == TntDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        TntDBGrid1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dorvina
