#include "RowListModel.h"

#include "RowText.h"
#include "theme/Contrast.h"

#include <QSet>

namespace ui {

QColor inkColor(const KeltoTokens& tokens, Ink ink) {
    switch (ink) {
    case Ink::text:
        return tokens.text;
    case Ink::secondary:
        return tokens.textSecondary;
    case Ink::muted:
        return tokens.textMuted;
    case Ink::accent:
        return tokens.accent;
    // State colours are drawn as text here: their text shades read on every surface.
    case Ink::success:
        return contrast::textTone(tokens, tokens.success);
    case Ink::warning:
        return contrast::textTone(tokens, tokens.warning);
    case Ink::danger:
        return contrast::textTone(tokens, tokens.danger);
    }
    return tokens.text;
}

} // namespace ui

RowListModel::RowListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void RowListModel::reindex() {
    m_byKey.clear();
    m_byKey.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_byKey.insert(m_rows.at(i).key, i);
}

int RowListModel::rowOf(const QString& key) const {
    return m_byKey.value(key, -1);
}

const ui::ListRow* RowListModel::find(const QString& key) const {
    const int row = rowOf(key);
    return row < 0 ? nullptr : &m_rows.at(row);
}

void RowListModel::setRows(QList<ui::ListRow> rows) {
    QHash<QString, int> seen;
    seen.reserve(rows.size());
    for (ui::ListRow& row : rows) {
        // Cut to what a row shows before anything measures or lays it out.
        row.title = ui::rowText(row.title);
        row.subtitle = ui::rowText(row.subtitle, 2);
        row.trailing = ui::rowText(row.trailing, 2);
        const int n = ++seen[row.key];
        if (n > 1) row.key += QStringLiteral("#%1").arg(n);
    }
    if (m_rows.isEmpty()) {
        // A first fill: nothing to keep or move, so the rows go in whole.
        if (rows.isEmpty()) return;
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
        reindex();
        return;
    }
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    for (const ui::ListRow& row : rows)
        wanted.insert(row.key);

    // Gone rows leave first, in runs from the end so the indexes before them stay.
    for (int end = int(m_rows.size()) - 1; end >= 0;) {
        if (wanted.contains(m_rows.at(end).key)) {
            --end;
            continue;
        }
        int start = end;
        while (start > 0 && !wanted.contains(m_rows.at(start - 1).key))
            --start;
        beginRemoveRows({}, start, end);
        m_rows.remove(start, end - start + 1);
        endRemoveRows();
        end = start - 1;
    }

    // Then position by position: keep, move up from further down, or insert a run of new rows.
    QSet<QString> present;
    present.reserve(m_rows.size());
    for (const ui::ListRow& row : m_rows)
        present.insert(row.key);
    for (int i = 0; i < rows.size(); ++i) {
        const ui::ListRow& next = rows.at(i);
        if (i < m_rows.size() && m_rows.at(i).key == next.key) {
            if (!(m_rows.at(i) == next)) {
                m_rows[i] = next;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        if (present.contains(next.key)) {
            int from = i + 1;
            while (m_rows.at(from).key != next.key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            if (!(m_rows.at(i) == next)) {
                m_rows[i] = next;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        int last = i;
        while (last + 1 < rows.size() && !present.contains(rows.at(last + 1).key))
            ++last;
        beginInsertRows({}, i, last);
        for (int k = i; k <= last; ++k)
            m_rows.insert(k, rows.at(k));
        endInsertRows();
        i = last;
    }
    reindex();
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ui::ListRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole: {
        QString text = row.subtitle.isEmpty()
                           ? row.title
                           : row.title + QStringLiteral(", ") +
                                 QString(row.subtitle).replace(QLatin1Char('\n'), QStringLiteral(", "));
        if (!row.trailing.isEmpty()) text += QStringLiteral(", ") + row.trailing;
        return text;
    }
    case Qt::AccessibleDescriptionRole: {
        QStringList labels;
        for (const ui::RowControl& control : row.controls)
            if (!control.blank) labels << control.label;
        return labels.join(QStringLiteral(", "));
    }
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

Qt::ItemFlags RowListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    return names;
}
