#include "UserBubble.h"

#include "AttachmentChip.h"
#include "SelectableText.h"
#include "models/SendingStatus.h"
#include "state/AppState.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/EmojiText.h"
#include "ui/Fonts.h"
#include "ui/GrowingTextEdit.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/KeptGlyphs.h"
#include "ui/LineHeight.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"
#include "ui/WrapLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int rowGap = 10;     // above and below the row
constexpr int padAcross = 14;  // inside the bubble, left and right
constexpr int padDown = 10;    // inside the bubble, top and bottom
constexpr int buttonSize = 28; // the pencil
constexpr int buttonGap = 4;

// The height a child of this view takes at `width`.
int heightAt(const QWidget* child, int width) {
    return child->hasHeightForWidth() ? child->heightForWidth(width) : child->sizeHint().height();
}

QFont messageFont() {
    return ui::textFont(15);
}

// The message text with lines one and a half times the font's size apart; blanks and breaks kept.
QString messageHtml(const QString& text) {
    static const QString open =
        QStringLiteral("<p style=\"margin:0; line-height:%1%; white-space:pre-wrap;\">")
            .arg(ui::lineHeightPercent(messageFont(), 1.5), 0, 'f', 2);
    return open + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// The bubble's text. A label lays its rich text out again for every width it is asked about and
// once more to paint, each time shaping the whole text anew. The bubble's text lives in one
// document of its own instead, laid out as the label lays it out: the bubble's width, its height
// and the painting share its layout. The label's own layout serves only a selection. Its hints
// never lay the text out: the bubble is sized by its height for a width alone.
class BubbleText : public ui::PlainLabel, public SelectableText {
public:
    using ui::PlainLabel::PlainLabel;

    // The conversation's selection selects in it, as in the answers' texts.
    QWidget* textWidget() override { return this; }
    int length() const override { return qMax(0, document().characterCount() - 1); }
    void setSelection(int start, int end) override {
        start = qBound(0, start, length());
        end = qBound(0, end, length());
        if (start > end) std::swap(start, end);
        if (start == m_selStart && end == m_selEnd) return;
        m_selStart = start;
        m_selEnd = end;
        update();
    }
    int positionAt(const QPoint& pos) const override {
        QTextDocument& doc = document();
        const QRect area = contentsRect();
        layOut(doc, area.width());
        const int hit = doc.documentLayout()->hitTest(QPointF(pos - area.topLeft()), Qt::FuzzyHit);
        return hit < 0 ? length() : hit;
    }
    QString textBetween(int start, int end) const override {
        QTextCursor cursor(&document());
        cursor.setPosition(qBound(0, qMin(start, end), length()));
        cursor.setPosition(qBound(0, qMax(start, end), length()), QTextCursor::KeepAnchor);
        return cursor.selection().toPlainText();
    }
    int moved(int pos, int operation, int count) const override {
        QTextDocument& doc = document();
        layOut(doc, contentsRect().width());
        QTextCursor cursor(&doc);
        cursor.setPosition(qBound(0, pos, length()));
        cursor.movePosition(QTextCursor::MoveOperation(operation), QTextCursor::MoveAnchor, count);
        return cursor.position();
    }
    QString anchorAt(const QPoint&) const override { return {}; }
    const QString& joint() const override {
        static const QString paragraph = QStringLiteral("\n\n");
        return paragraph;
    }
    void setSelectable(bool selectable) override {
        if (selectable)
            setCursor(Qt::IBeamCursor);
        else
            unsetCursor();
    }

    void setMessageHtml(const QString& html) {
        if (html == text()) return;
        forget();
        m_selStart = m_selEnd = 0;
        setText(html);
    }
    // The widest line of the text laid out `limit` wide.
    int naturalWidth(int limit) const {
        if (m_natural.first == limit) return m_natural.second;
        m_natural = {limit, measureNatural(limit)};
        return m_natural.second;
    }
    int heightForWidth(int width) const override {
        const auto found = m_heights.constFind(width);
        if (found != m_heights.constEnd()) return *found;
        const QMargins margins = contentsMargins();
        const int extra = 2 * margin();
        QTextDocument& doc = document();
        layOut(doc, qMax(width - extra - margins.left() - margins.right(), 0));
        const int height = qMax(
            int(std::ceil(doc.size().height())) + extra + margins.top() + margins.bottom(), minimumHeight());
        m_heights.insert(width, height);
        return height;
    }
    QSize sizeHint() const override {
        const auto found = m_heights.constFind(width());
        return {width(), found != m_heights.constEnd() ? *found : fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void changeEvent(QEvent* event) override {
        // Showing the bubble announces its style; its text is laid out again only for a new font.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_heights.clear();
            if (m_doc && m_doc->defaultFont() != font()) forget();
        }
        QLabel::changeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (margin() != 0 || frameWidth() != 0) {
            QLabel::paintEvent(event);
            return;
        }
        QTextDocument& doc = document();
        const QRect area = contentsRect();
        layOut(doc, area.width());
        QPainter painter(this);
        painter.translate(area.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), area.size()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        if (foregroundRole() != QPalette::Text && isEnabled())
            context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
        if (m_selStart != m_selEnd) {
            QAbstractTextDocumentLayout::Selection selected;
            selected.cursor = QTextCursor(&doc);
            selected.cursor.setPosition(m_selStart);
            selected.cursor.setPosition(m_selEnd, QTextCursor::KeepAnchor);
            selected.format.setBackground(palette().color(QPalette::Highlight));
            selected.format.setForeground(palette().color(QPalette::HighlightedText));
            context.selections << selected;
        }
        doc.documentLayout()->draw(&painter, context);
    }

private:
    int measureNatural(int limit) const {
        QTextDocument& doc = document();
        layOut(doc, limit);
        const qreal ideal = doc.idealWidth();
        if (ideal <= limit) return int(std::ceil(ideal));
        // A word longer than a line: the bubble's width comes from the text broken inside it.
        ui::InertDocument broken;
        broken.setDocumentMargin(0);
        broken.setDefaultFont(font());
        broken.setHtml(text());
        broken.setTextWidth(limit);
        return int(std::ceil(broken.idealWidth()));
    }
    // A document lays its text out again whenever it is given a width, even the one it has. Text
    // laid out wider whose lines all fit in `width` breaks at the same places at `width`: its
    // lines, height and left-aligned drawing stay as they are.
    static void layOut(QTextDocument& doc, int width) {
        if (doc.textWidth() == width) return;
        if (doc.textWidth() > width && doc.idealWidth() <= width) return;
        doc.setTextWidth(width);
    }
    QTextDocument& document() const {
        if (!m_doc) {
            m_doc = std::make_unique<ui::InertDocument>();
            m_doc->setUndoRedoEnabled(false);
            m_doc->setDocumentMargin(0);
            m_doc->setDefaultFont(font());
            ui::colourEmoji(*m_doc);
            QTextOption option = m_doc->defaultTextOption();
            option.setWrapMode(QTextOption::WordWrap);
            m_doc->setDefaultTextOption(option);
            m_doc->setHtml(text());
            ui::keepGlyphs(*m_doc);
        }
        return *m_doc;
    }
    void forget() {
        m_heights.clear();
        m_natural = {-1, 0};
        m_doc.reset();
    }

    mutable QHash<int, int> m_heights;
    mutable std::pair<int, int> m_natural{-1, 0}; // limit and natural width at it
    mutable std::unique_ptr<ui::InertDocument> m_doc;
    int m_selStart = 0;
    int m_selEnd = 0;
};

} // namespace

int UserBubble::bubbleWidth(int content, int available) {
    return qMax(0, std::min({content + 2 * padAcross, int(maxBubbleWidth), available}));
}

UserBubble::UserBubble(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("userBubble"));

    m_editButton = IconButton::plain(QStringLiteral("editMessage"), QStringLiteral("Edit message"), this);
    m_editButton->setFixedSize(buttonSize, buttonSize);
    m_editButton->setIconSize(QSize(16, 16));
    m_editButton->setCursor(Qt::PointingHandCursor);
    m_editOpacity = new QGraphicsOpacityEffect(m_editButton);
    m_editOpacity->setOpacity(0);
    m_editButton->setGraphicsEffect(m_editOpacity);
    m_editButton->setEnabled(false);
    m_fade = new QPropertyAnimation(m_editOpacity, "opacity", this);
    m_fade->setDuration(fadeMs);
    connect(m_editButton, &QToolButton::clicked, this, &UserBubble::startEditing);

    m_bubble = new RoundedPanel(18, this);
    m_bubble->setObjectName(QStringLiteral("bubble"));
    auto* column = new QVBoxLayout(m_bubble);
    // The text's one-and-a-half line height leaves its extra half line below each line; half of
    // it moves above the first, so the text sits in the middle of the bubble.
    const int lead = QFontMetrics(messageFont()).height() / 4;
    column->setContentsMargins(padAcross, padDown + lead, padAcross, padDown - lead);
    column->setSpacing(0);
    m_chipsRow = new QWidget(m_bubble);
    auto* chipsLine = new QHBoxLayout(m_chipsRow);
    chipsLine->setContentsMargins(0, 0, 0, 6);
    chipsLine->addStretch(1);
    m_chips = new QWidget(m_chipsRow);
    m_chips->setObjectName(QStringLiteral("bubbleChips"));
    (new WrapLayout(6, 6, m_chips))->setContentsMargins(0, 0, 0, 0);
    m_chips->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    chipsLine->addWidget(m_chips);
    m_chipsRow->hide();
    column->addWidget(m_chipsRow);
    m_text = new BubbleText(m_bubble);
    m_text->setObjectName(QStringLiteral("bubbleText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setFont(messageFont());
    column->addWidget(m_text);
    m_edited = new ui::PlainLabel(QStringLiteral("edited"), m_bubble);
    m_edited->setObjectName(QStringLiteral("editedMark"));
    m_edited->setFont(ui::textFont(11));
    m_edited->hide();
    column->addWidget(m_edited, 0, Qt::AlignRight);
    m_sending = new ui::PlainLabel(QStringLiteral("Sending\u2026"), m_bubble);
    m_sending->setObjectName(QStringLiteral("sendingMark"));
    m_sending->setFont(ui::textFont(11));
    m_sending->hide();
    column->addWidget(m_sending, 0, Qt::AlignRight);

    m_binding = new ViewBinding(this, [this] { refreshLive(); });
    m_binding->followChanges(&state, &AppState::changed,
                             AppState::Change::run | AppState::Change::conversation);
    m_live = state.live() != nullptr;
    restyle();
    ui::followTheme(this, &UserBubble::restyle);
}

void UserBubble::ensureEditBox() {
    // Made with the first edit: most bubbles are never edited, and the edit field's own text
    // layout would cost every row that is built.
    if (m_editBox) return;
    m_editBox = new RoundedPanel(18, this);
    m_editBox->setObjectName(QStringLiteral("editBox"));
    m_editBox->hide();
    auto* box = new QVBoxLayout(m_editBox);
    box->setContentsMargins(14, 10, 10, 8);
    box->setSpacing(4);
    m_field = new GrowingTextEdit(m_editBox);
    m_field->setObjectName(QStringLiteral("editField"));
    m_field->setTextFont(messageFont(), 1.5);
    m_field->setLineRange(1, 8);
    box->addWidget(m_field);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_editBox);
    m_cancel->setObjectName(QStringLiteral("cancelEdit"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    // "&&" shows one ampersand; a single one would mark a mnemonic.
    m_save = new QPushButton(QStringLiteral("Save && send"), m_editBox);
    m_save->setAccessibleName(QStringLiteral("Save & send"));
    m_save->setObjectName(QStringLiteral("saveEdit"));
    m_save->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    box->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &UserBubble::cancelEditing);
    connect(m_save, &QPushButton::clicked, this, &UserBubble::save);
    styleEditBox();
}

void UserBubble::restyle() {
    const auto& t = KeltoThemeX::tokens();
    m_editButton->setIcon(ui::icon(QStringLiteral("edit"), t.textMuted, 16));
    m_bubble->setFill(t.accentSoft);
    ui::setTextColor(m_text, t.text);
    // Muted, yet readable on the bubble's tint.
    ui::setTextColor(m_edited, contrast::readableOn(t.textMuted, t.accentSoft));
    ui::setTextColor(m_sending, t.textMuted);
    styleEditBox();
}

void UserBubble::styleEditBox() {
    if (!m_editBox) return;
    const auto& t = KeltoThemeX::tokens();
    QColor frame = t.accent;
    frame.setAlphaF(0.5);
    m_editBox->setFill(t.accentSoft);
    m_editBox->setBorder(frame, 1);
    m_field->setTextColor(t.text);
    // The accent itself is a little light on its own tint in the dark themes.
    ui::setTextColor(m_cancel, contrast::readableOn(t.accent, t.accentSoft));
    m_cancel->setFont(ui::textFont(14, QFont::Medium));
    ui::fillButton(m_save, t.accent, t.bg);
}

void UserBubble::setMessage(const ChatMessagePtr& message) {
    m_message = message;
    if (!message) return;
    static_cast<BubbleText*>(m_text)->setMessageHtml(messageHtml(message->text()));
    m_edited->setVisible(message->edited && message->status != sendingStatus);
    m_sending->setVisible(message->status == sendingStatus);
    m_natural = -1;
    fillChips();
    if (!m_editing && m_field) m_field->setText(message->text());
    // A bubble not given its width yet is placed when it gets it: text laid out at the default
    // width would be laid out again.
    if (testAttribute(Qt::WA_Resized)) place();
    updateGeometry();
}

void UserBubble::fillChips() {
    if (m_message->attachments == m_chipsShown) return;
    m_chipsShown = m_message->attachments;
    for (QWidget* chip : m_chips->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete chip;
    for (const Attachment& attachment : std::as_const(m_chipsShown))
        m_chips->layout()->addWidget(new AttachmentChip(m_state, attachment, {}, m_chips));
    m_chipsRow->setVisible(!m_chipsShown.isEmpty());
    m_natural = -1;
}

int UserBubble::naturalWidth() const {
    if (m_natural >= 0) return m_natural;
    const int limit = maxBubbleWidth - 2 * padAcross;
    // One pixel more than the widest line, so the label never wraps what was measured to fit.
    int widest = static_cast<const BubbleText*>(m_text)->naturalWidth(limit) + 1;
    if (m_chipsRow->isVisibleTo(m_bubble)) widest = qMax(widest, m_chips->sizeHint().width());
    if (m_edited->isVisibleTo(m_bubble)) widest = qMax(widest, m_edited->sizeHint().width());
    if (m_sending->isVisibleTo(m_bubble)) widest = qMax(widest, m_sending->sizeHint().width());
    m_natural = qMin(widest, limit);
    return m_natural;
}

int UserBubble::heightForWidth(int width) const {
    if (m_editing) return 2 * rowGap + heightAt(m_editBox, width);
    const int bubble = bubbleWidth(naturalWidth(), width - buttonSize - buttonGap);
    return 2 * rowGap + qMax(heightAt(m_bubble, bubble), buttonSize);
}

QSize UserBubble::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : maxBubbleWidth + buttonSize + buttonGap;
    return {width, heightForWidth(width)};
}

void UserBubble::resizeEvent(QResizeEvent*) {
    place();
}

void UserBubble::place() {
    if (m_editing) {
        m_editBox->setGeometry(0, rowGap, width(), heightAt(m_editBox, width()));
        return;
    }
    const int bubble = bubbleWidth(naturalWidth(), width() - buttonSize - buttonGap);
    const int height = heightAt(m_bubble, bubble);
    m_bubble->setGeometry(width() - bubble, rowGap, bubble, height);
    m_editButton->move(width() - bubble - buttonGap - buttonSize, rowGap + (height - buttonSize) / 2);
}

bool UserBubble::editOffered() const {
    return m_hover && !m_live && !m_editing && !(m_message && m_message->status == sendingStatus);
}

void UserBubble::showEditButton() {
    const bool offered = editOffered();
    m_editButton->setEnabled(offered);
    const qreal target = offered ? 1.0 : 0.0;
    if (m_fade->endValue().toReal() == target && m_fade->state() == QAbstractAnimation::Running) return;
    m_fade->stop();
    m_fade->setStartValue(m_editOpacity->opacity());
    m_fade->setEndValue(target);
    m_fade->start();
}

void UserBubble::refreshLive() {
    const bool live = m_state.live() != nullptr;
    if (live == m_live) return;
    m_live = live;
    showEditButton();
}

void UserBubble::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hover = true;
    showEditButton();
}

void UserBubble::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hover = false;
    showEditButton();
}

void UserBubble::startEditing() {
    if (!m_message || !editOffered()) return;
    ensureEditBox();
    m_field->setText(m_message->text());
    setEditing(true);
    m_field->setFocus();
}

void UserBubble::cancelEditing() {
    setEditing(false);
    if (m_message && m_field) m_field->setText(m_message->text());
}

void UserBubble::save() {
    const QString text = m_field->toPlainText().trimmed();
    setEditing(false);
    if (!m_message || text.isEmpty() || text == m_message->text()) return;
    m_state.editAndResend(m_message, text);
}

void UserBubble::setEditing(bool editing) {
    m_editing = editing;
    if (m_editBox) m_editBox->setVisible(editing);
    m_bubble->setVisible(!editing);
    m_editButton->setVisible(!editing);
    // The box's children get their places now, not on a later turn.
    if (editing) m_editBox->layout()->activate();
    showEditButton();
    place();
    updateGeometry();
    reportHeight();
}

bool UserBubble::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The edit field grows through the edit box's layout, which tells this widget.
    if (event->type() == QEvent::LayoutRequest) {
        place();
        reportHeight();
    }
    return handled;
}

void UserBubble::reportHeight() {
    const int height = heightForWidth(width());
    if (height == m_reportedHeight) return;
    m_reportedHeight = height;
    Q_EMIT heightChanged();
}

SelectableText* UserBubble::selectableText() const {
    return static_cast<BubbleText*>(m_text);
}
