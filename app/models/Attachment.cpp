/*
 * Reads an attachment from its JSON map, writes it back, and collects the ids of several.
 */
#include "Attachment.h"

Attachment Attachment::fromJson(const Json& map) {
    Attachment attachment;
    attachment.id = json::optPlainText(map, "id");
    attachment.name = json::optPlainText(map, "name");
    attachment.kind = json::optPlainText(map, "kind");
    // A size that is not a number stays unset, which keeps "unknown" apart from 0 bytes.
    if (const Json* size = json::find(map, "size"); size && size->is_number())
        attachment.size = json::truncate(*size);
    attachment.url = json::optPlainText(map, "url");
    return attachment;
}

// The result can be shorter than the input, so its positions must not be matched against the
// attachments.
QStringList Attachment::ids(const QList<Attachment>& attachments) {
    QStringList ids;
    for (const Attachment& attachment : attachments) {
        if (attachment.id) ids << *attachment.id;
    }
    return ids;
}

// An unset field writes no key at all, so reading the map back leaves it unset again.
Json Attachment::toJson() const {
    Json map = Json::object();
    if (id) map["id"] = json::toStd(*id);
    if (name) map["name"] = json::toStd(*name);
    if (kind) map["kind"] = json::toStd(*kind);
    if (size) map["size"] = *size;
    if (url) map["url"] = json::toStd(*url);
    return map;
}
