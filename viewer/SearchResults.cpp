/*
 * Shows the rules a query returns: a grid with date, title and group columns, a panel with the
 * current row's full title, and a panel with the date range, the number found and a print-preview
 * button. ShowSearchResults and ShowGroupList store a base statement and an order; RunResultsQuery
 * appends "order by", reopens ADOQuery1 and reloads ResultsModel, which the grid reads. A click on
 * a column title reruns the query sorted by that column with the direction flipped.
 * MarkingDelegate paints rows of group 2 grey according to their approval date and Mansokh value.
 * Double click or Enter opens the current rule through ruleOpener. Print preview writes the list
 * as an HTML table into a print browser, and Timer1 opens the preview 3 s later.
 */
#include "SearchResults.h"

#include "Codec1256.h"
#include "EmbeddedBrowser.h"
#include "MessageBoxes.h"
#include "PagePrinter.h"
#include "QueryTableModel.h"
#include "RuleOpener.h"
#include "SoftwareControls.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace dorvina {
namespace {

// Persian texts of the list, as the users know them.
const QString dateTitle = QStringLiteral("تصويب");
const QString titleTitle = QStringLiteral("عنوان");
const QString groupTitle = QStringLiteral("مجموعه");
const QString fromCaption = QStringLiteral("از تاريخ :");
const QString toCaption = QStringLiteral("تا تاريخ  : ");
const QString previewCaption = QStringLiteral("پیش نمایش چاپ");
const QString foundSuffix = QStringLiteral(" مورد يافت شد.");
const QString nothingFound =
    QStringLiteral("متاسفانه بر اساس اطلاعات مورد نظر شما رکوردي پيدا نشد.");
const QString waitMessage = QStringLiteral("فراخواني نتايج");

// The day from which a rule of group 2 is drawn grey when it is repealed; before it, when it
// is not.
const QByteArray markingDay = QByteArrayLiteral("1386/03/12");

// These indices follow the order of the columns handed to ResultsModel, so they must change
// together with it.
constexpr int dateColumn = 0;
constexpr int titleColumn = 1;
constexpr int groupColumn = 2;
// These are design widths; changeEvent may widen the date column, and updateTitleWidth recomputes
// the title column.
constexpr int dateWidth = 70;
constexpr int titleDesignWidth = 153;
constexpr int groupWidth = 130;
// Room left for the vertical scroll bar once the list can scroll.
constexpr int scrollAllowance = 23;
constexpr int printDelayMs = 3000;

// Sets a pixel size rather than a point size, so the text keeps the same pixel height on any
// screen resolution.
QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Takes the disabled-text colour of the application palette, so the grey follows the current
// style.
QColor grayText()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

// The wait text is handed over in its cp1256 encoding.
void showWait(QObject* control)
{
    SoftwareControls().ShowWaitWindow(control, cp1256::fromUnicode(waitMessage));
}

} // namespace

// The grid's rows: the query's fields, the title row's fonts and colour, the group column's
// fixed cell font (its text keeps the grid's own colours).
class TSearchResults::ResultsModel final : public QueryTableModel
{
public:
    // Maps the query fields to their headers. The titles and fonts are also kept apart, so
    // setTitle can change a header without touching the column mapping. All three headers start in
    // bold 16 px Tahoma.
    ResultsModel(Query& query, QObject* parent)
        : QueryTableModel(query,
                          {{QStringLiteral("ApprovalDate"), dateTitle},
                           {QStringLiteral("Title"), titleTitle},
                           {QStringLiteral("GroupTitle"), groupTitle}},
                          parent)
    {
        const QFont font = pixelFont(QStringLiteral("Tahoma"), 16, true);
        m_titleFonts = {font, font, font};
        m_titles = {dateTitle, titleTitle, groupTitle};
    }

    // The column must be 0 to 2. The header signal makes the view repaint that one section.
    void setTitle(int column, const QString& title, const QFont& font)
    {
        m_titles[column] = title;
        m_titleFonts[column] = font;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }

    // Returns false when the query is closed or the row is out of range; with 5 records, row 5 is
    // unmarked. A RuleGroup that is not a number reads as 0, so its row is not marked either.
    bool marked(int row) const
    {
        const Query& q = query();
        if (!q.isOpen() || row < 0 || row >= q.recordCount())
            return false;
        return isMarked(text(row, QStringLiteral("RuleGroup")).toInt(),
                        text(row, QStringLiteral("ApprovalDate")), mansokh(row));
    }

    // The group column always uses a plain 11 px font, whatever font the base model would give.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::FontRole && index.column() == groupColumn)
            return pixelFont(QStringLiteral("Tahoma"), 11, false);
        return QueryTableModel::data(index, role);
    }

    // Title text, font and a dark green colour apply only to horizontal sections that have a
    // stored title; every other request goes to the base model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section >= 0 && section < m_titles.size()) {
            if (role == Qt::DisplayRole)
                return m_titles[section];
            if (role == Qt::FontRole)
                return m_titleFonts[section];
            if (role == Qt::ForegroundRole)
                return QBrush(QColor(0, 64, 0));
        }
        return QueryTableModel::headerData(section, orientation, role);
    }

private:
    // A query without a Mansokh column counts every row as not repealed.
    bool mansokh(int row) const
    {
        const int index = query().fieldIndex(QStringLiteral("Mansokh"));
        if (index < 0)
            return false;
        try {
            return Field(QStringLiteral("Mansokh"), query().row(row)[size_t(index)]).asBoolean();
        } catch (const DbError&) {
            return false; // a value that is no truth value marks nothing
        }
    }

    QList<QString> m_titles;
    QList<QFont> m_titleFonts;
};

namespace {

// Paints a marked row on a flat grey background, also while it is the selected row.
class MarkingDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The grid frame sets this callback; while it is unset, rows paint normally.
    std::function<bool(int)> isMarkedRow;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The whole row is the selection: no cell of it carries a focus frame of its own.
        option->state &= ~QStyle::State_HasFocus;
        if (!isMarkedRow || !isMarkedRow(index.row()))
            return;
        // Flat grey in place of the selection; the selected row keeps its text colour.
        if (option->state & QStyle::State_Selected) {
            // Clearing the selected state stops the style from painting the highlight over the
            // grey; the text brushes are copied from HighlightedText so the row reads the same as
            // other selected rows.
            option->state &= ~QStyle::State_Selected;
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                option->palette.setBrush(group, QPalette::Text,
                                         option->palette.brush(group, QPalette::HighlightedText));
        }
        option->backgroundBrush = QBrush(grayText());
    }
};

} // namespace

// The query runs on the shared connection of SoftwareControls.
TSearchResults::TSearchResults(QWidget* parent)
    : QWidget(parent),
      ADOQuery1(SoftwareControls().ADOConnection1)
{
    setLayoutDirection(Qt::RightToLeft);
    resize(733, 569);

    TntDBGrid1 = new QTableView(this);
    TntDBGrid1->setObjectName(QStringLiteral("TntDBGrid1"));
    TntDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TntDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TntDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    TntDBGrid1->setFrameShape(QFrame::NoFrame);
    TntDBGrid1->setShowGrid(true);
    TntDBGrid1->setWordWrap(false);
    TntDBGrid1->verticalHeader()->hide();
    QHeaderView* titles = TntDBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(false);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // The selection stays visible while the grid has no focus.
    QPalette palette = TntDBGrid1->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    TntDBGrid1->setPalette(palette);

    m_model = new ResultsModel(ADOQuery1, this);
    m_model->follow(TntDBGrid1);
    auto* delegate = new MarkingDelegate(TntDBGrid1);
    // The delegate is a child of the grid, so the grid deletes it. It asks the model about the row
    // once for each cell it paints.
    delegate->isMarkedRow = [this](int row) { return m_model->marked(row); };
    TntDBGrid1->setItemDelegate(delegate);
    TntDBGrid1->setColumnWidth(dateColumn, dateWidth);
    TntDBGrid1->setColumnWidth(titleColumn, titleDesignWidth);
    TntDBGrid1->setColumnWidth(groupColumn, groupWidth);

    // Sorting is done by rerunning the query, not by the view, which is why the view's sort
    // indicator starts hidden.
    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int column) { TntDBGrid1TitleClick(column); });
    connect(TntDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentTitle(); });
    // Key presses go to the grid itself, while mouse double clicks go to its viewport, so both
    // need the filter.
    TntDBGrid1->installEventFilter(this);
    TntDBGrid1->viewport()->installEventFilter(this);

    TntPanel1 = new QWidget(this);
    TntPanel1->setObjectName(QStringLiteral("TntPanel1"));
    TntPanel1->setFixedHeight(72);
    TntDBText1 = new QLabel(TntPanel1);
    TntDBText1->setObjectName(QStringLiteral("TntDBText1"));
    TntDBText1->setWordWrap(true);
    TntDBText1->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    auto* panel1Layout = new QVBoxLayout(TntPanel1);
    panel1Layout->setContentsMargins(4, 2, 4, 2);
    panel1Layout->addWidget(TntDBText1);

    TntPanel2 = new QWidget(this);
    TntPanel2->setObjectName(QStringLiteral("TntPanel2"));
    TntPanel2->setFixedHeight(52);
    FromDate = new QLabel(TntPanel2);
    FromDate->setObjectName(QStringLiteral("FromDate"));
    ToDate = new QLabel(TntPanel2);
    ToDate->setObjectName(QStringLiteral("ToDate"));
    Found = new QLabel(TntPanel2);
    Found->setObjectName(QStringLiteral("Found"));
    TntImage1 = new QToolButton(TntPanel2);
    TntImage1->setObjectName(QStringLiteral("TntImage1"));
    TntImage1->setText(previewCaption);
    TntImage1->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                        style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    TntImage1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TntImage1->setAutoRaise(true);
    TntImage1->setCursor(Qt::PointingHandCursor);
    connect(TntImage1, &QToolButton::clicked, this, [this] { TntImage1Click(); });
    auto* panel2Layout = new QHBoxLayout(TntPanel2);
    panel2Layout->setContentsMargins(8, 2, 8, 2);
    panel2Layout->addWidget(new QLabel(fromCaption, TntPanel2));
    panel2Layout->addWidget(FromDate);
    panel2Layout->addSpacing(16);
    panel2Layout->addWidget(new QLabel(toCaption, TntPanel2));
    panel2Layout->addWidget(ToDate);
    panel2Layout->addStretch(1);
    panel2Layout->addWidget(Found);
    panel2Layout->addStretch(1);
    panel2Layout->addWidget(TntImage1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TntDBGrid1, 1);
    layout->addWidget(TntPanel1);
    layout->addWidget(TntPanel2);

    Timer1.setSingleShot(true);
    Timer1.setInterval(printDelayMs);
    Timer1.setTimerType(Qt::PreciseTimer); // the tick comes 3 s after the first click
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TSearchResults::~TSearchResults()
{
    // Closed before the print tick, which would have hidden the wait window.
    if (Timer1.isActive())
        finishPendingPrint(false);
}

// The column is padded with spaces so it can be joined straight into the statement; "Title" gives
// "... order by  Title ". An empty direction means ascending. The date column is hidden for a
// group list.
void TSearchResults::ShowGroupList(const QString& statement, const QString& orderColumn)
{
    BaseStatement = statement;
    OrderDirection.clear();
    OrderColumn = QLatin1Char(' ') + orderColumn + QLatin1Char(' ');
    TntDBGrid1->setColumnHidden(dateColumn, true);
    RunResultsQuery();
}

// Search results list the newest approval date first, with the date column shown.
void TSearchResults::ShowSearchResults(const QString& statement)
{
    BaseStatement = statement;
    OrderDirection = QStringLiteral(" desc");
    OrderColumn = QStringLiteral(" ApprovalDate ");
    TntDBGrid1->setColumnHidden(dateColumn, false); // back at the width it had
    RunResultsQuery();
}

// The model is reloaded right after the close, so the grid drops the old rows before the statement
// changes. If opening fails, the model reloads against the closed query, the title panel clears,
// the wait window closes, and the error goes on to the caller.
void TSearchResults::RunResultsQuery()
{
    showWait(this);
    try {
        ADOQuery1.close();
        m_model->reload();
        // For example, a base statement followed by " order by " + " ApprovalDate " + " desc".
        ADOQuery1.setSql(BaseStatement + QStringLiteral(" order by ") + OrderColumn
                         + OrderDirection);
        ADOQuery1.open();
    } catch (...) {
        m_model->reload();
        showCurrentTitle();
        SoftwareControls().HideWaitWindow(this);
        throw;
    }
    m_model->reload();
    showSortArrow();
    // The first row becomes current at the title column, so the title panel shows its title at
    // once.
    if (ADOQuery1.recordCount() > 0)
        TntDBGrid1->setCurrentIndex(m_model->index(0, titleColumn));
    showCurrentTitle();

    const int count = ADOQuery1.recordCount();
    Found->setText(QString::number(count) + foundSuffix);
    // The count is written before the message box appears, so "0" is already shown behind it.
    if (count == 0)
        messagePresenter().information(nothingFound);
    // Called after the count is known, because the number of records decides whether room is left
    // for the scroll bar.
    updateTitleWidth();
    SoftwareControls().HideWaitWindow(this);
}

// Matches the trimmed order column against the model's field names without regard to case, so both
// the padded and the unpadded forms are found. An empty direction shows an ascending arrow.
void TSearchResults::showSortArrow()
{
    QHeaderView* titles = TntDBGrid1->horizontalHeader();
    const QString field = OrderColumn.trimmed();
    const QList<QueryTableModel::Column>& columns = m_model->columns();
    for (int column = 0; column < columns.size(); ++column) {
        if (columns[column].field.compare(field, Qt::CaseInsensitive) == 0) {
            titles->setSortIndicator(column, OrderDirection.trimmed().isEmpty()
                                                 ? Qt::AscendingOrder
                                                 : Qt::DescendingOrder);
            titles->setSortIndicatorShown(true);
            return;
        }
    }
    // Sorted by something the grid does not show: no arrow points at a wrong column.
    titles->setSortIndicatorShown(false);
}

void TSearchResults::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // A larger display font must not cut the dates short.
    const int needed = TntDBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 12;
    TntDBGrid1->setColumnWidth(dateColumn, std::max(dateWidth, needed));
    updateTitleWidth();
}

// The title column takes what the date and group columns leave. A hidden date column counts as -1,
// which adds 1 px. With a 733 px grid, a 70 px date and a 130 px group, the title gets 533, or 510
// once there are two or more records.
void TSearchResults::updateTitleWidth()
{
    const int date =
        TntDBGrid1->isColumnHidden(dateColumn) ? -1 : TntDBGrid1->columnWidth(dateColumn);
    int width = TntDBGrid1->width() - date - TntDBGrid1->columnWidth(groupColumn);
    if (ADOQuery1.recordCount() >= 2)
        width -= scrollAllowance;
    TntDBGrid1->setColumnWidth(titleColumn, width);
}

// With no current cell the panel is empty.
void TSearchResults::showCurrentTitle()
{
    const QModelIndex current = TntDBGrid1->currentIndex();
    TntDBText1->setText(current.isValid() ? m_model->text(current.row(), QStringLiteral("Title"))
                                          : QString());
}

// Column numbers outside the model's columns are ignored. The direction flips on every click,
// whichever column is clicked: after ShowSearchResults (" desc"), a first click on Title sorts by
// title ascending. The field is stored without padding, which still joins correctly after " order
// by ".
void TSearchResults::TntDBGrid1TitleClick(int column)
{
    guarded([&] {
        if (column < 0 || column >= m_model->columns().size())
            return;
        showWait(this);
        OrderColumn = m_model->columns()[column].field;
        OrderDirection =
            OrderDirection == QLatin1String(" desc") ? QString() : QStringLiteral(" desc");
        RunResultsQuery();
    });
}

// Reads the id from the query's current record; a null id also gives 0.
qint64 TSearchResults::currentRuleId()
{
    // An empty list names no rule: it passes 0.
    if (!ADOQuery1.isOpen() || ADOQuery1.isEmpty())
        return 0;
    const Field id = ADOQuery1.fieldByName(QStringLiteral("id"));
    return id.isNull() ? 0 : id.asInteger();
}

// The id is passed on even when it is 0. Without a rule opener the double click does nothing.
void TSearchResults::TntDBGrid1DblClick()
{
    guarded([&] {
        const qint64 id = currentRuleId();
        if (RuleOpener* opener = ruleOpener())
            opener->openRule(this, id);
    });
}

// Only 13, the carriage return, opens the rule.
void TSearchResults::TntDBGrid1KeyPress(int character)
{
    if (character == 13)
        TntDBGrid1DblClick();
}

// Walks every record from first to eof and writes one table row per record, with the date, title
// and group each wrapped by FontSpan for right-to-left text. The finished document is kept as its
// cp1256 encoding in m_lastPrintable and loaded into the print browser.
void TSearchResults::TntImage1Click()
{
    guarded([&] {
        TSoftwareControls& data = SoftwareControls();
        showWait(this);
        QString table = QStringLiteral("<table width=") + QLatin1Char('"') + QStringLiteral("100%")
                        + QLatin1Char('"')
                        + QStringLiteral(" border=1 cellspacing=0 cellpadding=4>");
        // Saved because the loop moves the query's cursor; it is set back only when positive.
        const int current = ADOQuery1.recNo();
        static const QString fields[] = {QStringLiteral("ApprovalDate"), QStringLiteral("Title"),
                                         QStringLiteral("GroupTitle")};
        if (ADOQuery1.isOpen()) {
            for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next()) {
                table += QStringLiteral("<tr>");
                for (const QString& field : fields)
                    table += QStringLiteral("<td>")
                             + data.FontSpan(ADOQuery1.fieldByName(field).asString(), "rtl")
                             + QStringLiteral("</td>");
                table += QStringLiteral("</tr>");
            }
        }
        table += QStringLiteral("</table>");
        m_lastPrintable = cp1256::fromUnicode(data.FontDocument(table, "rtl"));
        printBrowser()->LoadFromStream(m_lastPrintable);
        if (current > 0)
            ADOQuery1.setRecNo(current);
        // A second click before the tick reloads the table but keeps the first click's tick.
        if (!Timer1.isActive())
            Timer1.start();
    });
}

// The timer is stopped first, so a click during the preview can start a new tick. The page setup
// is prepared before the preview and restored after it. The openPrintPreview hook, when set,
// replaces the browser's own preview.
void TSearchResults::Timer1Timer()
{
    guarded([&] {
        Timer1.stop();
        TSoftwareControls& data = SoftwareControls();
        const QPointer<TSearchResults> self(this);
        data.PreparePrintPageSetup(QString());
        if (openPrintPreview)
            openPrintPreview();
        else
            printBrowser()->PrintPreview();
        data.RestorePrintPageSetup();
        // The preview runs the event loop: the list's window may have been closed meanwhile.
        data.HideWaitWindow(self.data());
    });
}

void TSearchResults::FrameResize()
{
    guarded([&] {
        if (ADOQuery1.isOpen())
            updateTitleWidth();
    });
}

// Other groups are never marked. For group 2, a date of "1386/01/01" marks the row only when it is
// not repealed, while "1390/05/05" marks it only when it is repealed.
bool TSearchResults::isMarked(int ruleGroup, const QString& approvalDate, bool mansokh)
{
    if (ruleGroup != 2)
        return false;
    // Dates compare as byte strings; an empty date is earlier than any.
    const bool earlier = cp1256::fromUnicode(approvalDate) < markingDay;
    return earlier ? !mansokh : mansokh;
}

// A browser set through setPrintBrowser takes precedence. Otherwise a hidden, zero-sized browser
// is created once, as a child of this widget, and reused.
TEmbeddedWB* TSearchResults::printBrowser() const
{
    if (m_printBrowser)
        return m_printBrowser;
    if (!m_ownPrintBrowser) {
        m_ownPrintBrowser = new TEmbeddedWB(const_cast<TSearchResults*>(this));
        m_ownPrintBrowser->setObjectName(QStringLiteral("PrintBrowser"));
        m_ownPrintBrowser->setGeometry(0, 0, 0, 0);
        m_ownPrintBrowser->hide();
    }
    return m_ownPrintBrowser;
}

// The browser is not owned; passing null falls back to the widget's own browser.
void TSearchResults::setPrintBrowser(TEmbeddedWB* browser)
{
    m_printBrowser = browser;
}

QueryTableModel* TSearchResults::model() const
{
    return m_model;
}

// Only the date header's text and font change; the field it shows stays the same.
void TSearchResults::setDateTitle(const QString& title, const QFont& font)
{
    m_model->setTitle(dateColumn, title, font);
}

// Every resize recomputes the title column, but only while the query is open.
void TSearchResults::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

// A double click anywhere in the viewport opens the current rule and is consumed, so the view's
// own double-click handling never runs. Return and Enter on the grid are consumed in the same way.
bool TSearchResults::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TntDBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        TntDBGrid1DblClick();
        return true;
    }
    if (watched == TntDBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            TntDBGrid1KeyPress(13);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dorvina
