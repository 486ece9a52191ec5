#pragma once

#include "models/CategoryInfo.h"
#include "models/DashboardSummary.h"
#include "ui/KeyedRows.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class Opener;
class QVBoxLayout;
class TapRow;

// One category of the left panel: a header line (icon, title, state labels, count, expand icon)
// and, while open, what the category offers: its dashboard row, connectors, topics, the way to
// more apps, the work list for "goals", a note for built-in categories and example prompts.
// A new spec updates the tile in place: the header stays the same widget (it keeps the focus a
// tap gave it) and the body is made again only when what it shows changed.
// Children: "tileHeader", "tileTitle", "tileBadge", "tileBody", "topicRow", "moreApps",
// "builtInNote", "tryLabel", "promptRow".
class CategoryTile : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        CategoryInfo category;
        bool focused = false;
        std::optional<QString> focusedTopic;
        bool open = false;
        QString query;     // the panel's search text as typed
        int workCount = 0; // counted by the goals badge
        std::optional<DashboardSummary> dashboard;

        bool operator==(const Spec& other) const;
    };

    // Whether a topic of `category` shows under the search text.
    static bool show(const CategoryInfo& category, const TopicChip& topic, const QString& query);
    // The count badge's text, or none.
    static std::optional<QString> badgeText(const CategoryInfo& category, int workCount);

    CategoryTile(AppState& state, Opener& opener, Spec spec, std::function<void()> afterPick,
                 QWidget* parent = nullptr);

    const Spec& spec() const { return m_spec; }
    void setSpec(Spec spec);
    TapRow* header() const { return m_header; }

Q_SIGNALS:
    void headerTapped();

private:
    void fillHeader();
    QWidget* makeBody();

    AppState& m_state;
    Opener& m_opener;
    Spec m_spec;
    std::function<void()> m_afterPick;
    QVBoxLayout* m_column;
    TapRow* m_header;
    std::unique_ptr<KeyedRows> m_headerParts;
    QWidget* m_body = nullptr;
};
