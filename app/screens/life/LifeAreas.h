#pragma once

#include "models/CategoryInfo.h"
#include "models/DashboardSummary.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class AppState;

// The data side of the life overview: every dashboard placed in a life area through its
// category's group, the areas and their sections ordered, and the user's line at the centre.
// Pure functions of the state, recomputed on every rebuild; nothing is stored.
namespace life {

// One dashboard as the overview shows it.
struct Section {
    DashboardSummary summary;

    QString id() const { return summary.category; }
    bool has() const { return summary.hasData; }
    int high() const { return summary.high; }
    int actions() const { return summary.actions; }
    QString icon() const;
    QString title() const;
    // The first pressing item, else the headline with data, else the start hint; entities undone.
    QString line() const;

    bool operator==(const Section&) const = default;
};

// One life area with its sections in display order.
struct Area {
    QString id;
    QString title;
    QString icon;
    QColor color;
    qint64 order = 99;
    QList<Section> sections;
    // Sections left out of `sections` (see keepFirst), and how many of them have records and
    // need the user.
    qsizetype more = 0;
    int moreLit = 0;
    int moreHigh = 0;

    int lit() const;
    int high() const;
    // Every section of the area, those left out included.
    qsizetype total() const { return sections.size() + more; }

    bool operator==(const Area&) const = default;
};

// The user's line at the centre of the overview.
struct Summary {
    QString name;
    std::optional<QString> avatar;
    int active = 0;
    int total = 0;
    int needYou = 0;

    bool operator==(const Summary&) const = default;
};

// The areas of these dashboards, grouped by their categories' groups and ordered; `fallback`
// colours an area the fixed table does not know.
QList<Area> areas(const QList<DashboardSummary>& dashboards, const QList<CategoryInfo>& categories,
                  const QColor& fallback);
QList<Area> areas(const AppState& state, const QColor& fallback);

// Keeps the first `shown` sections over all `areas` in their order, counting the rest in their
// areas; an area left with none goes. The overview places a part per section: a real list fits,
// a list of thousands would not.
void keepFirst(QList<Area>& areas, qsizetype shown);

// The display name: the profile's name when not blank, else the e-mail, else the user id, else "You".
QString displayName(const std::optional<QString>& profileName, const std::optional<QString>& email,
                    const std::optional<QString>& userId);
Summary summaryOf(const QList<Area>& areas, const AppState& state);
// The counts alone, for a name and avatar given separately.
Summary countsOf(const QList<Area>& areas);
// The sections that need the user, most urgent first; ties keep the areas' order.
QList<Section> needsYou(const QList<Area>& areas);

// The text with &amp; &lt; &gt; &quot; &#39; and &nbsp; undone, in that order.
QString plain(QString text);

} // namespace life
