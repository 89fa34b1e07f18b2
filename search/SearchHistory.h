#pragma once

#include "Database.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;

namespace dorvina {

class QueryTableModel;

// The search history list: every distinct term searched for (table SearchHistory), to pick one
// back into the search panel's edit field, delete one, or delete them all.
class TSearchHistoryControl : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchHistoryControl(QWidget* parent = nullptr);
    ~TSearchHistoryControl() override;

    QTableView* TntDBGrid1;  // one read-only column, SearchTerm
    QPushButton* TntButton1; // "افزودن به موضوع جستجو"
    QPushButton* TntButton2; // "حذف"
    QPushButton* TntButton3; // "حذف همه"
    Table ADOTable1;         // "SearchHistory", rows in the order the table returns them
    QueryTableModel* DataSource1;
    Query ADOQuery1; // "delete from SearchHistory"
    // The edit field a chosen term is written into; not owned.
    QPointer<QLineEdit> TargetEdit;

    // Opens the table (when closed) and re-reads its rows; the first row becomes current.
    void openTable();
    void closeTable();

    // Writes the current row's term (empty without rows) into TargetEdit; closes the window.
    void TntButton1Click();
    // Deletes the current row at once; nothing without rows.
    void TntButton2Click();
    // Deletes every row and closes the window.
    void TntButton3Click();

private:
    void reloadGrid(int currentRow);
};

// The history window, created once and reused. The search panel opens it modally on its edit
// field.
class TSearchHistoryForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSearchHistoryForm(QWidget* parent = nullptr);

    TSearchHistoryControl* TSearchHistoryControl1;

    // Sets the target edit field, opens and re-reads the table, and shows the window modally:
    // returns when it closes.
    using QDialog::open;
    void open(QLineEdit* target);

protected:
    // Every way of closing the window closes the table.
    void hideEvent(QHideEvent* event) override;
    // The grid takes the focus when the window becomes active.
    void changeEvent(QEvent* event) override;
};

} // namespace dorvina
