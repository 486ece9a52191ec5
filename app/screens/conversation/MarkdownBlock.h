#pragma once

#include <QList>
#include <QString>
#include <optional>

// One top-level block of a markdown text, in the form its view shows: rich text for the
// renderer, or the code and language of a fenced or indented code block.
struct MarkdownBlock {
    enum class Kind { Text, Quote, Code };

    // Lists and quotes nested deeper than this are shown flat, as lines of the deepest item.
    static constexpr int maxNesting = 8;

    Kind kind = Kind::Text;
    // Text and Quote: the block as rich-text HTML (a quote without its outer element). Raw HTML
    // of the source is escaped, never passed through.
    QString html;
    // Code: the code without its one trailing line break.
    QString code;
    // Code: the fence's language, when there is a non-empty one.
    std::optional<QString> language;

    bool operator==(const MarkdownBlock&) const = default;

    // Splits `markdown` (GitHub dialect: tables, strikethrough, task lists, autolinks) into its
    // top-level blocks, in order.
    static QList<MarkdownBlock> parse(QStringView markdown);
    // The same, and in `starts` where each block's first line starts in `markdown` (-1 for a
    // block whose text does not tell, such as a rule).
    static QList<MarkdownBlock> parse(QStringView markdown, QList<qsizetype>* starts);
};
