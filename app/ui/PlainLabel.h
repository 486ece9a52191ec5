#pragma once

#include <QLabel>
#include <QList>
#include <array>
#include <functional>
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
    int heightForWidth(int width) const override;

    // Whether the label lays its wrapped text out itself, breaking a word longer than a line
    // anywhere: a plain, wrapped, inert text. The label would keep such a word whole and grow as
    // wide as it.
    bool wrapsAnywhere() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The label's size for a text box `width` wide (its preferred size for -1), as the label
    // measures itself, with the text wrapped anywhere.
    QSize wrappedSize(int width) const;
    // The size of the text wrapped anywhere in a box `width` wide.
    QSize textSizeAt(int width) const;
    // What `measure` gives for the label's text and face in the box and settings `box` names, from
    // the few last measured: a layout asks each of its widths many times a pass, and a label that
    // lays its text out in a document of its own (selectable or marked up) lays it all out again
    // at every ask.
    using Box = std::array<int, 13>;
    QSize measuredIn(const Box& box, const std::function<QSize()>& measure) const;
    // The box the text is drawn in, and the extra room around it.
    QRect textBox() const;
    QSize extraRoom() const;
    struct Hints {
        QSize size;
        QSize minimum;
    };
    std::optional<Hints> emojiHints() const;
    struct Measured {
        QString text;
        QFont font;
        Box box;
        QSize size;
    };
    mutable QList<Measured> m_measured;
};

} // namespace ui
