#pragma once

#include "ListRow.h"

#include <QAbstractListModel>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The model of a long list of plain rows, keyed. setRows() brings the model to a new list with
// the fewest changes: rows whose key stays are kept (and only told changed when their value
// differs), the gone are removed, the new inserted and the moved moved, so a view keeps its scroll
// position, its current row and the widgets it shows in rows.
//
// A long list gives its rows as a count, a key and a maker: a row's value is made the first time
// something reads it (a row scrolled into view, a row sized), so a list of 100,000 records shows
// its first screen after making a screenful of rows.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };
    using KeyOf = std::function<QString(int)>;
    using MakeRow = std::function<ui::ListRow(int)>;

    explicit RowListModel(QObject* parent = nullptr);

    // A key that repeats gets "#2", "#3", … appended in order, so every row stays reachable.
    void setRows(QList<ui::ListRow> rows);
    // The same for `count` rows whose key is `keyOf(i)` and value `make(i)` (its key then ignored);
    // both are called with the index in the new list, `make` only for rows that are read. A row
    // that was read before and stays is made again and told changed when it differs. `embedded(i)`
    // says which rows will be embedded without making them; none are when it is not given.
    void setRows(int count, KeyOf keyOf, MakeRow make, std::function<bool(int)> embedded = {});
    // setRows() of `items` (kept: the list is shared, not copied), the row at i keyed by
    // `key(items[i], i)` and made by `make(items[i], i)` when read.
    template <typename Item, typename Key, typename Make>
    void setItems(const QList<Item>& items, Key key, Make make, bool (*embedded)(const Item&) = nullptr) {
        setRows(
            int(items.size()), [items, key](int i) { return QString(key(items.at(i), i)); },
            [items, make](int i) { return ui::ListRow(make(items.at(i), i)); },
            embedded ? std::function<bool(int)>([items, embedded](int i) { return embedded(items.at(i)); })
                     : std::function<bool(int)>());
    }
    // A last row after the keyed ones, or none: a note on the list (how many items it leaves out)
    // rather than an item. It has no key, so no item can take its place or be taken for it, and it
    // offers no controls and is never activated.
    void setTail(std::optional<ui::ListRow> tail);
    // Whether the row is one of the keyed rows, not the tail.
    bool isKeyed(int row) const { return row >= 0 && row < int(m_rows.size()); }
    // Every row, each made now.
    QList<ui::ListRow> rows() const;
    const ui::ListRow& rowAt(int row) const;
    // Whether the row is drawn by a widget, read without making it where the list said so.
    bool isEmbedded(int row) const;
    // The row of a key, or -1.
    int rowOf(const QString& key) const;
    // The row value of a key, or none.
    const ui::ListRow* find(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Slot {
        QString key;
        int source = -1; // the index `make` takes; -1 for a row on its way out
        mutable std::unique_ptr<ui::ListRow> made;
    };
    ui::ListRow made(const Slot& slot) const;
    void reindex();

    std::vector<Slot> m_rows;
    MakeRow m_make;
    std::function<bool(int)> m_embedded;
    QHash<QString, int> m_byKey;
    std::optional<ui::ListRow> m_tail;
};
