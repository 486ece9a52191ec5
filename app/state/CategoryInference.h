#pragma once

#include "models/CategoryInfo.h"
#include "state/CategoryUse.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Which category a message, a tool or a step is about, and which categories are pinned.
namespace CategoryInference {

struct Guess {
    QString category;
    std::optional<QString> topic;
};

// The stems of the words of 3 or more letters a-z, 0-9 or "₹" that are not stop words.
QSet<QString> words(const QString& text);
QString stem(const QString& word);

// Exact match of a topic prompt or category prompt first, then a scored word match.
std::optional<Guess> guessCategoryAndTopic(const QString& text, const QList<CategoryInfo>& categories);
// By the first matching tool-name prefix (case-sensitive).
std::optional<QString> categoryForTool(const QString& tool);
// The category a starting tool step activates: trackers by their kind, skill files by their
// folder, other tools by their prefix.
std::optional<QString> categoryFromStep(const QString& tool, const QString& detail);
// At most 4: categories used twice or more (most used first), then categories with a connected
// outside app, in catalogue order.
QList<CategoryInfo> pinnedCategories(const QList<CategoryInfo>& categories, const CategoryUse& use);

} // namespace CategoryInference
