/*
 * Sorts the user's dashboards into life areas and derives the texts and counts shown with them.
 * areas() groups and orders the state's dashboards through their categories; keepFirst() may then
 * trim the result in place, recording what it cuts in the `more` counters. Area::lit() and
 * Area::high() add those counters back, while countsOf(), summaryOf() and needsYou() read only
 * `sections`. To cover every dashboard, those three must run on a list that keepFirst() has not
 * trimmed.
 */
#include "LifeAreas.h"

#include "state/AppState.h"

#include <QHash>
#include <algorithm>

namespace life {

namespace {

struct Known {
    const char* id;
    const char* title;
    const char* icon;
    QRgb color;
};

// The known life areas: default title, emoji and colour. The table holds no order.
constexpr Known knownAreas[] = {
    {"money", "Money", "\U0001F4B0", 0xFF10B981},
    {"spending", "Spending", "\U0001F6D2", 0xFFF59E0B},
    {"home", "Home & Family", "\U0001F3E0", 0xFF3B82F6},
    {"health", "Health", "\u2764\uFE0F", 0xFFF43F5E},
    {"learning", "Learning & Career", "\U0001F393", 0xFF8B5CF6},
    {"work", "Work", "\U0001F4BC", 0xFF06B6D4},
    {"life", "Life & Services", "\U0001F9ED", 0xFFF97316},
};

// Returns a pointer into the static table, valid for the whole run, or null for an id it lacks;
// areas() then falls back to its own defaults.
const Known* known(const QString& id) {
    for (const Known& area : knownAreas)
        if (id == QLatin1String(area.id)) return &area;
    return nullptr;
}

const QString bullet = QStringLiteral("\u2022");

} // namespace

QString Section::icon() const {
    return summary.icon.isEmpty() ? bullet : summary.icon;
}

QString Section::title() const {
    return summary.title.isEmpty() ? summary.category : summary.title;
}

// A pressing item wins even when `hasData` is false. With no item, data or hint the line reads
// "Start now — nothing here yet".
QString Section::line() const {
    if (summary.topText) return plain(*summary.topText);
    if (summary.hasData) return plain(summary.headline);
    return plain(QStringLiteral("Start now \u2014 ") +
                 summary.emptyHint.value_or(QStringLiteral("nothing here yet")));
}

// Adding `moreLit` makes the count the same before and after keepFirst(): 3 lit sections cut to 1
// give 1 + 2.
int Area::lit() const {
    return moreLit +
           int(std::count_if(sections.begin(), sections.end(), [](const Section& s) { return s.has(); }));
}

int Area::high() const {
    int sum = moreHigh;
    for (const Section& s : sections)
        sum += s.high();
    return sum;
}

QList<Area> areas(const QList<DashboardSummary>& dashboards, const QList<CategoryInfo>& categories,
                  const QColor& fallback) {
    // Holds pointers into `categories`, so that list must stay unchanged while the index is in
    // use.
    QHash<QString, const CategoryInfo*> index;
    for (const CategoryInfo& category : categories)
        index.insert(category.id, &category); // a later category of the same id wins

    QList<Area> out;
    for (const DashboardSummary& summary : dashboards) {
        if (!summary.categoryIsText) continue;
        const CategoryInfo* category = index.value(summary.category, nullptr);
        const QString id =
            category && !category->groupId.isEmpty() ? category->groupId : QStringLiteral("life");
        auto area = std::find_if(out.begin(), out.end(), [&id](const Area& a) { return a.id == id; });
        if (area == out.end()) {
            // The first summary of an area fixes its looks and order.
            const Known* row = known(id);
            Area made;
            made.id = id;
            // "More" is left for a group with neither a title nor a table row; the default id
            // "life" has a row, so without a group title it reads "Life & Services".
            made.title = category && !category->groupTitle.isEmpty() ? category->groupTitle
                         : row                                       ? QString::fromUtf8(row->title)
                                                                     : QStringLiteral("More");
            made.icon = category && !category->groupIcon.isEmpty() ? category->groupIcon
                        : row                                      ? QString::fromUtf8(row->icon)
                                                                   : bullet;
            made.color = row ? QColor::fromRgba(row->color) : fallback;
            made.order = category ? category->order : 99;
            out.append(made);
            // append() can move the list's storage, so the iterator is taken again.
            area = out.end() - 1;
        }
        area->sections.append(Section{summary});
    }

    std::stable_sort(out.begin(), out.end(), [](const Area& a, const Area& b) { return a.order < b.order; });
    for (Area& area : out)
        std::stable_sort(area.sections.begin(), area.sections.end(), [](const Section& a, const Section& b) {
            // Data first, then urgency: (data, high 0), (none, high 3), (data, high 2) become
            // (data, 2), (data, 0), (none, 3).
            if (a.has() != b.has()) return a.has();
            return a.high() > b.high();
        });
    return out;
}

// Spends `shown` across the areas in order. Areas of 3, 4 and 2 sections with 5 to show keep 3, 2
// and 0: the second records 2 more, the third is removed along with its counts.
void keepFirst(QList<Area>& areas, qsizetype shown) {
    qsizetype left = shown;
    for (Area& area : areas) {
        const qsizetype kept = qMin(left, area.sections.size());
        left -= kept;
        for (qsizetype i = kept; i < area.sections.size(); ++i) {
            const Section& section = area.sections.at(i);
            ++area.more;
            area.moreLit += section.has() ? 1 : 0;
            area.moreHigh += section.high();
        }
        area.sections.resize(kept);
    }
    areas.removeIf([](const Area& area) { return area.sections.isEmpty(); });
}

QList<Area> areas(const AppState& state, const QColor& fallback) {
    return areas(state.dashboards(), state.categories(), fallback);
}

QString displayName(const std::optional<QString>& profileName, const std::optional<QString>& email,
                    const std::optional<QString>& userId) {
    if (profileName && !profileName->trimmed().isEmpty()) return profileName->trimmed();
    const QString fallback = email ? *email : userId.value_or(QString());
    return fallback.isEmpty() ? QStringLiteral("You") : fallback;
}

Summary countsOf(const QList<Area>& areas) {
    Summary out;
    for (const Area& area : areas) {
        for (const Section& section : area.sections) {
            ++out.total;
            if (section.has()) ++out.active;
            // Adds the `high` counts, not one per section: 2, 0 and 1 give 3.
            out.needYou += section.high();
        }
    }
    return out;
}

Summary summaryOf(const QList<Area>& areas, const AppState& state) {
    Summary out = countsOf(areas);
    const auto& me = state.me();
    out.name = displayName(me ? me->displayName : std::nullopt, state.email(), state.userId());
    if (me) out.avatar = me->avatar;
    return out;
}

QList<Section> needsYou(const QList<Area>& areas) {
    QList<Section> out;
    for (const Area& area : areas)
        for (const Section& section : area.sections)
            if (section.high() >= 1 || section.actions() >= 1) out.append(section);
    // `high` decides before `actions`: a section with 1 high and no actions precedes one with 0
    // high and 5 actions.
    std::stable_sort(out.begin(), out.end(), [](const Section& a, const Section& b) {
        if (a.high() != b.high()) return a.high() > b.high();
        return a.actions() > b.actions();
    });
    return out;
}

// Each entity is replaced over the whole text in turn, so "&amp;lt;" first becomes "&lt;" and then
// a less-than sign. The result may hold angle brackets and must be shown as plain text, not rich
// text.
QString plain(QString text) {
    // "&amp;" first, so a doubly escaped entity ends as its character.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return text;
}

} // namespace life
