/*
 * Works out which category a message or a tool step belongs to, and which categories to pin. A
 * message is first compared whole with the offered prompts; failing that, message and catalogue
 * texts are both reduced by words() and stem() to sets of stems, and the overlaps are scored. A
 * tool step goes through fixed tables instead, with the tool-name lookup as the last resort. The
 * tables are function-local statics, built on first use and only read afterwards.
 */
#include "CategoryInference.h"

#include "models/ToolCategory.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace CategoryInference {

namespace {

const QSet<QString>& stopWords() {
    static const QSet<QString> words = [] {
        // Words of one or two letters need no entry, because words() drops them by length.
        const char* const list[] = {
            "what",  "with",   "this", "that", "from", "have",  "your",  "about",    "should", "would",
            "could", "make",   "help", "show", "tell", "give",  "today", "tomorrow", "week",   "month",
            "year",  "please", "want", "need", "like", "know",  "which", "when",     "where",  "there",
            "their", "them",   "then", "than", "into", "also",  "just",  "some",     "more",   "most",
            "much",  "many",   "very", "will", "been", "being", "does",  "done",     "doing",  "here",
            "mine",  "the",    "and",  "for",  "are",  "you",   "can",   "how",      "any",    "all",
            "our",   "his",    "her",  "its",  "not",  "but",   "was",   "has",      "had",    "did",
            "get",   "got",    "set",  "add",  "new",  "one",   "two",   "now",      "let",    "per",
            "out",   "use",    "via",  "day",  "days", "time",  "good",  "best",     "next",   "last",
            "first"};
        QSet<QString> set;
        for (const char* w : list)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

const QHash<QString, QString>& skillFolders() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const char* same : {"health", "family", "school", "vehicle", "college", "sports", "tax",
                                 "career", "cooking", "travel", "property", "events", "farming", "wellbeing",
                                 "banking", "calendar", "browser", "goals"}) {
            t.insert(QString::fromLatin1(same), QString::fromLatin1(same));
        }
        const std::pair<const char*, const char*> others[] = {
            {"kundli", "astro"},
            {"panchang-muhurat", "astro"},
            {"rashifal", "astro"},
            {"kundli-matching", "astro"},
            {"numerology", "astro"},
            {"vastu-fengshui", "astro"},
            {"puja-mantra", "astro"},
            {"tarot-divination", "astro"},
            {"gemstone-remedies", "astro"},
            {"spiritual-healing", "astro"},
            {"astrology", "astro"},
            {"wealth", "finance"},
            {"personal-finance", "finance"},
            {"kids-care", "family"},
            {"maternity", "family"},
            {"homework-help", "school"},
            {"exam-prep", "exams"},
            {"home-utilities", "home"},
            {"government-docs", "government"},
            {"elder-care", "eldercare"},
            {"money-finder", "money"},
            {"email-triage", "inbox"},
            {"food-ordering", "food"},
            {"shopping-watch", "shopping"},
        };
        for (const auto& [folder, category] : others) {
            t.insert(QString::fromLatin1(folder), QString::fromLatin1(category));
        }
        return t;
    }();
    return table;
}

// These kinds double as category ids: categoryFromStep() returns the kind itself.
const QSet<QString>& trackerKinds() {
    static const QSet<QString> kinds = [] {
        QSet<QString> k;
        for (const char* kind :
             {"vehicle", "college", "sports", "exams", "home", "government", "tax", "career", "cooking",
              "travel", "property", "eldercare", "events", "farming", "wellbeing"}) {
            k.insert(QString::fromLatin1(kind));
        }
        return k;
    }();
    return kinds;
}

// Expects lower-cased text; a capital letter would count as a separator.
bool isWordChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(0x20B9);
}

// Counts the shared words. Walking the smaller set gives the same number with fewer lookups.
qsizetype overlap(const QSet<QString>& a, const QSet<QString>& b) {
    const QSet<QString>& small = a.size() <= b.size() ? a : b;
    const QSet<QString>& large = a.size() <= b.size() ? b : a;
    qsizetype n = 0;
    for (const QString& w : small)
        n += large.contains(w) ? 1 : 0;
    return n;
}

QString normalised(const QString& text) {
    return text.trimmed().toLower();
}

} // namespace

// Strips the plural first, then "ing", then a final "e", so that related forms meet: "exercises",
// "exercise" and "exercising" all become "exercis". The result is a key for comparison, not a word
// to show.
QString stem(const QString& word) {
    QString w = word.toLower();
    // The plural rules test this original length, while the two later rules test what is left, so
    // short words are not cut down to almost nothing.
    const qsizetype length = w.size();
    if (length > 4 && w.endsWith(QLatin1String("ies"))) return w.chopped(3) + QLatin1Char('y');
    if (length > 5 && w.endsWith(QLatin1String("es"))) {
        w.chop(2);
    } else if (length > 3 && w.endsWith(QLatin1Char('s'))) {
        w.chop(1);
    }
    if (w.size() > 5 && w.endsWith(QLatin1String("ing"))) w.chop(3);
    if (w.size() > 4 && w.endsWith(QLatin1Char('e'))) w.chop(1);
    return w;
}

QSet<QString> words(const QString& text) {
    const QString lower = text.toLower();
    QSet<QString> out;
    qsizetype start = -1;
    const auto take = [&](qsizetype end) {
        if (start < 0) return;
        const qsizetype length = end - start;
        if (length >= 3) {
            const QString piece = lower.mid(start, length);
            // The stop list holds unstemmed words, so the check comes before stemming: "please"
            // would become "pleas" and slip past it.
            if (!stopWords().contains(piece)) out.insert(stem(piece));
        }
        start = -1;
    };
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (isWordChar(lower[i])) {
            if (start < 0) start = i;
        } else {
            take(i);
        }
    }
    // A word that runs to the end of the text has no separator after it to close it.
    take(lower.size());
    return out;
}

std::optional<Guess> guessCategoryAndTopic(const QString& text, const QList<CategoryInfo>& categories) {
    const QString q = normalised(text);
    if (q.isEmpty()) return std::nullopt;

    // The first category in list order with an equal prompt wins, and within a category its topic
    // prompts are tried before its own. Case and surrounding spaces are ignored.
    for (const CategoryInfo& category : categories) {
        for (const TopicChip& topic : category.topics) {
            if (normalised(topic.prompt) == q) return Guess{category.id, topic.label};
        }
        for (const QString& prompt : category.prompts) {
            if (normalised(prompt) == q) return Guess{category.id, std::nullopt};
        }
    }

    const QSet<QString> w = words(q);
    if (w.isEmpty()) return std::nullopt;
    const CategoryInfo* best = nullptr;
    std::optional<QString> bestTopic;
    qsizetype bestScore = 0;
    for (const CategoryInfo& category : categories) {
        const QSet<QString> titleWords = words(category.title);
        // Collects the stems of all topics and prompts as one set, so a word repeated across
        // several prompts counts once.
        QSet<QString> offered;
        std::optional<QString> topicLabel;
        qsizetype topicOverlap = 0;
        for (const TopicChip& topic : category.topics) {
            const QSet<QString> topicWords = words(topic.label + QLatin1Char(' ') + topic.prompt);
            const qsizetype n = overlap(topicWords, w);
            // The strict comparison keeps the earlier topic on a tie and leaves no topic when none
            // shares a word.
            if (n > topicOverlap) {
                topicOverlap = n;
                topicLabel = topic.label;
            }
            offered.unite(topicWords);
        }
        for (const QString& prompt : category.prompts)
            offered.unite(words(prompt));
        // A title word weighs 3 and an offered word 2, so a word found in both brings 5.
        const qsizetype score = 3 * overlap(w, titleWords) + 2 * overlap(w, offered);
        // On equal scores the earlier category stays.
        if (score > bestScore) {
            bestScore = score;
            best = &category;
            bestTopic = topicLabel;
        }
    }
    // One title word (3) or two offered words (4) are enough; a single offered word (2) is not.
    if (!best || bestScore < 3) return std::nullopt;
    return Guess{best->id, bestTopic};
}

std::optional<QString> categoryForTool(const QString& tool) {
    return toolCategory(tool);
}

std::optional<QString> categoryFromStep(const QString& tool, const QString& detail) {
    if (tool.startsWith(QLatin1String("tracker_"))) {
        // The kind is the first non-empty piece of the detail: "vehicle · oil change" gives
        // "vehicle". Empty pieces arise where separators stand side by side or lead the text.
        static const QRegularExpression separators(QStringLiteral("[ \u00b7\u2014;]"));
        QString kind;
        for (const QString& piece : detail.split(separators)) {
            if (!piece.isEmpty()) {
                kind = piece;
                break;
            }
        }
        if (trackerKinds().contains(kind)) return kind;
        // An unknown kind ends here and does not fall through to the tool-name lookup.
        return std::nullopt;
    }
    if (tool == QLatin1String("read_file") && detail.startsWith(QLatin1String("/skills/"))) {
        // "/skills/tax/notes.md" splits into "skills", "tax" and "notes.md", so the folder is
        // piece 1. A bare "/skills/" leaves one piece and gives no category.
        const QStringList pieces = detail.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pieces.size() < 2) return std::nullopt;
        const auto it = skillFolders().constFind(pieces[1]);
        if (it == skillFolders().constEnd()) return std::nullopt;
        return *it;
    }
    return categoryForTool(tool);
}

QList<CategoryInfo> pinnedCategories(const QList<CategoryInfo>& categories, const CategoryUse& use) {
    // Holds pointers into the caller's list, which must stay unchanged until the copies are made
    // below.
    QHash<QString, const CategoryInfo*> byId;
    for (const CategoryInfo& c : categories)
        byId.insert(c.id, &c);

    QList<CategoryUse::Entry> used;
    for (const CategoryUse::Entry& e : use.entries()) {
        // Dropping ids that the list no longer has also guarantees that the lookup by id below
        // finds a category.
        if (e.count >= 2 && byId.contains(e.id)) used << e;
    }
    // The stable sort leaves categories with equal counts in the order of the use entries.
    std::stable_sort(used.begin(), used.end(), [](const CategoryUse::Entry& a, const CategoryUse::Entry& b) {
        return a.count > b.count;
    });

    QList<CategoryInfo> out;
    QSet<QString> taken;
    for (const CategoryUse::Entry& e : used) {
        out << *byId.value(e.id);
        taken.insert(e.id);
    }
    for (const CategoryInfo& c : categories) {
        // Used categories come first, so connected ones only fill the places left; with four or
        // more used, none is added.
        if (out.size() >= 4) break;
        // Keeps a category already pinned for its use from appearing again because of its
        // connector.
        if (taken.contains(c.id)) continue;
        const bool linked = std::any_of(c.connectors.cbegin(), c.connectors.cend(),
                                        [](const ConnectorInfo& k) { return k.connected && !k.builtin(); });
        if (linked) {
            out << c;
            taken.insert(c.id);
        }
    }
    // The loop over used categories has no limit, so six of them would all be in the list here;
    // the cut keeps the four most used.
    if (out.size() > 4) out.resize(4);
    return out;
}

} // namespace CategoryInference
