#pragma once

#include "Contact.h"

#include <QList>
#include <QString>
#include <optional>

// One written message waiting in the review queue, named by its enrollment.
struct ReviewItem {
    QString enrollmentId;
    std::optional<Contact> contact;
    QString campaign; // empty when missing
    QString kind;     // "meeting", "invite" or another kind
    QString text;     // the written message; empty when missing
    std::optional<QString> note;
    QString state; // "ready": approved, sent by hand
    QString mode;  // "manual": the user sends it on LinkedIn

    bool operator==(const ReviewItem&) const = default;

    // None without an "enrollment_id" or a "draft" map.
    static std::optional<ReviewItem> fromJson(const Json& map);
    static std::optional<ReviewItem> fromJson(const json::Node& map);

    bool ready() const { return state == QLatin1String("ready"); }
    bool manual() const { return mode == QLatin1String("manual"); }
    // "Fintech founders · invitation note": the campaign and what kind of message it is.
    QString why() const;
    // The kind's name: "reply with your booking link", "invitation note" or "message".
    static QString kindName(const QString& kind);
};

// The review queue as the service answered it, worked from its top: the first items read, the
// rest only counted.
struct ReviewQueue {
    static constexpr int kept = 50;
    QList<ReviewItem> items; // the first `kept` items
    qsizetype more = 0;      // items past those, counted as the ones read are

    qsizetype total() const { return items.size() + more; }
    bool operator==(const ReviewQueue&) const = default;

    // None unless the reply is a list of maps; items that ReviewItem::fromJson refuses are left
    // out and not counted.
    static std::optional<ReviewQueue> read(const Json& reply);
    static std::optional<ReviewQueue> read(const json::Node& reply);
};

// What the user decided on a review item, as sent.
struct ReviewDecision {
    QString decision;            // "approve", "edit", "sent", "rewrite" or "skip"
    std::optional<QString> text; // only with "edit"

    bool operator==(const ReviewDecision&) const = default;

    // Approving the editor's text: "approve" when it equals the written text once both are
    // trimmed, else "edit" with the trimmed text.
    static ReviewDecision approve(const ReviewItem& item, const QString& editorText);
    Json body() const;
    // The notice when the service sends no note.
    QString doneText() const;
};

// The service's answer to a decision.
struct DecisionReply {
    std::optional<QString> note;
    QString state;
    std::optional<QString> profileUrl;
    QString text; // the final message; empty when missing

    bool operator==(const DecisionReply&) const = default;

    static DecisionReply fromJson(const Json& map);
    // A message approved for sending by hand with the person's profile to send it on.
    bool opensProfile() const { return state == QLatin1String("ready") && profileUrl.has_value(); }
};
