#pragma once

#include <QLabel>
#include <optional>

namespace ui {

// The kit's text label. It shows its text as it is: plain text is the default, so a text from the
// service is never read as markup (a picture naming a local file, a link, a table). A view that
// builds markup itself, from escaped parts, asks for rich text on that label.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

    // Measured once per text, face and box for a text holding an emoji: tiles and rows repeat the
    // same few, and measuring one decodes its colour bitmap every time.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    struct Hints {
        QSize size;
        QSize minimum;
    };
    std::optional<Hints> emojiHints() const;
};

} // namespace ui
