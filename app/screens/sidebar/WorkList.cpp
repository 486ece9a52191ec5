/*
 * Lists the goals, reminders, watches and tasks from AppState as tappable rows that open the work
 * page at the matching tab. items() flattens the four kinds into one list of plain values, and
 * refresh() turns the first of them into text keys from which the rows are made. Rows are never
 * updated in place: a changed item gets a new key and so a new row, and a theme change drops all
 * rows and makes them again.
 */
#include "WorkList.h"

#include "base/Clock.h"
#include "screens/Opener.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/PlainLabel.h"
#include "ui/TapRow.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/TintChip.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A kind's icon on a small rounded square.
QLabel* iconSquare(const QString& icon, const QColor& ink, const QColor& fill, QWidget* parent) {
    const qreal dpr = parent->devicePixelRatioF();
    // The pixmap is sized in device pixels but drawn in logical ones: at a ratio of 2 it holds 56
    // by 56 pixels, while the drawing below still works in 28 by 28.
    QPixmap square(QSize(28, 28) * dpr);
    square.setDevicePixelRatio(dpr);
    // A new QPixmap has undefined content, so without this the corners outside the rounded square
    // could show garbage.
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 28, 28), 7, 7);
    p.fillPath(path, fill);
    // An offset of 6 centres the icon, as (28 - 16) / 2 = 6.
    p.drawPixmap(QRect(6, 6, 16, 16), ui::iconPixmap(icon, ink, 16, dpr));
    // Painting must end before the label takes the pixmap, because a pixmap should not be copied
    // while a painter is active on it.
    p.end();
    auto* label = new ui::PlainLabel(parent);
    label->setPixmap(square);
    label->setFixedSize(28, 28);
    return label;
}

// Returns a reference to one of its arguments. The fallbacks in items() are temporaries, so the
// result has to be copied within the same expression, as the append() calls there do.
const QString& textOr(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

} // namespace

QString WorkList::when(const std::optional<QDateTime>& at, const QDateTime& now, const QString& prefix) {
    // Without a valid time the prefix is dropped too, so a goal with a cadence but no next check
    // gets an empty subtitle.
    if (!at || !at->isValid()) return {};
    const QDateTime local = at->toLocalTime();
    const QDateTime today = now.toLocalTime();
    QString day;
    if (local.date() == today.date()) {
        day = QStringLiteral("today");
    } else {
        const QDateTime midnight(today.date(), QTime(0, 0));
        // Counts 24-hour steps from the start of today, not from `now`. On Monday at 15:00,
        // Tuesday 09:00 is 33 hours past midnight, which gives 1 and "tomorrow", though it is just
        // 18 hours away. Yesterday 20:00 is -4 hours, which truncates to 0 and gets the dated
        // text.
        const qint64 days = midnight.msecsTo(local) / (24LL * 3600 * 1000);
        day = days == 1 ? QStringLiteral("tomorrow") : ui::weekdayDayMonthText(local);
    }
    return prefix + day + QLatin1Char(' ') + ui::timeText(local);
}

// The order here decides which items are shown, since refresh() cuts the list from the end. The
// number in each item is the tab its row opens: 1 for goals, 3 for reminders, 2 for watches and 0
// for tasks.
QList<WorkList::WorkItem> WorkList::items(const WorkLists& work, const QDateTime& now) {
    QList<WorkItem> out;
    for (const Goal& goal : work.goals) {
        const QString prefix =
            goal.cadence.isEmpty() ? QStringLiteral("next ") : goal.cadence + QStringLiteral(" · next ");
        out.append({QStringLiteral("flag"), textOr(goal.title, QStringLiteral("Goal")),
                    when(goal.nextCheckAt, now, prefix), 1, std::nullopt});
    }
    for (const Reminder& reminder : work.reminders)
        out.append({QStringLiteral("alarm"), textOr(reminder.text, QStringLiteral("Reminder")),
                    when(reminder.at, now), 3,
                    reminder.chasing() ? std::optional<QString>(QStringLiteral("chasing")) : std::nullopt});
    for (const Watch& watch : work.watches)
        out.append({QStringLiteral("visibility"), textOr(watch.target, QStringLiteral("Watch")),
                    watch.condition.isEmpty() ? QString() : QStringLiteral("when ") + watch.condition, 2,
                    std::nullopt});
    for (const WorkTask& task : work.tasks)
        out.append({QStringLiteral("task_alt"), textOr(task.title, QStringLiteral("Task")), task.status, 0,
                    std::nullopt});
    return out;
}

// m_list is built on the layout in m_rows, so m_rows must be initialised before it. The refresh at
// the end needs both.
WorkList::WorkList(AppState& state, Opener& opener, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_opener(opener)
    , m_binding(new ViewBinding(this, [this] { refresh(); }))
    , m_rows(new QVBoxLayout(this))
    , m_list(m_rows) {
    setObjectName(QStringLiteral("workList"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    m_binding->followChanges(&state, &AppState::changed, AppState::Change::work);
    ui::followTheme(this, &WorkList::restyle);
    refresh();
}

void WorkList::refresh() {
    // A row shows what its key says, so a row whose item is unchanged is kept.
    const QList<WorkItem> all = items(m_state.work(), Clock::now());
    QStringList keys;
    if (all.isEmpty()) keys << QStringLiteral("empty");
    for (qsizetype i = 0; i < all.size() && i < shown; ++i) {
        const WorkItem& item = all[i];
        // The key holds all that itemRow() uses, because a kept row is not updated. The index
        // tells apart two items with the same texts, and also means that an item that moves gets a
        // new row with the right object name. The "chip" mark separates a chip with empty text
        // from no chip.
        keys << QStringList{QString::number(i),
                            item.icon,
                            item.title,
                            item.subtitle,
                            item.chip.value_or(QString()),
                            item.chip ? QStringLiteral("chip") : QString(),
                            QString::number(item.workTab)}
                    .join(QLatin1Char('\n'));
    }
    // The last row's key is its own label, so it is made again when the total in it changes.
    if (!all.isEmpty())
        keys << (all.size() > shown ? QStringLiteral("All %1 scheduled items").arg(all.size())
                                    : QStringLiteral("Manage schedule"));
    m_list.sync(keys, [&](const QString& key) -> QWidget* {
        const qsizetype at = keys.indexOf(key) - (all.isEmpty() ? 1 : 0);
        if (all.isEmpty()) return emptyNote();
        // Item keys come first and in the order of `all`, so a key's position is its item's index.
        // With 3 items, none cut, positions 0 to 2 are items and position 3 is the closing row.
        if (at < std::min(all.size(), qsizetype(shown))) return itemRow(all[at], int(at));
        return allRow(key);
    });
}

void WorkList::restyle() {
    // The rows draw their colours when made.
    m_list.sync({}, [](const QString&) -> QWidget* { return nullptr; });
    refresh();
}

QWidget* WorkList::emptyNote() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* note = new ui::PlainLabel(
        QStringLiteral("Nothing scheduled yet — ask for a daily briefing, a reminder or a price watch."),
        this);
    note->setObjectName(QStringLiteral("workEmpty"));
    note->setWordWrap(true);
    note->setFont(ui::textFont(12.5));
    ui::setTextColor(note, t.textMuted);
    return note;
}

QWidget* WorkList::itemRow(const WorkItem& item, int index) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* row = new TapRow(this);
    row->setObjectName(QStringLiteral("workItem%1").arg(index));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 6, 6, 6);
    line->setSpacing(8);
    line->addWidget(iconSquare(item.icon, t.success, KeltoTokens::blendOver(t.success, 0.12, t.panel), row),
                    0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* title = new ui::PlainLabel(item.title, row);
    title->setObjectName(QStringLiteral("workTitle"));
    // Keeps a title that contains markup, such as "<b>", as literal text.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(ui::textFont(13));
    // Lets a long title wrap to two lines; the height limit cuts off the rest.
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2);
    ui::setTextColor(title, t.text);
    top->addWidget(title, 1);
    if (item.chip) {
        auto* chip = new TintChip(
            *item.chip, ui::ink(&KeltoTokens::warning),
            [](const KeltoTokens& k) { return KeltoTokens::blendOver(k.warning, 0.15, k.panel); }, row);
        chip->setObjectName(QStringLiteral("workChip"));
        top->addWidget(chip, 0, Qt::AlignTop);
    }
    texts->addLayout(top);
    // No label is made for an empty subtitle, so such a row takes no space for it.
    if (!item.subtitle.isEmpty()) {
        auto* subtitle = new ui::PlainLabel(item.subtitle, row);
        subtitle->setObjectName(QStringLiteral("workSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setFont(ui::textFont(11.5));
        ui::setTextColor(subtitle, t.textMuted);
        texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    // `item` belongs to the list local to refresh(), which is gone by the time of a tap, so the
    // number is copied for the handler.
    const int tab = item.workTab;
    connect(row, &TapRow::tapped, this,
            [this, tab] { m_opener.goTo(this, Route::Work, QString::number(tab)); });
    return row;
}

// `text` is the row's key, which refresh() has already worded for the label. A tap opens tab 0,
// the one task rows also open.
QWidget* WorkList::allRow(const QString& text) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* last = new TapRow(this);
    last->setObjectName(QStringLiteral("workAll"));
    auto* line = new QHBoxLayout(last);
    line->setContentsMargins(6, 6, 6, 6);
    line->setSpacing(8);
    line->addWidget(iconSquare(QStringLiteral("list"), t.textSecondary, t.surfaceAlt, last));
    auto* label = new ui::PlainLabel(text, last);
    label->setObjectName(QStringLiteral("workAllLabel"));
    label->setFont(ui::textFont(13, QFont::Medium));
    ui::setTextColor(label, t.accent);
    line->addWidget(label, 1);
    auto* chevron = new ui::PlainLabel(last);
    chevron->setPixmap(ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, 18, devicePixelRatioF()));
    line->addWidget(chevron);
    connect(last, &TapRow::tapped, this, [this] { m_opener.goTo(this, Route::Work, QStringLiteral("0")); });
    return last;
}
