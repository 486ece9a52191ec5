#pragma once

#include <QLabel>

namespace ui {

// The kit's text label. It shows its text as it is: plain text is the default, so a text from the
// service is never read as markup (a picture naming a local file, a link, a table). A view that
// builds markup itself, from escaped parts, asks for rich text on that label.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace ui
