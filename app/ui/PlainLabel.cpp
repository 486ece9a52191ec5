#include "PlainLabel.h"

#include "ui/EmojiText.h"
#include "ui/Fonts.h"

#include <QCache>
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

std::optional<PlainLabel::Hints> PlainLabel::emojiHints() const {
    ensurePolished(); // a style sheet may set the face
    const QString shown = text();
    // A wrapped, selectable or marked-up text, or one with a shortcut, is measured by the label.
    if (textFormat() != Qt::PlainText || wordWrap() || !pixmap().isNull() || movie() || buddy() ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) ||
        emojiRanges(shown, font()).isEmpty())
        return std::nullopt;
    // Everything the label's own measure reads.
    const QMargins m = contentsMargins();
    const QString key = shown + QChar(0x1f) + font().key() + font().families().join(QLatin1Char(',')) +
                        QStringLiteral("|%1|%2|%3|%4|%5,%6,%7,%8|%9|%10")
                            .arg(logicalDpiY())
                            .arg(margin())
                            .arg(indent())
                            .arg(frameWidth())
                            .arg(m.left())
                            .arg(m.top())
                            .arg(m.right())
                            .arg(m.bottom())
                            .arg(int(alignment()))
                            .arg(int(layoutDirection())) +
                        QStringLiteral("|%1x%2").arg(minimumWidth()).arg(minimumHeight());
    static QCache<QString, Hints> measured(512);
    if (const Hints* found = measured.object(key)) return *found;
    const Hints hints{QLabel::sizeHint(), QLabel::minimumSizeHint()};
    measured.insert(key, new Hints(hints));
    return hints;
}

QSize PlainLabel::sizeHint() const {
    const std::optional<Hints> hints = emojiHints();
    return hints ? hints->size : QLabel::sizeHint();
}

QSize PlainLabel::minimumSizeHint() const {
    const std::optional<Hints> hints = emojiHints();
    return hints ? hints->minimum : QLabel::minimumSizeHint();
}

} // namespace ui
