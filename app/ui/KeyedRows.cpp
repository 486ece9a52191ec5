#include "KeyedRows.h"

#include "WrapLayout.h"

#include <QBoxLayout>
#include <QSet>

KeyedRows::KeyedRows(QBoxLayout* layout, int first)
    : m_layout(layout)
    , m_insert([layout](int at, QWidget* row) { layout->insertWidget(at, row); })
    , m_first(first) {}

KeyedRows::KeyedRows(WrapLayout* layout, int first)
    : m_layout(layout)
    , m_insert([layout](int at, QWidget* row) { layout->insertWidget(at, row); })
    , m_first(first) {}

KeyedRows::KeyedRows(QWidget* parent)
    : m_layout(nullptr)
    , m_insert([parent](int, QWidget* row) {
        if (row->parentWidget() != parent) row->setParent(parent);
        row->show();
    })
    , m_first(0) {}

QStringList KeyedRows::indexKeys(qsizetype count) {
    QStringList keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        keys << QString::number(i);
    return keys;
}

QStringList KeyedRows::uniqueKeys(const QStringList& keys) {
    QStringList out;
    out.reserve(keys.size());
    QHash<QString, int> seen;
    for (const QString& key : keys) {
        const int repeat = seen[key]++;
        out << (repeat == 0 ? key : key + QLatin1Char('\n') + QString::number(repeat));
    }
    return out;
}

void KeyedRows::syncRows(const QStringList& keys, const std::function<QWidget*(const QString&)>& make,
                         const std::function<void(QWidget*, const QString&)>& update) {
    QStringList order;
    QSet<QString> wanted;
    for (const QString& key : keys)
        if (!wanted.contains(key)) {
            wanted.insert(key);
            order << key;
        }

    // The gone first, so that the kept and the new find their places among what stays.
    for (const QString& key : std::as_const(m_keys)) {
        if (wanted.contains(key)) continue;
        if (QWidget* gone = m_rows.take(key)) {
            if (m_layout) m_layout->removeWidget(gone);
            discardLater(gone);
        }
    }

    QHash<QString, QPointer<QWidget>> rows;
    for (int i = 0; i < order.size(); ++i) {
        const QString& key = order[i];
        QWidget* row = m_rows.value(key);
        const bool kept = row;
        if (kept) {
            update(row, key);
        } else {
            row = make(key);
            if (!row) continue;
        }
        rows.insert(key, row);
        if (!m_layout) {
            // The parent places its rows itself; a new one only has to join it.
            if (!kept) m_insert(0, row);
            continue;
        }
        const int at = m_first + int(rows.size()) - 1;
        // A row already in its place is found there, a new one is in no place: only a row that
        // moved is looked for, so a list in step costs no search per row.
        const QLayoutItem* there = m_layout->itemAt(at);
        if (kept && there && there->widget() == row) continue;
        const int now = kept ? m_layout->indexOf(row) : -1;
        if (now == at) continue;
        // Moving a widget within its layout keeps it shown and keeps its focus.
        if (now >= 0) m_layout->removeWidget(row);
        m_insert(at, row);
    }
    m_rows = std::move(rows);
    m_keys.clear();
    for (const QString& key : std::as_const(order))
        if (m_rows.contains(key)) m_keys << key;
}

void discardLater(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearLater(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) discardLater(widget);
        delete item;
    }
}
