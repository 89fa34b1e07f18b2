/*
 * The history window's parts: a read-only one-column grid over the SearchHistory table, and three
 * buttons that copy the current term into the target edit field, delete the current row, or delete
 * every row. TSearchHistoryForm wraps the control in a fixed-size dialog. Its open sets the
 * target, opens the table and runs the dialog modally, and hiding the dialog closes the table
 * again, so each showing reads the rows afresh. The grid's model is reloaded after each open,
 * close and delete so that it matches the table, and each button's work runs under the handler
 * guard.
 */
#include "SearchHistory.h"

#include "MessageBoxes.h"
#include "QueryTableModel.h"
#include "SoftwareControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace dorvina {

TSearchHistoryControl::TSearchHistoryControl(QWidget* parent)
    : QWidget(parent),
      ADOTable1(SoftwareControls().ADOConnection1, QStringLiteral("SearchHistory")),
      ADOQuery1(SoftwareControls().ADOConnection1)
{
    setLayoutDirection(Qt::RightToLeft);
    resize(259, 381);
    // The delete-all statement is set once here; only TntButton3Click runs it.
    ADOQuery1.setSql(QStringLiteral("delete from SearchHistory"));

    TntDBGrid1 = new QTableView(this);
    TntDBGrid1->setFixedSize(246, 310);
    TntDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TntDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TntDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    TntDBGrid1->setShowGrid(true);
    TntDBGrid1->horizontalHeader()->hide();
    TntDBGrid1->verticalHeader()->hide();
    DataSource1 = new QueryTableModel(
        ADOTable1.rows(), {{QStringLiteral("SearchTerm"), QStringLiteral("SearchTerm")}}, this);
    DataSource1->follow(TntDBGrid1);
    TntDBGrid1->setColumnWidth(0, 215);

    TntButton1 = new QPushButton(QStringLiteral("افزودن به موضوع جستجو"), this);
    // As the default button, it is the one Enter presses while the dialog is open.
    TntButton1->setDefault(true);
    TntButton2 = new QPushButton(QStringLiteral("حذف"), this);
    TntButton3 = new QPushButton(QStringLiteral("حذف همه"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TntDBGrid1, 0, Qt::AlignHCenter);
    layout->addWidget(TntButton1);
    auto* row = new QHBoxLayout;
    row->addWidget(TntButton2);
    row->addWidget(TntButton3);
    layout->addLayout(row);

    connect(TntButton1, &QPushButton::clicked, this, &TSearchHistoryControl::TntButton1Click);
    connect(TntButton2, &QPushButton::clicked, this, &TSearchHistoryControl::TntButton2Click);
    connect(TntButton3, &QPushButton::clicked, this, &TSearchHistoryControl::TntButton3Click);
}

TSearchHistoryControl::~TSearchHistoryControl() = default;

// Clamps the wanted row into the new row count. For example, with five rows, deleting the fifth
// (index 4) leaves four rows, and qBound(0, 4, 3) makes index 3 current. With no rows, no current
// index is set.
void TSearchHistoryControl::reloadGrid(int currentRow)
{
    DataSource1->reload();
    const int rows = DataSource1->rowCount();
    if (rows > 0)
        TntDBGrid1->setCurrentIndex(DataSource1->index(qBound(0, currentRow, rows - 1), 0));
}

void TSearchHistoryControl::openTable()
{
    // Opening runs the table's statement again, so terms recorded since the last opening
    // appear.
    ADOTable1.open();
    reloadGrid(0);
}

void TSearchHistoryControl::closeTable()
{
    ADOTable1.close();
    // The model is reloaded so that the grid matches the closed table.
    DataSource1->reload();
}

void TSearchHistoryControl::TntButton1Click()
{
    guarded([&] {
        Query& rows = ADOTable1.rows();
        // A closed or empty table yields an empty term, and that empty text is still written into
        // the edit field.
        const QString term = rows.isOpen() && rows.recordCount() > 0
                                 ? rows.fieldByName(QStringLiteral("SearchTerm")).asString()
                                 : QString();
        // TargetEdit is a guarded pointer, so an edit field destroyed meanwhile is skipped.
        if (TargetEdit)
            TargetEdit->setText(term);
        window()->close();
    });
}

void TSearchHistoryControl::TntButton2Click()
{
    guarded([&] {
        Query& rows = ADOTable1.rows();
        if (!rows.isOpen() || rows.recordCount() == 0)
            return;
        // recNo counts from 1, hence the minus one. The position is taken before the delete moves
        // the cursor, so the grid stays near the deleted row.
        const int current = rows.recNo() - 1;
        ADOTable1.deleteCurrent();
        reloadGrid(current);
    });
}

void TSearchHistoryControl::TntButton3Click()
{
    guarded([&] {
        // The table is closed before the statement runs, so that the grid does not go on showing
        // rows the statement removes.
        closeTable();
        ADOQuery1.execSql();
        window()->close();
    });
}

TSearchHistoryForm::TSearchHistoryForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("سابقه جستجو"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setLayoutDirection(Qt::RightToLeft);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    TSearchHistoryControl1 = new TSearchHistoryControl(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TSearchHistoryControl1);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSearchHistoryForm::open(QLineEdit* target)
{
    // The target is set before the table opens, and exec blocks until the dialog closes.
    TSearchHistoryControl1->TargetEdit = target;
    TSearchHistoryControl1->openTable();
    setModal(true);
    exec();
}

void TSearchHistoryForm::hideEvent(QHideEvent* event)
{
    // Hiding happens on every way of closing (a button, Escape or the title bar), so this is the
    // single place where the table is closed.
    guarded([&] { TSearchHistoryControl1->closeTable(); });
    QDialog::hideEvent(event);
}

void TSearchHistoryForm::changeEvent(QEvent* event)
{
    // Only the change that makes the dialog active moves focus to the grid.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        TSearchHistoryControl1->TntDBGrid1->setFocus();
    QDialog::changeEvent(event);
}

} // namespace dorvina
