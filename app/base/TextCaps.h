#pragma once

#include <QString>
#include <optional>

// How long a text of an answer can be and still mean something: a field past its cap is cut when
// it is read, so nothing later lays out, compares or copies megabytes that no one could read.
namespace caps {

// A name, title, label, address or other one-line field.
inline constexpr qsizetype line = 2000;
// A sentence or paragraph: a reason, a summary, an opening line, a description.
inline constexpr qsizetype paragraph = 20000;

// `text` cut to at most `cap` UTF-16 units, never inside a surrogate pair.
QString cut(QString text, qsizetype cap);
std::optional<QString> cut(std::optional<QString> text, qsizetype cap);

} // namespace caps
