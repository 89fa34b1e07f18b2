/*
 * Builds the search panel's two tab pages (a term search and a search by subject group), wires its
 * actions and buttons, and on creation switches the input language to Persian, loads the rule
 * group titles and reads the date range. A search turns the controls into a SearchCriteria, has
 * SearchQueryBuilder produce a statement and sends it to a results list. That list is a new MDI
 * subwindow when the panel is an MDI child, else the host's window from searchPanelHooks(), else a
 * window of the panel's own. Timer1 delays re-reading dates after check marks change. The panel
 * deletes the result and glossary windows it opened.
 */
#include "SearchFrame.h"

#include <algorithm>

#include "Codec1256.h"
#include "FarsiDate.h"
#include "HostWindow.h"
#include "WindowPlacement.h"
#include "KeyboardLayout.h"
#include "MessageBoxes.h"
#include "SearchHistory.h"
#include "SearchResults.h"
#include "SoftwareControls.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dorvina {
namespace {

// The wait window around a long operation; hidden again however the operation ends.
class WaitWindow
{
public:
    // The message is converted with cp1256::fromUnicode before it is handed over, and the control
    // is kept so that the destructor hides the wait window of the same control.
    WaitWindow(QObject* control, const QString& message) : m_control(control)
    {
        SoftwareControls().ShowWaitWindow(control, cp1256::fromUnicode(message));
    }
    ~WaitWindow() { SoftwareControls().HideWaitWindow(m_control); }
    // Copying is forbidden so that exactly one object hides the window for each time it is shown.
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

private:
    QObject* m_control;
};

// The rule groups check list as the data routines fill it: one unchecked entry per title.
class CheckListItems final : public ItemList
{
public:
    // The list is not owned; it must outlive the adapter, which the constructor uses only inside
    // one guarded read.
    explicit CheckListItems(QListWidget* list) : m_list(list) {}
    void clearItems() override { m_list->clear(); }
    void addItem(const QString& text) override
    {
        // Created with m_list as its parent, the item is appended to the end of the list, which
        // then owns it.
        auto* item = new QListWidgetItem(text, m_list);
        // The checkable flag is added to the item's default flags so that the user can tick the
        // group.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

private:
    QListWidget* m_list;
};

// A button that runs an action and follows its enabled state; the button keeps its own text.
void bind(QPushButton* button, QAction* action)
{
    // Each connection has a context object, so it ends when either the button or the action is
    // destroyed. The button's enabled state is copied only when the action later reports a change;
    // until then the button keeps its own state.
    QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
    QObject::connect(action, &QAction::changed, button,
                     [button, action] { button->setEnabled(action->isEnabled()); });
}

// A radio group of three columns; the button group numbers its items from 0.
QButtonGroup* fillRadioGroup(QGroupBox* box, const QStringList& items)
{
    // The group and the grid both belong to the box, and the grid becomes the box's layout, so the
    // box must not already have one.
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        // Item i goes to row i / 3 and column i % 3: the third item (i = 2) is at row 0, column 2,
        // and a fourth (i = 3) would start row 1.
        grid->addWidget(button, i / 3, i % 3);
    }
    // items must hold at least one entry, because button 0 is dereferenced to make it the initial
    // choice.
    group->button(0)->setChecked(true);
    return group;
}

// A centred label with a panel frame, used for the captions beside the date selectors.
QLabel* labelPanel(const QString& text, QWidget* parent)
{
    auto* panel = new QLabel(text, parent);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    return panel;
}

} // namespace

// A function-local static: one hooks object per process, created on first use and shared by every
// panel, through which a host can supply the results window, the history form and the terminology
// callbacks.
SearchPanelHooks& searchPanelHooks()
{
    static SearchPanelHooks hooks;
    return hooks;
}

// Both queries are built on SoftwareControls().ADOConnection1; ADOQuery1 lists main subjects and
// ADOQuery2 their sub-subjects.
TSearchFrameControl::TSearchFrameControl(QWidget* parent)
    : QWidget(parent),
      ADOQuery1(SoftwareControls().ADOConnection1),
      ADOQuery2(SoftwareControls().ADOConnection1)
{
    setLayoutDirection(Qt::RightToLeft);
    resize(733, 569);

    // The actions must exist before buildSearchPage, which binds buttons to them.
    AddItemTolistAction = new QAction(QStringLiteral("افزودن به فهرست"), this);
    RemoveFromListAction = new QAction(QStringLiteral("حذف از فهرست"), this);
    DeleteAll = new QAction(QStringLiteral("حذف همه"), this);
    Search = new QAction(QStringLiteral("جستجو"), this);

    SearchTabPage = new QTabWidget(this);
    SearchTabPage->setTabPosition(QTabWidget::West);
    SearchTabPage->setUsesScrollButtons(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(SearchTabPage);
    // The page builders create the widgets that the connect calls below dereference, so they have
    // to run first.
    buildSearchPage();
    buildSubjectPage();
    // The first tab is selected before currentChanged is connected, so SearchTabPageChange does
    // not run here and the subject list is read only when the user first changes page.
    SearchTabPage->setCurrentIndex(0);

    connect(AddItemTolistAction, &QAction::triggered, this,
            &TSearchFrameControl::AddItemTolistActionExecute);
    connect(RemoveFromListAction, &QAction::triggered, this,
            &TSearchFrameControl::RemoveFromListActionExecute);
    connect(DeleteAll, &QAction::triggered, this, &TSearchFrameControl::DeleteAllExecute);
    connect(Search, &QAction::triggered, this, &TSearchFrameControl::SearchExecute);
    connect(SearchTerm, &QLineEdit::textChanged, this, &TSearchFrameControl::SearchTermChange);
    connect(TntBitBtn2, &QPushButton::clicked, this, &TSearchFrameControl::TntBitBtn2Click);
    connect(TntBitBtn3, &QPushButton::clicked, this, &TSearchFrameControl::TntBitBtn3Click);
    connect(TntBitBtn4, &QPushButton::clicked, this, &TSearchFrameControl::TntBitBtn4Click);
    connect(SearchTabPage, &QTabWidget::currentChanged, this,
            &TSearchFrameControl::SearchTabPageChange);
    connect(TntComboBox1, &QComboBox::currentIndexChanged, this,
            &TSearchFrameControl::TntComboBox1Change);

    // The program's input language becomes Persian when a search panel is created.
    KeyboardLayout1 = new search::TKeyboardLayout(this);
    KeyboardLayout1->configureForPersian();

    // Only the statement is set here; the query is opened by the first change of tab.
    ADOQuery1.setSql(search::SearchQueryBuilder::MainSubjectListStatement());

    // The single-shot timer fires once about a second after creation; Timer1Timer then reads the
    // date range again if any group is checked by then.
    Timer1.setInterval(1000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TSearchFrameControl::Timer1Timer);
    Timer1.start();

    // The guarded result is kept in m_readAtCreation. After loading, the second title (item 1)
    // becomes current and checked; with fewer than two titles nothing is checked, and the date
    // range then covers no checked group.
    m_readAtCreation = guarded([&] {
        CheckListItems items(RuleGroupsCheckListBox);
        SoftwareControls().LoadRuleGroupTitles(items, "GroupTitle");
        if (QListWidgetItem* second = RuleGroupsCheckListBox->item(1)) {
            RuleGroupsCheckListBox->setCurrentItem(second);
            second->setCheckState(Qt::Checked);
        }
    });
    // Only the user's changes of check marks from here on.
    connect(RuleGroupsCheckListBox, &QListWidget::itemChanged, this,
            &TSearchFrameControl::RuleGroupsCheckListBoxClickCheck);
    // A database that could not give the groups gives no dates either: one error box is enough.
    if (m_readAtCreation)
        m_readAtCreation = guarded([&] { InitDateRange(); });
}

// Closed windows delete themselves (WA_DeleteOnClose), which nulls their QPointer; deleting a null
// pointer does nothing, so only still open windows are destroyed here.
TSearchFrameControl::~TSearchFrameControl()
{
    // The result and glossary windows this panel opened go with it.
    for (const QPointer<QMdiSubWindow>& window : std::as_const(m_childWindows))
        delete window.data();
    delete m_terminologyWindow.data();
}

void TSearchFrameControl::buildSearchPage()
{
    // The page is created without a parent; addTab makes the tab widget its parent.
    AllSearch = new QWidget;
    AllSearch->setObjectName(QStringLiteral("AllSearch"));
    SearchTabPage->addTab(AllSearch, QStringLiteral("جستجوی مصوبات"));
    auto* page = new QVBoxLayout(AllSearch);

    SearchText = new QLabel(QStringLiteral("کلمه / عبارت مورد جستجو"), AllSearch);
    QFont titleFont(QStringLiteral("Mitra"));
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    SearchText->setFont(titleFont);
    SearchText->setStyleSheet(QStringLiteral("color: #800000"));
    page->addWidget(SearchText);

    // The edit field comes first in the tab order.
    auto* termRow = new QHBoxLayout;
    SearchTerm = new QLineEdit(AllSearch);
    ExactWord = new QCheckBox(QStringLiteral("عین عبارت"), AllSearch);
    // Tahoma 11 pixels was the size of the labels beside it where the screen was drawn; here
    // the labels' font may be larger, and the typed term must not read smaller than they do.
    QFont termFont(QStringLiteral("Tahoma"));
    // With a label font that resolves to 13 pixels the term is drawn at 13 pixels; at 9 pixels it
    // stays at 11.
    termFont.setPixelSize(std::max(11, QFontInfo(ExactWord->font()).pixelSize()));
    SearchTerm->setFont(termFont);
    SimilarWords = new QCheckBox(QStringLiteral("جستجوی هوشمند"), AllSearch);
    SimilarWords->setChecked(true);
    termRow->addWidget(SearchTerm, 1);
    termRow->addWidget(ExactWord);
    termRow->addWidget(SimilarWords);
    page->addLayout(termRow);

    auto* listRow = new QHBoxLayout;
    SearchItems = new QListWidget(AllSearch);
    // Extended selection lets the user remove several terms at once with RemoveFromListAction.
    SearchItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* listButtons = new QVBoxLayout;
    TntBitBtn1 = new QPushButton(QStringLiteral("افزودن به فهرست"), AllSearch);
    RemoveFromListBtn = new QPushButton(QStringLiteral("حذف از فهــرست"), AllSearch);
    RemoveAll = new QPushButton(QStringLiteral("حــــذف همــــــــه"), AllSearch);
    bind(TntBitBtn1, AddItemTolistAction);
    bind(RemoveFromListBtn, RemoveFromListAction);
    bind(RemoveAll, DeleteAll);
    listButtons->addWidget(TntBitBtn1);
    listButtons->addWidget(RemoveFromListBtn);
    listButtons->addWidget(RemoveAll);
    listButtons->addStretch();
    listRow->addWidget(SearchItems, 1);
    listRow->addLayout(listButtons);
    page->addLayout(listRow, 2);

    auto* radioRow = new QHBoxLayout;
    SearchTypeRadioGroup = new QGroupBox(QStringLiteral("  نوع جستجو  "), AllSearch);
    // The button ids 0 to 2 follow the order of the captions and are what searchTypeIndex returns.
    SearchTypeButtons = fillRadioGroup(
        SearchTypeRadioGroup,
        {search::searchTypeCaption(0), search::searchTypeCaption(1), search::searchTypeCaption(2)});
    SearchPlace = new QGroupBox(QStringLiteral(" محل جستجو  "), AllSearch);
    // Ids 0, 1 and 2 follow the order of the three place captions and are what searchPlaceIndex
    // returns.
    SearchPlaceButtons =
        fillRadioGroup(SearchPlace, {QStringLiteral("عنوان"), QStringLiteral("متن"),
                                     QStringLiteral("عنوان و متن")});
    radioRow->addWidget(SearchTypeRadioGroup);
    radioRow->addWidget(SearchPlace);
    page->addLayout(radioRow);

    // Filled through CheckListItems in the constructor; its check states become
    // SearchCriteria::checkedGroups.
    RuleGroupsCheckListBox = new QListWidget(AllSearch);
    page->addWidget(RuleGroupsCheckListBox, 2);

    TntRadioGroup1 = new QGroupBox(QStringLiteral(" بازه زمانی "), AllSearch);
    auto* dates = new QHBoxLayout(TntRadioGroup1);
    TntPanel2 = labelPanel(QStringLiteral("از تاريخ"), TntRadioGroup1);
    // The text of the two selectors becomes fromDate and toDate of the criteria and the date
    // labels of each results list.
    FarsiDate1 = new TFarsiDate(TntRadioGroup1);
    TntPanel1 = labelPanel(QStringLiteral("تا تاريخ"), TntRadioGroup1);
    FarsiDate2 = new TFarsiDate(TntRadioGroup1);
    dates->addWidget(TntPanel2);
    dates->addWidget(FarsiDate1);
    dates->addSpacing(20);
    dates->addWidget(TntPanel1);
    dates->addWidget(FarsiDate2);
    dates->addStretch();
    page->addWidget(TntRadioGroup1);

    auto* commands = new QHBoxLayout;
    SearchNow = new QPushButton(QStringLiteral("جستجو"), AllSearch);
    // Default button of the first page; keyPressEvent also presses it for Enter when no panel
    // button has focus.
    SearchNow->setDefault(true);
    bind(SearchNow, Search);
    TntBitBtn2 = new QPushButton(QStringLiteral("سوابق جستجو"), AllSearch);
    TntBitBtn3 = new QPushButton(QStringLiteral("ترمینولوژي"), AllSearch);
    commands->addWidget(SearchNow);
    commands->addWidget(TntBitBtn2);
    commands->addWidget(TntBitBtn3);
    commands->addStretch();
    page->addLayout(commands);
}

void TSearchFrameControl::buildSubjectPage()
{
    // The page is created without a parent; addTab makes the tab widget its parent.
    MozoeeSearch = new QWidget;
    MozoeeSearch->setObjectName(QStringLiteral("MozoeeSearch"));
    SearchTabPage->addTab(MozoeeSearch, QStringLiteral("جستجوی گروه های موضوعی مصوبات مجلس شورا"));
    auto* page = new QGridLayout(MozoeeSearch);
    TntLabel2 = new QLabel(QStringLiteral("گروه موضوعی اصلی"), MozoeeSearch);
    TntComboBox1 = new QComboBox(MozoeeSearch);
    // Both combo boxes are read only, so their currentText is one of the loaded entries or empty
    // while no entry is chosen.
    TntComboBox1->setEditable(false);
    TntLabel3 = new QLabel(QStringLiteral("گروه موضوعی فرعی"), MozoeeSearch);
    TntComboBox2 = new QComboBox(MozoeeSearch);
    TntComboBox2->setEditable(false);
    TntBitBtn4 = new QPushButton(QStringLiteral("جستجو"), MozoeeSearch);
    TntBitBtn4->setDefault(true);
    page->addWidget(TntLabel2, 0, 0);
    page->addWidget(TntComboBox1, 0, 1);
    page->addWidget(TntLabel3, 1, 0);
    page->addWidget(TntComboBox2, 1, 1);
    // The button sits under the combo boxes at the leading edge; the stretch of row 3 keeps the
    // rows at the top.
    page->addWidget(TntBitBtn4, 2, 1, Qt::AlignLeading);
    page->setColumnStretch(1, 1);
    page->setRowStretch(3, 1);
}

// ---- State read from the controls ----

int TSearchFrameControl::searchTypeIndex() const
{
    // -1 only when no button is checked; fillRadioGroup checks button 0, so normally 0 to 2.
    return SearchTypeButtons->checkedId();
}

void TSearchFrameControl::setSearchTypeIndex(int index)
{
    // An index without a button, such as 3 or -1, is ignored and the current choice stays.
    if (QAbstractButton* button = SearchTypeButtons->button(index))
        button->setChecked(true);
}

int TSearchFrameControl::searchPlaceIndex() const
{
    return SearchPlaceButtons->checkedId();
}

void TSearchFrameControl::setSearchPlaceIndex(int index)
{
    if (QAbstractButton* button = SearchPlaceButtons->button(index))
        button->setChecked(true);
}

QStringList TSearchFrameControl::termList() const
{
    // Read from the widget on every call, in the list's order; the panel keeps no other copy of
    // the terms.
    QStringList items;
    for (int i = 0; i < SearchItems->count(); ++i)
        items << SearchItems->item(i)->text();
    return items;
}

// A snapshot of every control. checkedGroups holds one flag per group in list order: three groups
// with only the second ticked give false, true, false.
search::SearchCriteria TSearchFrameControl::criteria() const
{
    search::SearchCriteria c;
    c.searchType = searchTypeIndex();
    c.term = SearchTerm->text();
    c.items = termList();
    c.place = searchPlaceIndex();
    c.exactWord = ExactWord->isChecked();
    c.similarWords = SimilarWords->isChecked();
    for (int i = 0; i < RuleGroupsCheckListBox->count(); ++i)
        c.checkedGroups << (RuleGroupsCheckListBox->item(i)->checkState() == Qt::Checked);
    c.fromDate = FarsiDate1->text();
    c.toDate = FarsiDate2->text();
    return c;
}

// ---- Term list ----

void TSearchFrameControl::AddItemTolistActionExecute()
{
    guarded([&] {
        // addTermToList works on a copy: a non-empty return is a refusal shown to the user and
        // leaves the widget as it was; an empty one means the copy's last entry is appended to the
        // widget.
        QStringList items = termList();
        const QString refusal = search::addTermToList(items, SearchTerm->text());
        if (!refusal.isEmpty()) {
            messagePresenter().information(refusal);
        } else {
            SearchItems->addItem(items.last());
            SearchTerm->clear();
            SearchTerm->setFocus();
        }
        // The caption is refreshed whether or not the term was accepted.
        UpdateSearchButtonCaption();
    });
}

void TSearchFrameControl::RemoveFromListActionExecute()
{
    guarded([&] {
        // Walking backwards keeps the indexes still to visit valid: with items 1 and 3 of four
        // selected, removing 3 first leaves 1 in place. takeItem hands the item back, so it is
        // deleted here.
        for (int i = SearchItems->count() - 1; i >= 0; --i) {
            if (SearchItems->item(i)->isSelected())
                delete SearchItems->takeItem(i);
        }
        UpdateSearchButtonCaption();
    });
}

void TSearchFrameControl::DeleteAllExecute()
{
    guarded([&] {
        SearchItems->clear();
        UpdateSearchButtonCaption();
    });
}

void TSearchFrameControl::SearchTermChange()
{
    guarded([&] { UpdateSearchButtonCaption(); });
}

void TSearchFrameControl::UpdateSearchButtonCaption()
{
    // Recomputed from the term and the list each time either changes.
    SearchNow->setText(search::searchButtonCaption(SearchTerm->text(), termList()));
}

// ---- Groups and dates ----

void TSearchFrameControl::RuleGroupsCheckListBoxClickCheck()
{
    // The range follows the checked groups one second after the last change of a check mark.
    Timer1.stop();
    // Restarting makes every click push the reading back: three changes within a second lead to a
    // single read one second after the last.
    Timer1.start();
}

void TSearchFrameControl::Timer1Timer()
{
    guarded([&] {
        // With no group checked the selectors keep the dates they show.
        if (CheckedGroupCount() > 0)
            InitDateRange();
    });
    Timer1.stop();
}

int TSearchFrameControl::CheckedGroupCount() const
{
    // Counts the items whose check state is Checked; 0 for an empty list.
    int count = 0;
    for (int i = 0; i < RuleGroupsCheckListBox->count(); ++i) {
        if (RuleGroupsCheckListBox->item(i)->checkState() == Qt::Checked)
            ++count;
    }
    return count;
}

void TSearchFrameControl::InitDateRange()
{
    {
        // The inner block ends the wait window before dateRangeInitialised is sent; if a query
        // call throws, the window still hides and the signal is not sent.
        WaitWindow wait(this, QStringLiteral("فراخواني اطلاعات"));
        search::SearchQueryBuilder builder(SoftwareControls());
        const search::SearchCriteria c = criteria();
        // Both dates are computed from the same criteria, so the checked groups and the other
        // settings bound the range.
        const std::optional<search::PersianDate> earliest = builder.EarliestDate(c);
        const std::optional<search::PersianDate> latest = builder.LatestDate(c);
        // Without a qualifying date the selectors keep what they show.
        if (earliest && latest) {
            FarsiDate1->ResetLists();
            // Both selectors get the same years, for instance 1380 to 1395; the first then shows
            // the earliest date and the second the latest.
            FarsiDate1->AddYears(earliest->year, latest->year);
            FarsiDate1->SelectDate(earliest->year, earliest->month, earliest->day);
            FarsiDate2->ResetLists();
            FarsiDate2->AddYears(earliest->year, latest->year);
            FarsiDate2->SelectDate(latest->year, latest->month, latest->day);
        }
    }
    // Sent after every read, also when no date qualified and the selectors were left alone.
    emit dateRangeInitialised();
}

// ---- Search ----

void TSearchFrameControl::SearchExecute()
{
    guarded([&] {
        const search::SearchCriteria c = criteria();
        // A refusal stops the search before any statement is built.
        const QString refusal = search::refuseSearch(c);
        if (!refusal.isEmpty()) {
            messagePresenter().information(refusal);
            return;
        }
        search::SearchQueryBuilder builder(SoftwareControls());
        // The statement is built and the results shown before HistoryFailure is read.
        ShowResults(builder.SearchStatement(c));
        // The results stand; the history that could not be written is reported after them.
        if (!builder.HistoryFailure().isEmpty())
            messagePresenter().error(QStringLiteral("سابقه جستجو ذخيره نشد: ")
                                     + builder.HistoryFailure());
    });
}

void TSearchFrameControl::fillResultLabels(TSearchResults& list)
{
    // The count comes from the list's own query, and the dates are those the selectors show now.
    list.Found->setText(QStringLiteral("تعداد يافته ها :")
                        + QString::number(list.ADOQuery1.recordCount()) + QStringLiteral(" مورد "));
    list.FromDate->setText(FarsiDate1->text());
    list.ToDate->setText(FarsiDate2->text());
}

TSearchResults& TSearchFrameControl::ownResultsList()
{
    // Created once, on the first search that needs it, as a top-level window owned by the panel;
    // later searches reuse the same TSearchResults.
    if (!m_resultsWindow) {
        auto* window = new QWidget(this, Qt::Window);
        window->setWindowTitle(QStringLiteral("Dorvina - نتايج جستجو"));
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(800, 700);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_ownResults = new TSearchResults(window);
        layout->addWidget(m_ownResults);
        m_resultsWindow = window;
    }
    return *m_ownResults;
}

TSearchResults* TSearchFrameControl::standaloneResults() const
{
    // Null until ownResultsList has created the window.
    return m_resultsWindow ? m_ownResults : nullptr;
}

void TSearchFrameControl::ShowResults(const QString& statement)
{
    // Shown for the whole method, the early return included, and hidden when it ends.
    WaitWindow wait(this, QStringLiteral("فراخواني نتايج"));
    if (hostIsMdiChild(this)) {
        ShowResultsInNewWindow(statement);
        return;
    }
    ResultsWindow* installed = searchPanelHooks().resultsWindow;
    // A results window installed by the host takes precedence over the panel's own.
    TSearchResults& list = installed ? installed->resultsList() : ownResultsList();
    list.ShowSearchResults(statement);
    fillResultLabels(list);
    // With nothing found the list has told the user; the window stays where it is.
    if (list.ADOQuery1.recordCount() > 0) {
        if (installed) {
            installed->showResultsWindow();
        } else {
            m_resultsWindow->show();
            m_resultsWindow->raise();
            m_resultsWindow->activateWindow();
        }
    }
}

void TSearchFrameControl::ShowResultsInNewWindow(const QString& statement)
{
    auto* window = new QMdiSubWindow;
    // Closing the subwindow deletes it, which nulls its entry in m_childWindows.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setLayoutDirection(Qt::RightToLeft);
    auto* list = new TSearchResults(window);
    window->setWidget(list);
    if (QMdiArea* area = hostMdiArea(this))
        area->addSubWindow(window);
    // 100 pixels smaller than the panel in each direction: a panel of 733 by 569 gives 633 by 469.
    window->resize(width() - 100, height() - 100);
    QString caption = QStringLiteral(" جستجوی ") + SearchTerm->text() + QStringLiteral(":");
    window->setWindowTitle(caption);
    window->setWindowState(Qt::WindowNoState);
    // On failure the window is deleted before the exception goes on, so no empty window stays open
    // and none is recorded in m_childWindows.
    try {
        list->ShowSearchResults(statement);
    } catch (...) {
        delete window;
        throw;
    }
    m_childWindows << window;
    // The count is added only to an open query: the caption becomes the term, a colon, then for
    // example "12" and the word for items.
    if (list->ADOQuery1.isOpen()) {
        caption += QString::number(list->ADOQuery1.recordCount()) + QStringLiteral(" مورد - ");
        window->setWindowTitle(caption);
    }
    fillResultLabels(*list);
    showChildInside(window, window->size());
}

QList<QMdiSubWindow*> TSearchFrameControl::ownedChildWindows() const
{
    QList<QMdiSubWindow*> open;
    // Windows already closed have a null QPointer and are skipped.
    for (const QPointer<QMdiSubWindow>& window : m_childWindows) {
        if (window)
            open << window.data();
    }
    if (m_terminologyWindow)
        open << m_terminologyWindow.data();
    return open;
}

// ---- Subject page ----

void TSearchFrameControl::SearchTabPageChange()
{
    guarded([&] {
        // The list is read once: the first change of page in either direction opens the query, and
        // later changes return here.
        if (ADOQuery1.isOpen())
            return;
        ADOQuery1.open();
        // The list starts without a chosen subject.
        const QSignalBlocker blocker(TntComboBox1);
        for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next())
            TntComboBox1->addItem(ADOQuery1.fieldByName(QStringLiteral("name")).asString());
        TntComboBox1->setCurrentIndex(-1);
    });
}

void TSearchFrameControl::TntComboBox1Change()
{
    guarded([&] {
        // Closed before its statement changes; the sub-subject box is then refilled and left
        // without a chosen entry.
        ADOQuery2.close();
        ADOQuery2.setSql(
            search::SearchQueryBuilder::SubSubjectListStatement(TntComboBox1->currentText()));
        ADOQuery2.open();
        TntComboBox2->clear();
        for (ADOQuery2.first(); !ADOQuery2.eof(); ADOQuery2.next())
            TntComboBox2->addItem(ADOQuery2.fieldByName(QStringLiteral("Fari")).asString());
        TntComboBox2->setCurrentIndex(-1);
    });
}

void TSearchFrameControl::TntBitBtn4Click()
{
    guarded([&] {
        // The current texts are passed as they are; each is empty while its box has no chosen
        // entry.
        ShowResults(search::SearchQueryBuilder::SubjectStatement(TntComboBox1->currentText(),
                                                                 TntComboBox2->currentText()));
    });
}

// ---- History and glossary ----

TSearchHistoryForm& TSearchFrameControl::historyForm()
{
    // A form installed by the host takes precedence; otherwise the panel creates one form, owned
    // by itself, on first use.
    if (TSearchHistoryForm* installed = searchPanelHooks().historyForm)
        return *installed;
    if (!m_ownHistoryForm)
        m_ownHistoryForm = new TSearchHistoryForm(this);
    return *m_ownHistoryForm;
}

void TSearchFrameControl::TntBitBtn2Click()
{
    guarded([&] { historyForm().open(SearchTerm); });
}

void TSearchFrameControl::TntBitBtn3Click()
{
    guarded([&] {
        // An MDI child opens its own terminology subwindow; otherwise the host's callback runs if
        // one is installed, and else nothing happens.
        if (hostIsMdiChild(this))
            ShowTerminologyWindow();
        else if (searchPanelHooks().showTerminologyWindow)
            searchPanelHooks().showTerminologyWindow();
    });
}

void TSearchFrameControl::ShowTerminologyWindow()
{
    // One terminology window per panel: a second click brings the existing one forward.
    if (m_terminologyWindow) {
        bringChildForward(m_terminologyWindow);
        return;
    }
    const auto& createFrame = searchPanelHooks().createTerminologyFrame;
    // Without a frame factory from the host no window is opened.
    if (!createFrame)
        return;
    auto* window = new QMdiSubWindow;
    window->setObjectName(QStringLiteral("Terminology"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setLayoutDirection(Qt::RightToLeft);
    window->setWindowTitle(QStringLiteral("ترمینولوژی قوانین"));
    if (QMdiArea* area = hostMdiArea(this))
        area->addSubWindow(window);
    // Recorded before the frame is created, so further clicks reuse the window and the destructor
    // deletes it.
    m_terminologyWindow = window;
    // A null frame leaves the window empty.
    if (QWidget* frame = createFrame(window))
        window->setWidget(frame);
    const QMdiSubWindow* host = hostMdiChild(this);
    // 400 by 400 pixels, 450 pixels left of the right edge of the hosting subwindow, or of the
    // panel without one: a 1000-pixel host gives x = 550, y = 1.
    showChildInside(window, QSize(400, 400), QPoint((host ? host->width() : width()) - 400 - 50, 1));
}

// ---- Keyboard ----

void TSearchFrameControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus goes to the term only the first time the panel is shown; later showings keep whatever
    // the user focused.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        SearchTerm->setFocus(Qt::OtherFocusReason);
    }
}

void TSearchFrameControl::keyPressEvent(QKeyEvent* event)
{
    // Keys other than Return and Enter get the default handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A focused button of the panel takes Enter itself; otherwise the visible page's default
    // button is pressed.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused && isAncestorOf(focused))
        focused->click();
    else if (SearchTabPage->currentWidget() == MozoeeSearch)
        TntBitBtn4->click();
    else
        SearchNow->click();
    // Accepted so that Enter does not also reach the parent widgets.
    event->accept();
}

} // namespace dorvina
