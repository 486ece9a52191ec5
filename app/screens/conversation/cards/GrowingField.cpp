/*
 * A text field that fixes its own height to its wrapped line count, within a lower and an upper
 * limit, after each change of text, size or font, and signals submission on Ctrl+Enter.
 */
#include "GrowingField.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

GrowingField::GrowingField(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_minLines(qMax(1, minLines))
    , m_maxLines(qMax(m_minLines, maxLines)) {
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingField::fit);
    fit();
}

int GrowingField::heightFor(int lines) const {
    const QMargins margins = contentsMargins();
    // The theme pads fields by 8 above and below, inside the frame.
    return lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + margins.top() +
           margins.bottom() + 2 * frameWidth() + 16;
}

void GrowingField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Returning before the base class sees the key keeps a line break out of the submitted text.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void GrowingField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) fit();
}

void GrowingField::fit() {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    // With limits of 2 and 6, one counted line gives the height of 2 and nine give that of 6. The
    // constructor keeps the limits in order, as qBound needs.
    const int height = heightFor(qBound(m_minLines, lines, m_maxLines));
    // Setting the height causes a resize, which calls fit again; this check ends the cycle once
    // the height has settled.
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}
