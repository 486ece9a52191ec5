#include "TextCaps.h"

namespace caps {

QString cut(QString text, qsizetype cap) {
    if (text.size() <= cap) return text;
    qsizetype end = cap;
    if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
    text.truncate(end);
    text.squeeze();
    return text;
}

std::optional<QString> cut(std::optional<QString> text, qsizetype cap) {
    if (text) *text = cut(std::move(*text), cap);
    return text;
}

} // namespace caps
