/*
 * Holds a keyed list whose row values are made on first read, and turns a new list into remove,
 * move and insert steps a view can follow. setRows() settles the keys, swaps in the new maker,
 * reshapes m_rows, renews m_byKey and then refreshes the rows already made. Reads through data(),
 * find() and rows() go to rowAt(), which caches what made() returns. The optional tail lives
 * outside m_rows, at the index just past it, so keyed rows change in front of it.
 */
#include "RowListModel.h"

#include "RowText.h"
#include "theme/Contrast.h"

#include <QSet>
#include <algorithm>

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
    m_byKey.reserve(qsizetype(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_byKey.insert(m_rows[size_t(i)].key, i);
}

int RowListModel::rowOf(const QString& key) const {
    return m_byKey.value(key, -1);
}

// The pointer stays good while the row stays in the list, since the value sits on the heap and
// moving its slot leaves it in place; a later setRows() may rewrite what it points to.
const ui::ListRow* RowListModel::find(const QString& key) const {
    const int row = rowOf(key);
    return row < 0 ? nullptr : &rowAt(row);
}

namespace {

// Cut to what a row shows before anything measures or lays it out.
ui::ListRow cut(ui::ListRow row) {
    row.title = ui::rowText(row.title);
    row.subtitle = ui::rowText(row.subtitle, 2);
    row.trailing = ui::rowText(row.trailing, 2);
    return row;
}

} // namespace

// The slot's key is written over whatever the maker set, so a repeat keeps its numbered key. A
// slot with source -1, or a model without a maker, gives an otherwise blank row.
ui::ListRow RowListModel::made(const Slot& slot) const {
    ui::ListRow row = slot.source >= 0 && m_make ? m_make(slot.source) : ui::ListRow{};
    row.key = slot.key;
    return cut(std::move(row));
}

const ui::ListRow& RowListModel::rowAt(int row) const {
    // An index outside the keyed range is taken for the tail, so the caller must pass one from 0
    // to below rowCount().
    if (!isKeyed(row)) return *m_tail;
    const Slot& slot = m_rows[size_t(row)];
    if (!slot.made) slot.made = std::make_unique<ui::ListRow>(made(slot));
    return *slot.made;
}

// A made row answers for itself. One not yet read is answered by the list's predicate, and without
// a predicate it counts as not embedded until it is read.
bool RowListModel::isEmbedded(int row) const {
    if (!isKeyed(row)) return false;
    const Slot& slot = m_rows[size_t(row)];
    if (slot.made) return slot.made->embedded;
    return slot.source >= 0 && m_embedded && m_embedded(slot.source);
}

QList<ui::ListRow> RowListModel::rows() const {
    QList<ui::ListRow> out;
    out.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
        out.append(rowAt(i));
    return out;
}

void RowListModel::setRows(QList<ui::ListRow> rows) {
    const int count = int(rows.size());
    // The three functions share one list, which lives until the next setRows() replaces them.
    auto kept = std::make_shared<const QList<ui::ListRow>>(std::move(rows));
    setRows(
        count, [kept](int i) { return kept->at(i).key; }, [kept](int i) { return kept->at(i); },
        [kept](int i) { return kept->at(i).embedded; });
}

void RowListModel::setRows(int count, KeyOf keyOf, MakeRow make, std::function<bool(int)> embedded) {
    QList<QString> keys;
    keys.reserve(count);
    QHash<QString, int> wanted;
    wanted.reserve(count);
    bool repeats = false;
    for (int i = 0; i < count; ++i) {
        keys.append(keyOf(i));
        const qsizetype before = wanted.size();
        wanted.insert(keys.last(), i);
        // Inserting a key the hash already holds leaves its size as it was, which marks a repeat.
        repeats = repeats || wanted.size() == before;
    }
    // Numbers the repeats in list order: a, b, a becomes a, b, a#2. The hash is rebuilt because it
    // still maps a to its last position.
    if (repeats) {
        QHash<QString, int> seen;
        wanted.clear();
        for (int i = 0; i < count; ++i) {
            const int n = ++seen[keys.at(i)];
            if (n > 1) keys[i] += QStringLiteral("#%1").arg(n);
            wanted.insert(keys.at(i), i);
        }
    }
    // Rows made from the last list are made from the new one from now on.
    m_make = std::move(make);
    m_embedded = std::move(embedded);
    const auto fresh = [&keys](int i) { return Slot{keys.at(i), i, nullptr}; };

    if (m_rows.empty()) {
        // A first fill: nothing to keep or move, so the rows go in whole.
        if (count == 0) return;
        beginInsertRows({}, 0, count - 1);
        m_rows.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            m_rows.push_back(fresh(i));
        endInsertRows();
        m_byKey = std::move(wanted);
        return;
    }
    // Points the rows that stay at their place in the new list before any change is signalled,
    // since a view may read a row during the steps below and the maker already expects the new
    // indexes.
    for (Slot& slot : m_rows)
        slot.source = wanted.value(slot.key, -1);

    // Gone rows leave first, in runs from the end so the indexes before them stay.
    for (int end = int(m_rows.size()) - 1; end >= 0;) {
        if (m_rows[size_t(end)].source >= 0) {
            --end;
            continue;
        }
        // With rows A, B, C, D and B, C gone, end is 2 and start falls to 1: one removal of 1 to
        // 2, and the scan goes on at 0.
        int start = end;
        while (start > 0 && m_rows[size_t(start - 1)].source < 0)
            --start;
        beginRemoveRows({}, start, end);
        m_rows.erase(m_rows.begin() + start, m_rows.begin() + end + 1);
        endRemoveRows();
        end = start - 1;
    }

    // Then position by position: keep, move up from further down, or insert a run of new rows.
    QSet<QString> present;
    present.reserve(qsizetype(m_rows.size()));
    for (const Slot& slot : m_rows)
        present.insert(slot.key);
    for (int i = 0; i < count; ++i) {
        const QString& next = keys.at(i);
        if (i < int(m_rows.size()) && m_rows[size_t(i)].key == next) continue;
        if (present.contains(next)) {
            // The positions before i already match and row i does not, so a key still present lies
            // further down. Going from A, B, C, D to D, A, B, C finds D at 3 and moves it to 0,
            // after which the other three match.
            int from = i + 1;
            while (m_rows[size_t(from)].key != next)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            std::rotate(m_rows.begin() + i, m_rows.begin() + from, m_rows.begin() + from + 1);
            endMoveRows();
            continue;
        }
        // Neighbouring new keys go in as one insertion; the run stops before a key the model
        // already holds.
        int last = i;
        while (last + 1 < count && !present.contains(keys.at(last + 1)))
            ++last;
        beginInsertRows({}, i, last);
        std::vector<Slot> run;
        run.reserve(size_t(last - i + 1));
        for (int k = i; k <= last; ++k)
            run.push_back(fresh(k));
        m_rows.insert(m_rows.begin() + i, std::make_move_iterator(run.begin()),
                      std::make_move_iterator(run.end()));
        endInsertRows();
        i = last;
    }
    m_byKey = std::move(wanted);

    // Only rows that were read can have been shown: those are made anew and told when they differ.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Slot& slot = m_rows[size_t(i)];
        if (!slot.made) continue;
        ui::ListRow next = made(slot);
        if (next == *slot.made) continue;
        *slot.made = std::move(next);
        Q_EMIT dataChanged(index(i), index(i));
    }
}

void RowListModel::setTail(std::optional<ui::ListRow> tail) {
    // Cut and stripped before the comparison below, so a tail that ends up equal signals nothing.
    if (tail) {
        tail = cut(std::move(*tail));
        tail->key.clear();
        tail->controls.clear();
        tail->embedded = false;
    }
    const int at = int(m_rows.size());
    if (m_tail && tail) {
        if (*m_tail == *tail) return;
        m_tail = std::move(tail);
        Q_EMIT dataChanged(index(at), index(at));
    } else if (tail) {
        beginInsertRows({}, at, at);
        m_tail = std::move(tail);
        endInsertRows();
    } else if (m_tail) {
        beginRemoveRows({}, at, at);
        m_tail.reset();
        endRemoveRows();
    }
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_tail ? 1 : 0);
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    // Refuses an index from another model or past the end, which keeps rowAt() within its range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ui::ListRow& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    // Title "Notes", subtitle lines "Draft" and "Shared" and trailing "5 min" read as "Notes,
    // Draft, Shared, 5 min"; an empty subtitle or trailing text leaves no comma.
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
        return isKeyed(index.row()) ? QVariant(row.key) : QVariant();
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
