/*
 * Presents an open query's rows as a read-only table whose columns are found by field name, and
 * ties a view's current row to the query's current record. reload caches one field index per
 * column, and data() reads cells through those cached indexes. Because the indexes are cached,
 * reload must run again whenever the query is opened or closed. follow sets this model on a view
 * and moves the query as the view's current row changes.
 */
#include "QueryTableModel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace dorvina {

QueryTableModel::QueryTableModel(Query& query, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent),
      m_query(query),
      m_columns(std::move(columns))
{
    // Builds the field indexes at once, so a view can use the model without a separate reload
    // call.
    reload();
}

void QueryTableModel::reload()
{
    // The reset tells attached views that the row count and every cell may have changed, since a
    // reopened query can hold other rows and fields.
    beginResetModel();
    m_fieldIndex.clear();
    // One entry per column, in column order. A closed query gives -1 everywhere, so data() returns
    // empty values for every cell.
    for (const Column& c : m_columns)
        m_fieldIndex << (m_query.isOpen() ? m_query.fieldIndex(c.field) : -1);
    endResetModel();
}

void QueryTableModel::follow(QAbstractItemView* view)
{
    // The model is set first because the view's selection model, which the connection below uses,
    // belongs to the model that was set.
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The query is given row + 1, so view row 0 becomes record number 1. Rows at or
                // beyond recordCount are ignored.
                if (current.isValid() && current.row() < m_query.recordCount())
                    m_query.setRecNo(current.row() + 1);
            });
}

QString QueryTableModel::text(int row, const QString& field) const
{
    if (!m_query.isOpen() || row < 0 || row >= m_query.recordCount())
        return {};
    const int index = m_query.fieldIndex(field);
    if (index < 0)
        return {};
    // Unlike data(), this looks the field up by name on each call, so it can read fields that are
    // not shown as columns.
    return Field(field, m_query.row(row)[size_t(index)]).asString();
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // The -1 default covers a column that has no cached entry.
    const int field = m_fieldIndex.value(index.column(), -1);
    if (field < 0 || index.row() >= m_query.recordCount())
        return {};
    return Field(m_columns[index.column()].field, m_query.row(index.row())[size_t(field)])
        .asString();
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace dorvina
