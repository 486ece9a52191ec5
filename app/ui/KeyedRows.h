#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

class QBoxLayout;
class QLayout;
class WrapLayout;

// Keeps the widgets of a box or wrap layout in step with a keyed list: the widget of a key that stays is
// kept and brought up to date, a new key gets a new widget, the widget of a key that went is
// taken away, and the widgets stand in the list's order. Nothing is rebuilt, so focus, typed text
// and open parts of the kept widgets survive.
//
//     m_rows = new KeyedRows(column);
//     m_rows->sync(ids, [&](const QString& id) { return new Row(...); },
//                  [&](Row* row, const QString& id) { row->set(...); });
//
// The rows take the layout's items from `first` on; items before them and after them are left
// alone. A key given twice counts once (the first place). Without a layout, the rows are children
// of a widget that places them itself, in the order of `rows()`.
class KeyedRows {
public:
    explicit KeyedRows(QBoxLayout* layout, int first = 0);
    explicit KeyedRows(WrapLayout* layout, int first = 0);
    explicit KeyedRows(QWidget* parent);
    // Without a layout yet: a member assigned once its view has built the layout.
    explicit KeyedRows(std::nullptr_t)
        : KeyedRows(static_cast<QBoxLayout*>(nullptr)) {}

    // `make(key)` builds the widget of a new key; `update(row, key)` brings a kept one up to
    // date. The row type is what `make` returns.
    template <typename Make, typename Update>
    void sync(const QStringList& keys, Make&& make, Update&& update) {
        using Row = std::remove_pointer_t<std::invoke_result_t<Make&, const QString&>>;
        syncRows(
            keys, [&](const QString& key) -> QWidget* { return make(key); },
            [&](QWidget* row, const QString& key) { update(static_cast<Row*>(row), key); });
    }
    template <typename Make> void sync(const QStringList& keys, Make&& make) {
        sync(keys, std::forward<Make>(make), [](QWidget*, const QString&) {});
    }
    // As sync, for rows that take all they show from their key: `fill(row, key)` brings a new
    // row up to date as well as a kept one, so `make` only builds.
    template <typename Make, typename Fill> void syncFill(const QStringList& keys, Make&& make, Fill&& fill) {
        sync(
            keys,
            [&](const QString& key) {
                auto* row = make(key);
                if (row) fill(row, key);
                return row;
            },
            fill);
    }

    // "0", "1", … : the keys of a list whose rows are kept by place.
    static QStringList indexKeys(qsizetype count);
    // The keys with a repeated one told apart by its count of earlier repeats, so that a list
    // whose ids may repeat still gets a row per item.
    static QStringList uniqueKeys(const QStringList& keys);

    // The widget shown for a key, or null.
    QWidget* row(const QString& key) const { return m_rows.value(key); }
    template <typename Row> Row* row(const QString& key) const { return qobject_cast<Row*>(row(key)); }
    // The keys shown, in order.
    const QStringList& keys() const { return m_keys; }
    // The widgets shown, in order.
    template <typename Row> QList<Row*> rows() const {
        QList<Row*> out;
        for (const QString& key : m_keys)
            out << static_cast<Row*>(m_rows.value(key).data());
        return out;
    }

private:
    void syncRows(const QStringList& keys, const std::function<QWidget*(const QString&)>& make,
                  const std::function<void(QWidget*, const QString&)>& update);

    QLayout* m_layout;
    // Puts a widget at an index of the layout.
    std::function<void(int, QWidget*)> m_insert;
    int m_first;
    QStringList m_keys;
    QHash<QString, QPointer<QWidget>> m_rows;
};

// Takes a widget out of the widget tree (and so out of its layout) at once, so a search for
// children no longer finds it, and deletes it later, since the click that led here may come from it.
void discardLater(QWidget* widget);
// Empties a layout whose whole content is replaced at once (a card drawn again from a new record),
// discarding its widgets as above. A list keeps its rows with KeyedRows instead.
void clearLater(QLayout* layout);
