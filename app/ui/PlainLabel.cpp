#include "PlainLabel.h"

namespace ui {

PlainLabel::PlainLabel(QWidget* parent)
    : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    // The format before the text, so no text is ever held as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
}

} // namespace ui
