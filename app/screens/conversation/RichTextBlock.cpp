#include "screens/conversation/RichTextBlock.h"
#include "ui/TextColor.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

RichTextBlock::RichTextBlock(QWidget* parent)
    : QWidget(parent) {
    m_doc.setDocumentMargin(0);
    m_doc.setUndoRedoEnabled(false);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RichTextBlock::setHtml(const QString& html, const QString& css, const QFont& font) {
    // Each of these lays the old text out again; a streamed block sets the same ones every time.
    if (m_doc.defaultFont() != font) m_doc.setDefaultFont(font);
    if (m_doc.defaultStyleSheet() != css) m_doc.setDefaultStyleSheet(css);
    m_doc.setHtml(html);
    contentChanged();
}

void RichTextBlock::setPlainText(const QString& text, const QFont& font, qreal lineHeight) {
    m_doc.setDefaultFont(font);
    m_doc.setPlainText(text);
    QTextCursor cursor(&m_doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineHeight * 100.0, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    contentChanged();
}

void RichTextBlock::setWrapping(bool wrap) {
    m_wrap = wrap;
    QTextOption option = m_doc.defaultTextOption();
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_doc.setDefaultTextOption(option);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    contentChanged();
}

void RichTextBlock::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void RichTextBlock::setRule(int width, int indent, const QColor& color) {
    m_ruleWidth = width;
    m_indent = indent;
    m_ruleColor = color;
    contentChanged();
}

void RichTextBlock::contentChanged() {
    // A wrapped text keeps its width, so a new text is laid out once, as it is set; an unwrapped
    // one is laid out again at its natural width at the next size question.
    if (m_wrap && width() > 0)
        layoutFor(width());
    else
        m_doc.setTextWidth(-1);
    updateGeometry();
    update();
}

void RichTextBlock::layoutFor(int width) const {
    const qreal textWidth = m_wrap ? qMax(1, width - m_indent) : -1;
    if (m_doc.textWidth() != textWidth) m_doc.setTextWidth(textWidth);
}

int RichTextBlock::heightForWidth(int width) const {
    layoutFor(width);
    return int(std::ceil(m_doc.size().height()));
}

QSize RichTextBlock::sizeHint() const {
    if (m_wrap) {
        const int w = width() > 0 ? width() : 400;
        return {w, heightForWidth(w)};
    }
    layoutFor(0);
    return {int(std::ceil(m_doc.idealWidth())) + m_indent, int(std::ceil(m_doc.size().height()))};
}

QSize RichTextBlock::minimumSizeHint() const {
    return m_wrap ? QSize(0, 0) : sizeHint();
}

void RichTextBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_wrap) layoutFor(width());
}

void RichTextBlock::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_ruleWidth > 0) painter.fillRect(QRect(0, 0, m_ruleWidth, height()), m_ruleColor);
    layoutFor(width());
    painter.translate(m_indent, 0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    if (m_textColor.isValid()) context.palette.setColor(QPalette::Text, m_textColor);
    // Only the lines in the exposed part are drawn: a long text is mostly scrolled away.
    context.clip = QRectF(event->rect().translated(-m_indent, 0))
                       .intersected(QRectF(0, 0, width() - m_indent, height()));
    m_doc.documentLayout()->draw(&painter, context);
}

QString RichTextBlock::anchorAt(const QPoint& pos) const {
    layoutFor(width());
    return m_doc.documentLayout()->anchorAt(QPointF(pos.x() - m_indent, pos.y()));
}

void RichTextBlock::mouseMoveEvent(QMouseEvent* event) {
    const bool overLink = m_linksActive && !anchorAt(event->position().toPoint()).isEmpty();
    if (overLink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void RichTextBlock::mousePressEvent(QMouseEvent* event) {
    m_pressedAnchor = m_linksActive && event->button() == Qt::LeftButton
                          ? anchorAt(event->position().toPoint())
                          : QString();
    if (m_pressedAnchor.isEmpty()) QWidget::mousePressEvent(event);
}

void RichTextBlock::mouseReleaseEvent(QMouseEvent* event) {
    const QString pressed = std::exchange(m_pressedAnchor, QString());
    // A link is followed when the button goes up over the link it went down on.
    if (!pressed.isEmpty() && anchorAt(event->position().toPoint()) == pressed) {
        Q_EMIT linkActivated(pressed);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
