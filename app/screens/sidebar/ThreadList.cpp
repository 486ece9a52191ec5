/*
 * Turns chats into a flat list of day headers and rows, and draws that list in a single widget
 * without child widgets. threadRows sorts and groups the chats, setEntries stores the result with
 * the top offset of each entry, and painting, hovering, clicks and tooltips all look entries up
 * through those offsets. Entries and offsets must therefore change together. The widget changes no
 * chat and opens no section itself: it emits signals and shows the outcome when new entries are
 * set. A change of selection is faded between the old and the new row.
 */
#include "ThreadList.h"

#include "base/Clock.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// The chat's options menu. An entry carrying an "ink" colour (the destructive one) shows its text
// in that colour as well as its icon; the application's style sheet colours every entry's text
// alike, so such an entry is drawn again by the style underneath it, with the ink.
class RowMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // The base class draws the complete menu first; entries with an ink are then painted over in
    // place.
    void paintEvent(QPaintEvent* event) override {
        QMenu::paintEvent(event);
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        for (QAction* action : actions()) {
            const QColor ink = action->property("ink").value<QColor>();
            const QRect rect = actionGeometry(action);
            // An action without the property yields an invalid colour and keeps its normal look.
            if (!ink.isValid() || !event->rect().intersects(rect)) continue;
            QStyleOptionMenuItem option;
            initStyleOption(&option, action);
            option.rect = rect;
            const bool active = option.state & QStyle::State_Selected;
            // The highlight is painted by hand below, so the style must not draw its own selected
            // look, with its own text colour, over it.
            option.state &= ~QStyle::State_Selected;
            // Sets each role a style may take for the label, so the ink doesn't depend on which
            // one it reads.
            for (const QPalette::ColorRole role :
                 {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
                option.palette.setColor(role, ink);
            p.fillRect(rect, active ? t.accentSoft : t.bg);
            // Without a widget no style sheet rule applies, so the ink stays.
            style()->drawControl(QStyle::CE_MenuItem, &option, &p, nullptr);
        }
    }
};

} // namespace

namespace {

// Both the visible label and the marker of the section that is always open; other code compares
// against this text.
const QString today = QStringLiteral("Today");

QString ordinal(int n) {
    QString suffix = QStringLiteral("th");
    // 11, 12 and 13 keep "th" despite their last digit: 12 gives "12th", but 22 gives "22nd".
    if (n < 11 || n > 13) {
        switch (n % 10) {
        case 1:
            suffix = QStringLiteral("st");
            break;
        case 2:
            suffix = QStringLiteral("nd");
            break;
        case 3:
            suffix = QStringLiteral("rd");
            break;
        default:
            break;
        }
    }
    return QString::number(n) + suffix;
}

constexpr int sidePad = 12;

} // namespace

// With now on 5 March 2025, a chat from 4 March gets "4th Mar" and one from 31 December 2024 gets
// "31st Dec 2024". The label also serves as the key for grouping and for the open sections, so two
// days must never share one; the year keeps them apart.
QString threadSectionLabel(const QDateTime& time, const QDateTime& now) {
    // A thread made here without a time counts as updated now, as one loaded without one does.
    if (!time.isValid()) return today;
    // Both times are made local before the date is taken, so sections change at the user's
    // midnight.
    const QDate day = time.toLocalTime().date();
    const QDate current = now.toLocalTime().date();
    // A time in the future, for example from a clock that runs ahead, also falls under today.
    if (day >= current) return today;
    static const char* const months[] = {"Jan",  "Feb", "Mar",  "Apr", "May", "June",
                                         "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
    QString label = ordinal(day.day()) + QLatin1Char(' ') + QLatin1String(months[day.month() - 1]);
    if (day.year() != current.year()) label += QLatin1Char(' ') + QString::number(day.year());
    return label;
}

QString threadSectionLabel(const QDateTime& time) {
    return threadSectionLabel(time, Clock::now());
}

// Works in three passes: sort, label and count, then emit. Counting has to finish first, because a
// header carries the total of its section and stands before its rows.
QList<ThreadEntry> ThreadList::threadRows(const QList<Thread>& threads, const QDateTime& now,
                                          const QSet<QString>& expanded,
                                          const std::optional<QString>& currentId) {
    // Sorting pointers avoids moving whole chats about; they point into the caller's list, and
    // only emitted rows copy a chat.
    QList<const Thread*> sorted;
    sorted.reserve(threads.size());
    for (const Thread& t : threads)
        sorted.append(&t);
    // An undated chat sorts as now, which matches its "Today" label. Sorted as oldest it would end
    // up at the bottom under a second "Today" header.
    auto when = [&now](const Thread* t) { return t->updatedAt.isValid() ? t->updatedAt : now; };
    // Newest first; chats with equal times keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&when](const Thread* a, const Thread* b) { return when(a) > when(b); });

    // Labels change only at day boundaries: compute each day's label once.
    QHash<QDate, QString> labelOfDay;
    QList<QString> labels;
    labels.reserve(sorted.size());
    QHash<QString, int> counts;
    for (const Thread* t : sorted) {
        // Undated chats share the invalid date as their key, and its label is "Today".
        const QDate day = t->updatedAt.toLocalTime().date();
        auto it = labelOfDay.find(day);
        if (it == labelOfDay.end()) it = labelOfDay.insert(day, threadSectionLabel(t->updatedAt, now));
        labels.append(*it);
        // Chats of closed sections are counted too, so a closed header still shows how many it
        // holds.
        ++counts[*it];
    }

    QList<ThreadEntry> out;
    bool open = false;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const QString& label = labels[i];
        // After sorting, chats of one section are adjacent, so a change of label starts a section:
        // labels Today, Today, 4th Mar give headers before the first and the third chat.
        if (i == 0 || label != labels[i - 1]) {
            open = label == today || expanded.contains(label);
            ThreadEntry header;
            header.kind = ThreadEntry::Kind::header;
            header.label = label;
            header.count = counts.value(label);
            header.open = open;
            out.append(std::move(header));
        }
        // A closed section leaves only its header; the flag holds until the next header sets it
        // again.
        if (!open) continue;
        ThreadEntry row;
        row.thread = *sorted[i];
        // Without a current id no row is selected.
        row.selected = currentId && *currentId == sorted[i]->id;
        out.append(std::move(row));
    }
    return out;
}

int ThreadList::heightOf(const ThreadEntry& entry) {
    return entry.kind == ThreadEntry::Kind::header ? headerHeight : rowHeight;
}

// Returns one more value than there are entries, the last being the total height. If a header were
// 30 high and a row 50, a header and two rows would give 0, 30, 80, 130. An empty list gives just
// 0.
QList<int> ThreadList::tops(const QList<ThreadEntry>& entries) {
    QList<int> out;
    out.reserve(entries.size() + 1);
    int y = 0;
    for (const ThreadEntry& e : entries) {
        out.append(y);
        y += heightOf(e);
    }
    out.append(y);
    return out;
}

// Finds the first top beyond y and steps back one. With tops 0, 30, 80, 130, y 79 gives entry 1
// and y 80 gives entry 2; y 130 or a negative y lies outside and gives -1.
int ThreadList::entryAt(const QList<int>& tops, int y) {
    if (tops.size() < 2 || y < 0 || y >= tops.last()) return -1;
    const auto it = std::upper_bound(tops.begin(), tops.end(), y);
    return int(it - tops.begin()) - 1;
}

// Painting, clicks, the tooltip and the menu position share this rectangle, so the active area
// stays where the button is drawn. The 5 makes up for the icon's inset, which lines the icon up
// with the side padding.
QRect ThreadList::optionsRect(const QRect& row) {
    return QRect(row.right() - sidePad + 5 - optionsSize, row.top() + (row.height() - optionsSize) / 2,
                 optionsSize, optionsSize);
}

ThreadList::ThreadList(QWidget* parent)
    : QWidget(parent)
    , m_selectFade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("threadList"));
    m_selectFade->setDuration(selectFadeMs);
    m_selectFade->setStartValue(0.0);
    m_selectFade->setEndValue(1.0);
    connect(m_selectFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selectK = value.toDouble();
        update();
    });
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // show.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ui::followTheme(this);
}

void ThreadList::setEntries(QList<ThreadEntry> entries) {
    // An unchanged list returns early, so a refresh doesn't disturb the hover or a running fade.
    if (entries == m_entries) return;
    m_entries = std::move(entries);
    // Stays empty when no row is selected, for instance when the current chat is in a closed
    // section; the old row then fades out alone.
    QString selected;
    for (const ThreadEntry& e : std::as_const(m_entries))
        if (e.kind == ThreadEntry::Kind::row && e.selected) selected = e.thread.id;
    if (selected != m_selected) {
        // The former selection becomes the row that fades out.
        m_leaving = std::exchange(m_selected, selected);
        m_selectFade->stop();
        m_selectK = 0;
        // A list that is not shown yet has nothing to fade from.
        if (isVisible())
            m_selectFade->start();
        else
            m_selectK = 1;
    }
    // The new offsets must be in place before the height is read from them. The hovered index
    // belonged to the old entries, so it is dropped until the mouse moves again.
    m_tops = tops(m_entries);
    m_hovered = -1;
    setFixedHeight(m_tops.last());
    updateGeometry();
    update();
}

double ThreadList::selectedShare(const QString& threadId) const {
    // "No selection" is stored as an empty id, so a chat without an id would otherwise match it
    // and look selected.
    if (threadId.isEmpty()) return 0;
    if (threadId == m_selected) return m_selectK;
    // The two shares add up to 1: a quarter into the fade the new row has 0.25 and the old one
    // 0.75.
    if (threadId == m_leaving) return 1 - m_selectK;
    return 0;
}

// An index of -1, meaning nothing hovered, gives an empty rectangle, which callers can pass to
// update() without a check. index + 1 is valid for the last entry thanks to the extra offset.
QRect ThreadList::entryRect(int index) const {
    if (index < 0 || index >= m_entries.size()) return {};
    return QRect(0, m_tops[index], width(), m_tops[index + 1] - m_tops[index]);
}

QSize ThreadList::sizeHint() const {
    return QSize(200, m_tops.last());
}

void ThreadList::paintEvent(QPaintEvent* event) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    // Starts at the first entry in the exposed area, and the loop ends below it, so a long list
    // costs only what is visible. A position outside the entries gives -1 and is raised to 0.
    const int first = std::max(0, entryAt(m_tops, area.top()));
    const QFont headerFont = ui::textFont(12, QFont::DemiBold);
    const QFont titleFont = ui::textFont(14);
    const QFont selectedFont = ui::textFont(14, QFont::DemiBold);
    const QFont timeFont = ui::textFont(12);
    for (int i = first; i < m_entries.size() && m_tops[i] <= area.bottom(); ++i) {
        const ThreadEntry& e = m_entries[i];
        const QRect r = entryRect(i);
        if (e.kind == ThreadEntry::Kind::header) {
            QRect text = r.adjusted(sidePad, 0, -sidePad, 0);
            if (e.label != today) {
                const QString icon = e.open ? QStringLiteral("expand_more") : QStringLiteral("chevron_right");
                const QRect chevron(text.right() - 17, r.top() + (r.height() - 18) / 2, 18, 18);
                p.drawPixmap(chevron, ui::iconPixmap(icon, t.textMuted, 18, devicePixelRatioF()));
                p.setFont(timeFont);
                p.setPen(t.textMuted);
                const QRect count(text.left(), r.top(), chevron.left() - 4 - text.left(), r.height());
                p.drawText(count, Qt::AlignRight | Qt::AlignVCenter, QString::number(e.count));
                // Keeps 30 pixels before the chevron free for the count.
                text.setRight(chevron.left() - 30);
            }
            p.setFont(headerFont);
            p.setPen(t.textMuted);
            ui::drawText(p, text, Qt::AlignLeft | Qt::AlignVCenter, e.label);
            continue;
        }
        const QRect card = r.adjusted(4, 2, -4, -2);
        // The stronger of the two wins, so hovering never dims a selected card: a row fading out
        // at 0.3 shows 0.5 under the mouse.
        const double share = qMax(selectedShare(e.thread.id), i == m_hovered ? 0.5 : 0.0);
        if (share > 0) {
            QPainterPath path;
            path.addRoundedRect(card, 8, 8);
            p.fillPath(path, KeltoTokens::blendOver(t.surfaceAlt, share, t.panel));
        }
        const QRect options = optionsRect(r);
        // Title at the top and time at the bottom share this box, which ends 4 pixels before the
        // options button.
        const QRect text(r.left() + sidePad, r.top() + 7, options.left() - 4 - r.left() - sidePad,
                         r.height() - 14);
        const QString title = e.thread.title.value_or(QString());
        const QString time = ui::timeText(e.thread.updatedAt);
        // Must be set before the metrics are taken, since the bold title is wider and is cut off
        // at a different place. The weight switches at once; only the card's fill fades.
        p.setFont(e.selected ? selectedFont : titleFont);
        p.setPen(t.text);
        const QFontMetrics titleMetrics(p.font());
        // Without a time the title stands alone, level with the options button, not over a gap.
        const QRect titleBox = time.isEmpty()
                                   ? QRect(text.left(), r.top(), text.width(), r.height())
                                   : QRect(text.left(), text.top(), text.width(), titleMetrics.height());
        ui::drawText(p, titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title.isEmpty() ? QStringLiteral("Untitled") : title,
                                             Qt::ElideRight, text.width()));
        if (!time.isEmpty()) {
            p.setFont(timeFont);
            p.setPen(t.textMuted);
            p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, time);
        }
        p.drawPixmap(options.adjusted(5, 5, -5, -5),
                     ui::iconPixmap(QStringLiteral("more_horiz"), t.textSecondary, 18, devicePixelRatioF()));
    }
}

void ThreadList::mouseMoveEvent(QMouseEvent* event) {
    const int index = entryAt(m_tops, event->position().toPoint().y());
    // Only rows are hovered; headers other than today's get the hand cursor but no fill.
    const int hovered = index >= 0 && m_entries[index].kind == ThreadEntry::Kind::row ? index : -1;
    const bool pointing = index >= 0 && (hovered >= 0 || m_entries[index].label != today);
    setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hovered == m_hovered) return;
    const QRect old = entryRect(m_hovered);
    m_hovered = hovered;
    // Repaints just the row left and the row entered, not the whole list.
    update(old);
    update(entryRect(m_hovered));
}

void ThreadList::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_hovered < 0) return;
    // Has to come before the index is cleared, which would make the rectangle empty.
    update(entryRect(m_hovered));
    m_hovered = -1;
}

void ThreadList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const int index = entryAt(m_tops, at.y());
    if (index < 0) return;
    const ThreadEntry& e = m_entries[index];
    if (e.kind == ThreadEntry::Kind::header) {
        // Today's section can't be closed, so a tap on its header does nothing.
        if (e.label != today) Q_EMIT headerTapped(e.label);
        return;
    }
    // Tested before opening the chat, because the button lies inside the row.
    if (optionsRect(entryRect(index)).contains(at)) {
        openMenu(index);
        return;
    }
    Q_EMIT openRequested(e.thread);
}

bool ThreadList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = entryAt(m_tops, help->pos().y());
        if (index >= 0 && m_entries[index].kind == ThreadEntry::Kind::row &&
            optionsRect(entryRect(index)).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Chat options"), this);
        } else {
            // The list is a single widget, so a tooltip from one spot has to be taken away when
            // the next request comes from elsewhere.
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void ThreadList::openMenu(int index) {
    // Copied because the menu stays open after this method returns: the entries may be replaced
    // meanwhile, and the actions must still act on the chat that was clicked.
    const Thread thread = m_entries[index].thread;
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* menu = new RowMenu(this);
    menu->setObjectName(QStringLiteral("threadMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each entry differs only in its looks and the signal it emits, passed as a member pointer.
    // The action is returned so that "Delete" can be given the ink that RowMenu looks for.
    auto add = [&](const char* name, const QString& icon, const QString& label, const QColor& ink,
                   void (ThreadList::*signal)(const Thread&)) {
        QAction* action = menu->addAction(ui::icon(icon, ink, 18), label);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, thread, signal] { Q_EMIT(this->*signal)(thread); });
        return action;
    };
    add("renameChat", QStringLiteral("edit"), QStringLiteral("Rename"), t.text, &ThreadList::renameRequested);
    if (m_shareOffered)
        add("shareChat", QStringLiteral("ios_share"), QStringLiteral("Share…"), t.text,
            &ThreadList::shareRequested);
    add("downloadChat", QStringLiteral("download"), QStringLiteral("Download chat (.md, debug)"), t.text,
        &ThreadList::downloadRequested);
    add("deleteChat", QStringLiteral("delete_outline"), QStringLiteral("Delete"), t.danger,
        &ThreadList::deleteRequested)
        ->setProperty("ink", t.danger);
    const QRect options = optionsRect(entryRect(index));
    // popup() returns at once; the choice arrives later through the connected actions.
    menu->popup(mapToGlobal(options.bottomLeft()));
}
