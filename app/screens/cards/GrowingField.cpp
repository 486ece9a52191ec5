/*
 * A plain-text editor that sets its own fixed height from the number of lines its text is laid out
 * in. Edits, resizes, font changes and the style's polish all lead to fit(), which counts the
 * lines, keeps the count between the two limits and turns it into pixels through heightFor(). Keys
 * go on to the base editor, except Ctrl+Enter, which emits submitted() and adds no line.
 */
#include "GrowingField.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

// Limits out of range are raised, not rejected: (0, 0) becomes 1 to 1 and (3, 2) becomes 3 to 3.
// The upper limit is computed from m_minLines, which must stay declared first.
GrowingField::GrowingField(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_minLines(qMax(1, minLines))
    , m_maxLines(qMax(m_minLines, maxLines)) {
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingField::fit);
    fit();
}

int GrowingField::heightFor(int lines) const {
    // The contents margins hold the frame and the theme's padding.
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + margins.top() +
           margins.bottom();
}

void GrowingField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width can wrap the text into a different number of lines.
    fit();
}

void GrowingField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) fit();
}

bool GrowingField::event(QEvent* event) {
    const bool handled = QPlainTextEdit::event(event);
    // The theme's padding arrives with the polish.
    if (event->type() == QEvent::Polish) fit();
    return handled;
}

void GrowingField::fit() {
    // Counts lines as wrapped, not paragraphs; a block without laid-out lines still counts as one.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    // The scroll bar only once the text outgrows the field.
    setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = heightFor(qBound(m_minLines, lines, m_maxLines));
    // setFixedHeight() leads back here through resizeEvent(), so it is called only when something
    // differs; that ends the loop.
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}
