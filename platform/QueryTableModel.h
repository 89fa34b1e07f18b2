#pragma once

#include "Database.h"

#include <QAbstractTableModel>
#include <QList>

class QAbstractItemView;

namespace dorvina {

// A read-only table over the rows of an open query (a data-bound grid). Columns show chosen
// fields by name; hidden columns keep their place. The view's current row is the query's
// current row: selecting a row in the view moves the query there.
class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
    };

    QueryTableModel(Query& query, QList<Column> columns, QObject* parent = nullptr);

    // Call after the query was opened or closed again.
    void reload();
    // Keeps the query's current row on the view's current row from now on.
    void follow(QAbstractItemView* view);

    Query& query() const { return m_query; }
    const QList<Column>& columns() const { return m_columns; }
    // The text of any field of a row (not only the shown ones); empty for a missing field.
    QString text(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    Query& m_query;
    QList<Column> m_columns;
    QList<int> m_fieldIndex; // per column, -1 when the query lacks the field
};

} // namespace dorvina
