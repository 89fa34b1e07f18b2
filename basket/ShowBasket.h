#pragma once

#include "Database.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace dorvina {

class QueryTableModel;

// The basket list: every rule kept in the basket with its approval date, title and group,
// and the note of the selected row. Removes one basket row, opens a rule.
class TListBasket : public QWidget
{
    Q_OBJECT
public:
    explicit TListBasket(QWidget* parent = nullptr);
    ~TListBasket() override;

    // Closes and reopens the list so that it shows the table as it is now (whoever shows the
    // list does so first). A failure is shown in the error box; returns false then.
    bool reopen();

    Query ADOQuery1; // the two-line statement of basketListStatement()
    QTableView* TntDBGrid1 = nullptr;
    QWidget* TntPanel1 = nullptr;  // bottom panel, 73 px
    QToolButton* Image1 = nullptr; // the delete picture
    QLabel* TntLabel1 = nullptr;   // under the picture
    QLabel* TntLabel2 = nullptr;   // the note's caption
    // The note of the current row. Read-only: an edit there would never be written back.
    QPlainTextEdit* TntDBMemo1 = nullptr;
    QPushButton* TntButton1 = nullptr; // hidden; same work as the picture

    // Handlers, each guarded: a failure is shown in the error box.
    // Removes the basket row behind the selected grid row (no question asked) and reopens.
    void TntButton1Click();
    // Opens the current row's rule (0 when the list is empty) through the edition's opener.
    void TntDBGrid1DblClick();
    // Fits the title column; nothing while ADOQuery1 is closed.
    void FrameResize();

    QueryTableModel* model() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Close, reopen and fit; a failure is thrown.
    void reopenQuery();
    void ADOQuery1AfterOpen();
    void updateTitleWidth();
    void showCurrentNote();
    qint64 currentRuleId() const;

    QueryTableModel* m_model = nullptr;
};

} // namespace dorvina
