#pragma once

#include "Database.h"
#include "SearchQuery.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiSubWindow;
class QPushButton;
class QTabWidget;

namespace dorvina {

class TFarsiDate;
class TSearchHistoryForm;
class TSearchResults;

namespace search {
class TKeyboardLayout;
}

// The one results window of the single-window edition: the list every search fills, and the
// way to bring the window up.
class ResultsWindow
{
public:
    virtual ~ResultsWindow() = default;
    virtual TSearchResults& resultsList() = 0;
    virtual void showResultsWindow() = 0;
};

// What the editions install for the search panel (nothing is owned).
struct SearchPanelHooks
{
    // Single-window edition: where results go when the panel is not in a child window. When
    // null, a panel shows results in a top-level window of its own.
    ResultsWindow* resultsWindow = nullptr;
    // The history window created at start-up. When null, a panel creates one of its own.
    TSearchHistoryForm* historyForm = nullptr;
    // Single-window edition: the glossary window reloads its list and is shown.
    std::function<void()> showTerminologyWindow;
    // Multiple-document edition: creates the glossary frame filling `window` and runs its
    // initial load. Without it the glossary button of a child panel does nothing.
    std::function<QWidget*(QWidget* window)> createTerminologyFrame;
};
SearchPanelHooks& searchPanelHooks();

// The search panel: terms, how they combine, where to look, groups and approval dates, or a
// subject on the second page. Builds one statement and hands it to a results list: the one
// results window, or a new child window per search when the panel's host is a
// multiple-document child.
class TSearchFrameControl : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchFrameControl(QWidget* parent = nullptr);
    ~TSearchFrameControl() override;

    // False when the panel could not read the groups and dates while it was created (the
    // failure has been shown).
    bool readAtCreation() const { return m_readAtCreation; }

    // ---- Controls ----
    QTabWidget* SearchTabPage;
    QWidget* AllSearch;    // page 1, "جستجوی مصوبات"
    QWidget* MozoeeSearch; // page 2, subject search

    QLabel* SearchText;
    QLineEdit* SearchTerm;
    QCheckBox* ExactWord;    // its own text is the label "عین عبارت"
    QCheckBox* SimilarWords; // its own text is the label "جستجوی هوشمند"
    QListWidget* SearchItems;
    QPushButton* TntBitBtn1;        // AddItemTolistAction
    QPushButton* RemoveFromListBtn; // RemoveFromListAction
    QPushButton* RemoveAll;         // DeleteAll
    QGroupBox* SearchTypeRadioGroup;
    QButtonGroup* SearchTypeButtons; // ids 0..2
    QGroupBox* SearchPlace;
    QButtonGroup* SearchPlaceButtons;    // ids 0..2
    QListWidget* RuleGroupsCheckListBox; // entry i is rule group i + 1
    QGroupBox* TntRadioGroup1;
    QLabel* TntPanel2;
    TFarsiDate* FarsiDate1; // from date
    QLabel* TntPanel1;
    TFarsiDate* FarsiDate2;  // to date
    QPushButton* SearchNow;  // Search; Enter on page 1
    QPushButton* TntBitBtn2; // history
    QPushButton* TntBitBtn3; // glossary

    QLabel* TntLabel2;
    QComboBox* TntComboBox1; // main subject
    QLabel* TntLabel3;
    QComboBox* TntComboBox2; // sub-subject
    QPushButton* TntBitBtn4; // subject search; Enter on page 2

    // ---- Non-visual parts ----
    QAction* AddItemTolistAction;
    QAction* RemoveFromListAction;
    QAction* DeleteAll;
    QAction* Search;
    search::TKeyboardLayout* KeyboardLayout1;
    QTimer Timer1;   // one tick 1000 ms after creation or after the last restart
    Query ADOQuery1; // "select * from dbo_GorooheMozooeeAsli"
    Query ADOQuery2; // sub-subjects of the chosen main subject

    // ---- State read from the controls ----
    int searchTypeIndex() const;
    void setSearchTypeIndex(int index);
    int searchPlaceIndex() const;
    void setSearchPlaceIndex(int index);
    QStringList termList() const;
    search::SearchCriteria criteria() const;

    // ---- Handlers (each runs its work under the handler guard) ----
    void AddItemTolistActionExecute();
    void RemoveFromListActionExecute();
    void DeleteAllExecute();
    void SearchTermChange();
    void RuleGroupsCheckListBoxClickCheck();
    void Timer1Timer();
    void SearchExecute();
    void SearchTabPageChange();
    void TntComboBox1Change();
    void TntBitBtn4Click();
    void TntBitBtn2Click();
    void TntBitBtn3Click();

    // ---- Operations ----
    void UpdateSearchButtonCaption();
    int CheckedGroupCount() const;
    // Fills both date selectors from the earliest and latest approval dates of the checked
    // groups; leaves them as they were when no date qualifies.
    void InitDateRange();
    void ShowResults(const QString& statement);
    void ShowResultsInNewWindow(const QString& statement);
    void ShowTerminologyWindow();

    // The results list of the panel's own top-level window (used when no results window is
    // installed and the host is not a child window); null until the first such search.
    TSearchResults* standaloneResults() const;
    // Result and glossary child windows this panel opened and that are still open.
    QList<QMdiSubWindow*> ownedChildWindows() const;
    // The history window the panel opens (the installed one, else its own).
    TSearchHistoryForm& historyForm();

signals:
    // After every run of InitDateRange that reached the data.
    void dateRangeInitialised();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The term box takes the keyboard when the panel first shows: typing goes there at once.
    void showEvent(QShowEvent* event) override;

private:
    void buildSearchPage();
    void buildSubjectPage();
    void fillResultLabels(TSearchResults& list);
    TSearchResults& ownResultsList();

    QPointer<QWidget> m_resultsWindow; // the panel's own top-level results window
    TSearchResults* m_ownResults = nullptr;
    QList<QPointer<QMdiSubWindow>> m_childWindows;
    QPointer<QMdiSubWindow> m_terminologyWindow;
    bool m_focusedOnce = false;
    bool m_readAtCreation = false;
    QPointer<TSearchHistoryForm> m_ownHistoryForm;
};

} // namespace dorvina
