#include "PlainLabel.h"

#include "ui/EmojiText.h"
#include "ui/Fonts.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <typeinfo>

namespace ui {

namespace {

// Paints a kit label whose text holds an emoji, with the emoji in colour: the label itself would
// draw the text face's plain glyph of some (❤, ☀, ⚠) whatever marker follows them.
class EmojiPainter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* label = static_cast<PlainLabel*>(watched);
        // A label of a kind of its own may paint itself.
        if (typeid(*label) != typeid(PlainLabel)) return false;
        if (label->textFormat() != Qt::PlainText || label->frameShape() != QFrame::NoFrame ||
            !label->pixmap().isNull() || label->movie() ||
            emojiRanges(label->text(), label->font()).isEmpty())
            return false;
        if (label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) {
            // A selectable label lays its text out in a document of its own.
            if (auto* doc = label->findChild<QTextDocument*>()) colourEmoji(*doc);
            return false;
        }
        QPainter p(label);
        const int m = label->margin();
        const QRect box = label->contentsRect().adjusted(m, m, -m, -m);
        int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment()));
        if (label->wordWrap()) flags |= Qt::TextWordWrap;
        p.setPen(label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                        label->foregroundRole()));
        drawText(p, box, flags, label->text());
        return true;
    }
};

} // namespace

PlainLabel::PlainLabel(QWidget* parent)
    : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    // The format before the text, so no text is ever held as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    static EmojiPainter painter;
    installEventFilter(&painter);
}

} // namespace ui
