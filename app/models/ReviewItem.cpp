/*
 * Reads the review queue, builds the user's decision on an item and reads the answer to it.
 * readQueue() turns entries into items until the limit is reached and then only counts, using the
 * same test, taken(), that readItem() starts with, so both halves of the total follow one rule.
 * The templates apply the same rules to Json and json::Node.
 */
#include "ReviewItem.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> QString textOf(const Map& map, std::string_view key) {
    return json::textOrNone(map, key).value_or(QString());
}

// The value must already be known to be a string, since get_ref throws on another kind.
bool emptyText(const Json& text) {
    return text.get_ref<const std::string&>().empty();
}
bool emptyText(const json::Node& text) {
    return text.string().empty();
}

// Whether the map is a review item: an id and a draft map, looked at without reading a text.
template <typename Map> bool taken(const Map& map) {
    const auto id = json::find(map, "enrollment_id");
    const auto draft = json::find(map, "draft");
    // The id may be a number, so 42 passes, while a list, a map or an empty text does not.
    // is_string() has to come before emptyText(), which accepts strings only.
    return id && !id->is_structured() && !(id->is_string() && emptyText(*id)) && draft && draft->is_object();
}

template <typename Map> std::optional<ReviewItem> readItem(const Map& map) {
    if (!map.is_object() || !taken(map)) return std::nullopt;
    // taken() has shown that the draft is present and a map, so it is used below without another
    // test.
    const auto draft = json::find(map, "draft");
    ReviewItem item;
    item.enrollmentId = json::optPlainText(map, "enrollment_id").value_or(QString());
    if (const auto contact = json::find(map, "contact"); contact && contact->is_object())
        item.contact = Contact::fromJson(*contact);
    item.campaign = caps::optPlainText(map, "campaign", caps::line).value_or(QString());
    item.kind = textOf(*draft, "kind");
    item.text = caps::textOrNone(*draft, "text", caps::paragraph).value_or(QString());
    item.note = caps::textOrNone(*draft, "note", caps::paragraph);
    // An empty note becomes no note, so has_value() alone tells whether there is one to show.
    if (item.note && item.note->isEmpty()) item.note.reset();
    item.state = textOf(map, "state");
    item.mode = textOf(map, "mode");
    return item;
}

template <typename List> std::optional<ReviewQueue> readQueue(const List& reply) {
    if (!reply.is_array()) return std::nullopt;
    ReviewQueue queue;
    for (const auto& entry : json::elements(reply)) {
        // One entry that is no map refuses the whole reply, even after items were read; a map that
        // is merely no review item is skipped.
        if (!entry.is_object()) return std::nullopt;
        // The limit counts items kept, not entries seen: 53 valid entries give 50 items and `more`
        // 3, and a refused entry takes no place.
        if (queue.items.size() < ReviewQueue::kept) {
            if (std::optional<ReviewItem> item = readItem(entry)) queue.items.append(std::move(*item));
        } else if (taken(entry)) {
            ++queue.more;
        }
    }
    return queue;
}

} // namespace

std::optional<ReviewItem> ReviewItem::fromJson(const Json& map) {
    return readItem(map);
}

std::optional<ReviewItem> ReviewItem::fromJson(const json::Node& map) {
    return readItem(map);
}

std::optional<ReviewQueue> ReviewQueue::read(const Json& reply) {
    return readQueue(reply);
}

std::optional<ReviewQueue> ReviewQueue::read(const json::Node& reply) {
    return readQueue(reply);
}

// An unlisted kind, an empty one included, is called "message".
QString ReviewItem::kindName(const QString& kind) {
    if (kind == QLatin1String("meeting")) return QStringLiteral("reply with your booking link");
    if (kind == QLatin1String("invite")) return QStringLiteral("invitation note");
    return QStringLiteral("message");
}

QString ReviewItem::why() const {
    // A missing campaign name leaves only the kind.
    if (campaign.isEmpty()) return kindName(kind);
    return campaign + QStringLiteral(" \u00b7 ") + kindName(kind);
}

ReviewDecision ReviewDecision::approve(const ReviewItem& item, const QString& editorText) {
    const QString typed = editorText.trimmed();
    // Only space at the ends is ignored: for the written text "Hi Ana", " Hi Ana " approves, while
    // "Hi  Ana" with two inner spaces is an edit.
    if (typed == item.text.trimmed()) return {QStringLiteral("approve"), std::nullopt};
    return {QStringLiteral("edit"), typed};
}

Json ReviewDecision::body() const {
    Json out = Json::object();
    out["decision"] = json::toStd(decision);
    // Without a text the key is left out altogether rather than sent as null.
    if (text) out["text"] = json::toStd(*text);
    return out;
}

QString ReviewDecision::doneText() const {
    if (decision == QLatin1String("approve")) return QStringLiteral("Sent.");
    if (decision == QLatin1String("skip")) return QStringLiteral("Skipped.");
    if (decision == QLatin1String("sent")) return QStringLiteral("Marked sent.");
    if (decision == QLatin1String("rewrite")) return QStringLiteral("Rewritten.");
    return QStringLiteral("Done.");
}

DecisionReply DecisionReply::fromJson(const Json& map) {
    DecisionReply reply;
    if (!map.is_object()) return reply;
    reply.note = json::optValueText(map, "note");
    reply.state = textOf(map, "state");
    reply.profileUrl = json::textOrNone(map, "profile_url");
    // opensProfile() tests only for presence, so an empty link must not remain as a value.
    if (reply.profileUrl && reply.profileUrl->isEmpty()) reply.profileUrl.reset();
    reply.text = textOf(map, "text");
    return reply;
}
