#include "PlainLabel.h"

#include "ui/EmojiText.h"
#include "ui/Fonts.h"

#include <QCache>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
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
        // A label of a kind of its own may paint itself; a wrapped one lays itself out.
        if (typeid(*label) != typeid(PlainLabel) || label->wrapsAnywhere()) return false;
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

// `text` laid out in lines `width` wide as a wrapped label shows it, a word longer than a line
// broken anywhere; answers the widest line's width and the height of the lines.
QSizeF layOutWrapped(QTextLayout& layout, qreal width) {
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
}

QTextOption wrappedOption(const QString& text, Qt::Alignment alignment) {
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    return option;
}

QString layoutText(QString text) {
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

QSize textSize(const QString& text, const QFont& font, Qt::Alignment alignment, int width,
               QPaintDevice* device) {
    QTextLayout layout(layoutText(text), font, device);
    layout.setTextOption(wrappedOption(text, alignment));
    const QSizeF size = layOutWrapped(layout, std::max(width, 1));
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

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

bool PlainLabel::wrapsAnywhere() const {
    return wordWrap() && textFormat() == Qt::PlainText && pixmap().isNull() && !movie() && !buddy() &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) &&
           focusPolicy() == Qt::NoFocus;
}

QSize PlainLabel::extraRoom() const {
    // As the label counts them: its margin on each side, its indent on the aligned sides.
    int horizontal = 2 * margin();
    int vertical = 2 * margin();
    int indented = indent();
    if (indented < 0 && frameWidth())
        indented = fontMetrics().horizontalAdvance(QLatin1Char('x')) - 2 * margin();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (indented > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) horizontal += indented;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) vertical += indented;
    }
    const QMargins m = contentsMargins();
    return {horizontal + m.left() + m.right(), vertical + m.top() + m.bottom()};
}

QSize PlainLabel::measuredIn(const Box& box, const std::function<QSize()>& measure) const {
    const QString shown = text();
    const QFont face = font();
    for (qsizetype i = 0; i < m_measured.size(); ++i) {
        const Measured& at = m_measured.at(i);
        if (at.box != box || at.text != shown || at.font != face) continue;
        if (i > 0) m_measured.move(i, 0);
        return m_measured.first().size;
    }
    if (m_measured.size() == 6) m_measured.removeLast();
    const QSize size = measure();
    m_measured.prepend({shown, face, box, size});
    return size;
}

QSize PlainLabel::textSizeAt(int width) const {
    const Box box{0, width, int(alignment()), logicalDpiY()};
    // Measured as painted: at the label's resolution.
    return measuredIn(
        box, [&] { return textSize(text(), font(), alignment(), width, const_cast<PlainLabel*>(this)); });
}

QSize PlainLabel::wrappedSize(int width) const {
    ensurePolished(); // a style sheet may set the face
    const QSize extra = extraRoom();
    const QFontMetrics metrics = fontMetrics();
    QSize text;
    if (width >= 0) {
        text = textSizeAt(width - extra.width());
    } else {
        // The label's own choice of width: some eighty characters, narrower for a short text.
        const int tried = std::min(metrics.averageCharWidth() * 80, maximumWidth()) - extra.width();
        text = textSizeAt(tried);
        if (text.height() < 4 * metrics.lineSpacing() && text.width() > tried / 2)
            text = textSizeAt(tried / 2);
        if (text.height() < 2 * metrics.lineSpacing() && text.width() > tried / 4)
            text = textSizeAt(tried / 4);
    }
    return (text + extra).expandedTo(minimumSize());
}

QRect PlainLabel::textBox() const {
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indented = indent();
    if (indented < 0 && frameWidth())
        indented = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (indented > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (align & Qt::AlignLeft) box.setLeft(box.left() + indented);
        if (align & Qt::AlignRight) box.setRight(box.right() - indented);
        if (align & Qt::AlignTop) box.setTop(box.top() + indented);
        if (align & Qt::AlignBottom) box.setBottom(box.bottom() - indented);
    }
    return box;
}

QSize PlainLabel::sizeHint() const {
    if (wrapsAnywhere()) return wrappedSize(-1);
    const std::optional<Hints> hints = emojiHints();
    return hints ? hints->size : QLabel::sizeHint();
}

QSize PlainLabel::minimumSizeHint() const {
    if (wrapsAnywhere()) {
        // Any word breaks, so the narrowest box holds one character, but never more than the text
        // asks for: a short text beside another (a price and its period) keeps no gap after it.
        // The height is that of the text on lines as long as they come.
        const int oneLine = wrappedSize(QWIDGETSIZE_MAX).height();
        const QSize preferred = sizeHint();
        return {std::min(fontMetrics().maxWidth() + extraRoom().width(), preferred.width()),
                std::min(oneLine, preferred.height())};
    }
    const std::optional<Hints> hints = emojiHints();
    return hints ? hints->minimum : QLabel::minimumSizeHint();
}

int PlainLabel::heightForWidth(int width) const {
    if (wrapsAnywhere()) return wrappedSize(width).height();
    if (!pixmap().isNull() || movie()) return QLabel::heightForWidth(width);
    ensurePolished(); // a style sheet may set the face
    // Everything the label's own measure of its text reads.
    const QMargins m = contentsMargins();
    const Box box{1,          width,     int(alignment()), logicalDpiY(), int(textFormat()),
                  wordWrap(), margin(),  indent(),         frameWidth(),  m.left(),
                  m.top(),    m.right(), m.bottom()};
    return measuredIn(box, [&] { return QSize(0, QLabel::heightForWidth(width)); }).height();
}

void PlainLabel::paintEvent(QPaintEvent* event) {
    if (!wrapsAnywhere()) return QLabel::paintEvent(event);
    QPainter p(this);
    drawFrame(&p);
    const QRect box = textBox();
    const QString shown = text();
    QTextLayout layout(layoutText(shown), font(), this);
    layout.setTextOption(wrappedOption(shown, QStyle::visualAlignment(layoutDirection(), alignment())));
    layout.setFormats(emojiRanges(shown, font()));
    const qreal height = layOutWrapped(layout, box.width()).height();
    qreal top = box.top();
    if (alignment() & Qt::AlignBottom) top = box.bottom() + 1 - height;
    if (alignment() & Qt::AlignVCenter) top = box.top() + (box.height() - height) / 2;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&p, QPointF(box.left(), std::round(top)));
}

} // namespace ui
