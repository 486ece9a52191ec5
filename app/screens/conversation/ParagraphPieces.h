#pragma once

#include "screens/conversation/RichTextBlock.h"

#include <QList>
#include <QWidget>
#include <memory>

class QVBoxLayout;

// A paragraph too long to lay out at once, shown as a column of pieces cut between words. A
// piece is laid out only when it is painted or a position in it is asked for; until then it
// counts as about the height its characters take. Opening a huge paragraph so costs what is on
// screen, and each piece scrolled to costs a few milliseconds. Each cut starts a new line; the
// text itself is all there, and a copy across pieces joins them as the paragraph was.
class ParagraphPieces : public QWidget {
    Q_OBJECT
public:
    // A paragraph's rich text of at least this many characters is cut into pieces of about
    // `pieceSize` characters; shorter ones are laid out whole, as before.
    static constexpr int splitFrom = 32768;
    static constexpr int pieceSize = 4096;

    struct Piece {
        // A paragraph of its own: the tags open where it was cut are closed at its end and
        // opened again at the start of the next piece.
        QString html;
        // Cut at spaces (which the cut takes out) or, in a run without any, between characters.
        bool afterSpace = false;
        bool operator==(const Piece&) const = default;
    };

    // The rich text of one paragraph long enough to be cut.
    static bool wanted(const QString& html);
    // Cuts a paragraph's rich text at the first space after each `size` characters, or between
    // two characters after twice that many without a space. The same text is always cut alike.
    static QList<Piece> split(const QString& html, int size = pieceSize);

    explicit ParagraphPieces(bool linksActive, QWidget* parent = nullptr);

    // Shows `html`, a paragraph that is `wanted`; pieces whose text stays are left as they are.
    // True when pieces came or went.
    bool setHtml(const QString& html, const QString& css, const QFont& font);
    void setTextColor(const QColor& color);
    const QList<RichTextBlock*>& pieces() const { return m_pieces; }

Q_SIGNALS:
    void linkActivated(const QString& href);

private:
    // The estimate before any piece is laid out: a line of sample words in the paragraph's style.
    static std::shared_ptr<RichTextBlock::Estimate> firstEstimate(const QString& css, const QFont& font);

    bool m_linksActive;
    QVBoxLayout* m_layout;
    QList<RichTextBlock*> m_pieces;
    std::shared_ptr<RichTextBlock::Estimate> m_estimate;
    QString m_css;
    QFont m_font;
    QColor m_color;
};
