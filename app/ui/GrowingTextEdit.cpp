/*
 * Keeps a text field as tall as its text, within a range of lines. Changes of text, width, line
 * range or padding end in fit(), which measures the laid-out document and fixes the widget's
 * height. The two looks measure differently: the framed one counts lines and multiplies by the
 * font's line spacing, while the bare one takes the document's own height, since its blocks can
 * carry a scaled line height.
 */
#include "GrowingTextEdit.h"

#include "ui/EmojiText.h"
#include "ui/LineHeight.h"
#include "ui/PaletteColors.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <cmath>

GrowingTextEdit::GrowingTextEdit(QWidget* parent, Look look)
    : QTextEdit(parent)
    , m_look(look) {
    setAcceptRichText(false);
    ui::colourEmoji(*document());
    if (look == Look::Framed) {
        setTabChangesFocus(true);
        connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextEdit::fit);
        fit();
        return;
    }
    // The field sits inside a box of its own: none of the theme's frame, fill or padding of inputs.
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; }"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // The line height goes on before the measuring, or a block just added would be measured at
        // its unscaled height.
        applyLineHeight();
        fit();
    });
    fit();
}

void GrowingTextEdit::setTextFont(const QFont& font, qreal lineHeight) {
    setFont(font);
    document()->setDefaultFont(font);
    m_lineHeight = lineHeight;
    applyLineHeight();
    fit();
}

void GrowingTextEdit::setLineRange(int minLines, int maxLines) {
    // Keeps 1 <= minimum <= maximum, the order qBound() relies on: (0, 0) becomes 1 to 1 and (5,
    // 3) becomes 5 to 5.
    m_minLines = qMax(1, minLines);
    m_maxLines = qMax(m_minLines, maxLines);
    fit();
}

void GrowingTextEdit::setPadding(int padding) {
    m_padding = padding;
    setViewportMargins(0, padding, 0, padding);
    fit();
}

void GrowingTextEdit::setTextColor(const QColor& text) {
    ui::setPaletteColors(this, {{QPalette::Text, text}, {QPalette::Base, Qt::transparent}});
}

// QTextEdit::setText() is not virtual and guesses between plain and rich text; this one hides it,
// so a call through a QTextEdit pointer does not come here.
void GrowingTextEdit::setText(const QString& text) {
    setPlainText(text);
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void GrowingTextEdit::applyLineHeight() {
    if (m_lineHeight == 1.0) return;
    const qreal percent = ui::lineHeightPercent(font(), m_lineHeight);
    // Every block carries the line height, including those that typing or pasting adds.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().lineHeightType() == QTextBlockFormat::ProportionalHeight &&
            qFuzzyCompare(block.blockFormat().lineHeight(), percent))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
        // A new block format makes the document emit contentsChanged(), which in the bare look
        // would run this method again from within its own loop. The earlier blocking state is put
        // back afterwards, rather than signals simply being switched on.
        const bool blocked = document()->blockSignals(true);
        cursor.setBlockFormat(format);
        document()->blockSignals(blocked);
    }
}

// Wrapped lines count, not just paragraphs: two blocks, one of them wrapped onto three lines, give
// 4. A block without laid-out lines counts as one.
int GrowingTextEdit::lineCount() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? qMax(1, block.layout()->lineCount()) : 1;
    return qMax(1, lines);
}

int GrowingTextEdit::wantedHeight() const {
    const qreal line =
        m_lineHeight == 1.0 ? QFontMetricsF(font()).height() : ui::lineSpacing(font(), m_lineHeight);
    // The text laid out at the current width, between the heights of the fewest and most lines.
    const qreal text = document()->documentLayout()->documentSize().height();
    // With lines of 20 px, a range of 1 to 8 and a padding of 6, text 250 px tall is held to 160
    // and the field takes 172.
    const qreal shown = qBound(m_minLines * line, text, m_maxLines * line);
    return int(std::ceil(shown)) + 2 * m_padding;
}

int GrowingTextEdit::heightFor(int lines) const {
    // The contents margins hold the frame and the theme's padding.
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + margins.top() +
           margins.bottom();
}

void GrowingTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Returning before the base class keeps Ctrl+Enter from reaching the text; the bare look
    // passes it on like other keys.
    if (m_look == Look::Framed && enter && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT submitted();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    fit();
}

void GrowingTextEdit::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (m_look == Look::Framed && event->type() == QEvent::FontChange) fit();
}

bool GrowingTextEdit::event(QEvent* event) {
    const bool handled = QTextEdit::event(event);
    // The theme's padding arrives with the polish.
    if (m_look == Look::Framed && event->type() == QEvent::Polish) fit();
    return handled;
}

void GrowingTextEdit::fit() {
    if (m_look == Look::Framed) {
        // Laid out now, so that the lines are counted at the present width.
        document()->documentLayout()->documentSize();
        const int lines = lineCount();
        // The scroll bar only once the text outgrows the field.
        setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        const int height = heightFor(qBound(m_minLines, lines, m_maxLines));
        // Fixing the height can send another resize event, which leads back here; this comparison
        // ends the round. The minimum is compared too, since a height that happens to match may
        // not be fixed yet.
        if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
        return;
    }
    const int height = wantedHeight();
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}
