#include "ReviewItem.h"

#include "base/TextCaps.h"

namespace {

template <typename Map> QString textOf(const Map& map, std::string_view key) {
    return json::textOrNone(map, key).value_or(QString());
}

template <typename Map> std::optional<ReviewItem> readItem(const Map& map) {
    if (!map.is_object()) return std::nullopt;
    const std::optional<QString> id = json::optPlainText(map, "enrollment_id");
    const auto draft = json::find(map, "draft");
    if (!id || id->isEmpty() || !draft || !draft->is_object()) return std::nullopt;
    ReviewItem item;
    item.enrollmentId = *id;
    if (const auto contact = json::find(map, "contact"); contact && contact->is_object())
        item.contact = Contact::fromJson(*contact);
    item.campaign = caps::optPlainText(map, "campaign", caps::line).value_or(QString());
    item.kind = textOf(*draft, "kind");
    item.text = caps::textOrNone(*draft, "text", caps::paragraph).value_or(QString());
    item.note = caps::textOrNone(*draft, "note", caps::paragraph);
    if (item.note && item.note->isEmpty()) item.note.reset();
    item.state = textOf(map, "state");
    item.mode = textOf(map, "mode");
    return item;
}

template <typename List> std::optional<QList<ReviewItem>> readList(const List& reply) {
    if (!reply.is_array()) return std::nullopt;
    QList<ReviewItem> items;
    const auto& entries = json::elements(reply);
    items.reserve(qsizetype(entries.size()));
    for (const auto& entry : entries) {
        if (!entry.is_object()) return std::nullopt;
        if (std::optional<ReviewItem> item = readItem(entry)) items.append(std::move(*item));
    }
    return items;
}

} // namespace

std::optional<ReviewItem> ReviewItem::fromJson(const Json& map) {
    return readItem(map);
}

std::optional<ReviewItem> ReviewItem::fromJson(const json::Node& map) {
    return readItem(map);
}

std::optional<QList<ReviewItem>> ReviewItem::listOf(const Json& reply) {
    return readList(reply);
}

std::optional<QList<ReviewItem>> ReviewItem::listOf(const json::Node& reply) {
    return readList(reply);
}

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
    if (typed == item.text.trimmed()) return {QStringLiteral("approve"), std::nullopt};
    return {QStringLiteral("edit"), typed};
}

Json ReviewDecision::body() const {
    Json out = Json::object();
    out["decision"] = json::toStd(decision);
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
    if (reply.profileUrl && reply.profileUrl->isEmpty()) reply.profileUrl.reset();
    reply.text = textOf(map, "text");
    return reply;
}
