#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// An uploaded file, read once from the upload's answer or a thread's history: waiting for the
// next send, or one of a sent message's files.
struct Attachment {
    std::optional<QString> id; // the text form; ids may come as numbers
    std::optional<QString> name;
    std::optional<QString> kind;
    std::optional<qint64> size; // bytes
    std::optional<QString> url;

    bool operator==(const Attachment&) const = default;

    static Attachment fromJson(const Json& map);
    // The ids a run is started with, in order; attachments without one are left out.
    static QStringList ids(const QList<Attachment>& attachments);
    // The map a sent message keeps, with the keys that are present.
    Json toJson() const;
};
