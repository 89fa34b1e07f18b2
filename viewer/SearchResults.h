#pragma once

#include "Database.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QTableView;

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

    // Handlers.
    void TntDBGrid1TitleClick(int column);
    void TntDBGrid1DblClick();
    void TntImage1Click();
    void Timer1Timer();

    // Whether a row is drawn on the grey background.
    static bool isMarked(int ruleGroup, const QString& approvalDate, bool mansokh);
    // The print browser holding the printable table (hidden, zero size).
    TEmbeddedWB* printBrowser() const;
    QueryTableModel* model() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace dorvina
