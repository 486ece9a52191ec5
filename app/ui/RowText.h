#pragma once

#include <QString>

class QFontMetrics;

namespace ui {

// The most characters one line of a row can show: the widest screens hold a few hundred.
inline constexpr qsizetype lineChars = 1000;

// `text` cut to what `lines` lines of a row can show, so nothing lays out more than is seen.
QString rowText(const QString& text, int lines = 1);

// The most UTF-16 units one line `width` pixels wide can show: no glyph of a text face is
// narrower than two pixels (only marks drawn over another take none), so a text cut there before
// it is laid out and elided shows what the whole text would.
qsizetype lineCharsIn(int width);
// `text` cut to what `lines` lines `width` pixels wide can show.
QString rowText(const QString& text, int lines, int width);
// What `lines` lines `width` pixels wide likely show in the face of `metrics`: twice as many
// characters as fit at its average width, and never more than rowText keeps. Laying out this much
// first and the rest only when it ran short keeps long texts cheap.
qsizetype likelyChars(const QFontMetrics& metrics, int width, int lines);
// A little more than `lines` lines `width` pixels wide hold at the face's average width: enough
// to tell whether a text fills them. A longer text never takes fewer lines, so when this much
// fills them, so does the whole text.
qsizetype fillingChars(const QFontMetrics& metrics, int width, int lines);

// `text` up to the end of its first `lines` lines, each line break starting a new one.
QString firstLines(const QString& text, int lines);

// `text` with every stretch a line cannot break inside (a word, a run of letters with no space)
// that is longer than `cap` cut to its first `cap` characters. A text wrapped only between words
// shows such a stretch on a line of its own, cut off at the line's end: kept to what one line
// shows (lineCharsIn its width), it is laid out the same and shows the same.
QString longWordsCut(const QString& text, qsizetype cap);

// The line under a short list that shows only its first entries: "1 more idea",
// "2,345 more ideas"; empty for none.
QString moreText(qsizetype more, const QString& one, const QString& many);

} // namespace ui
