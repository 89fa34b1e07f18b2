#pragma once

#include "Database.h"

#include <QByteArray>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QTableView;
class QToolButton;

namespace dorvina {

class QueryTableModel;
class TEmbeddedWB;

// The results list: runs a search statement, shows the rules found, sorts by title clicks,
// marks repealed-state rows of group 2 grey, opens a rule, prints the list.
class TSearchResults : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchResults(QWidget* parent = nullptr);
    ~TSearchResults() override;

    // A fixed list sorted ascending by orderColumn (date column hidden).
    void ShowGroupList(const QString& statement, const QString& orderColumn);
    // A search: newest approval date first, date column shown.
    void ShowSearchResults(const QString& statement);
    // Runs BaseStatement + " order by " + OrderColumn + OrderDirection and fills the grid.
    // A database error is not caught here (the wait window is hidden before it goes on).
    void RunResultsQuery();

    // Sort state: the statement run is BaseStatement + " order by " + OrderColumn +
    // OrderDirection.
    QString BaseStatement;
    QString OrderColumn;
    QString OrderDirection;

    Query ADOQuery1;
    QTableView* TntDBGrid1 = nullptr;
    QLabel* Found = nullptr;
    QLabel* FromDate = nullptr;
    QLabel* ToDate = nullptr;
    QTimer Timer1; // one-shot, 3000 ms, for the print preview

    QWidget* TntPanel1 = nullptr;     // bottom panel with the current row's title
    QLabel* TntDBText1 = nullptr;     // the current row's Title, word-wrapped
    QWidget* TntPanel2 = nullptr;     // bottom panel with the dates, the count and the button
    QToolButton* TntImage1 = nullptr; // the print preview button

    // Handlers. Each runs its work guarded: a failure is shown in the error box.
    void TntDBGrid1TitleClick(int column);
    void TntDBGrid1DblClick();
    // Character 13 (Enter) opens the current rule like a double click; others do nothing.
    void TntDBGrid1KeyPress(int character);
    void TntImage1Click();
    void Timer1Timer();
    // Recomputes the title column's width; nothing while ADOQuery1 is closed.
    void FrameResize();

    // Whether a row is drawn on the grey background.
    static bool isMarked(int ruleGroup, const QString& approvalDate, bool mansokh);
    // The print browser holding the printable table (hidden, zero size). The list's own one,
    // made at the first use, unless another was set.
    TEmbeddedWB* printBrowser() const;
    // Uses another window's hidden browser for the print preview (not owned); nullptr, or that
    // browser being freed, goes back to the list's own one.
    void setPrintBrowser(TEmbeddedWB* browser);
    QueryTableModel* model() const;

    // The windows-1256 document last loaded into the print browser.
    const QByteArray& lastPrintableDocument() const { return m_lastPrintable; }
    // Opens the print preview at the timer's tick; when empty, the print browser's maximised
    // preview. Tests replace it to keep the preview window closed.
    std::function<void()> openPrintPreview;

    // The date column's title and title font (the results window uses its own).
    void setDateTitle(const QString& title, const QFont& font);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTitleWidth();
    void showCurrentTitle();
    // The header's arrow on the column the list is sorted by, pointing its direction.
    void showSortArrow();
    qint64 currentRuleId();

    class ResultsModel;
    ResultsModel* m_model = nullptr;
    mutable TEmbeddedWB* m_ownPrintBrowser = nullptr;
    QPointer<TEmbeddedWB> m_printBrowser; // borrowed: the list's own is used once it is gone
    QByteArray m_lastPrintable;
};

} // namespace dorvina
