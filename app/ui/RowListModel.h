#pragma once

#include "ListRow.h"

#include <QAbstractListModel>
#include <QHash>

// The model of a long list of plain rows, keyed. setRows() brings the model to a new list with
// the fewest changes: rows whose key stays are kept (and only told changed when their value
// differs), the gone are removed, the new inserted and the moved moved, so a view keeps its scroll
// position, its current row and the widgets it shows in rows.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit RowListModel(QObject* parent = nullptr);

    // A key that repeats gets "#2", "#3", … appended in order, so every row stays reachable.
    void setRows(QList<ui::ListRow> rows);
    const QList<ui::ListRow>& rows() const { return m_rows; }
    const ui::ListRow& rowAt(int row) const { return m_rows.at(row); }
    // The row of a key, or -1.
    int rowOf(const QString& key) const;
    // The row value of a key, or none.
    const ui::ListRow* find(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void reindex();

    QList<ui::ListRow> m_rows;
    QHash<QString, int> m_byKey;
};
