#pragma once

#include "models/CategoryInfo.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;

// One category of the left panel: a header line (icon, title, state labels, count, expand icon)
// and, while open, what the category offers: its dashboard row, connectors, topics, the way to
// more apps, the work list for "goals", a note for built-in categories and example prompts.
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
        QString query; // the panel's search text as typed
    };

    // Whether a topic of `category` shows under the search text.
    static bool show(const CategoryInfo& category, const TopicChip& topic, const QString& query);
    // The count badge's text, or none.
    static std::optional<QString> badgeText(const CategoryInfo& category, int workCount);

    CategoryTile(AppState* state, Spec spec, std::function<void()> afterPick, QWidget* parent = nullptr);

    const Spec& spec() const { return m_spec; }

Q_SIGNALS:
    void headerTapped();

private:
    QWidget* makeHeader();
    QWidget* makeBody();

    AppState* m_state;
    Spec m_spec;
    std::function<void()> m_afterPick;
};
