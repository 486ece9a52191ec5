#include "screens/conversation/CodeBlock.h"

#include "screens/conversation/CodeLines.h"
#include "screens/conversation/RichTextBlock.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>

namespace {

constexpr int padding = 12;
// Keeps the buttons clear of the code.
constexpr int paddingRight = 44;
constexpr int buttonInset = 4;
// How far the buttons' box (and the code) stays off the block's right edge: where the box starts,
// the rounded corner is that far in.
constexpr int cornerGap = 2;
constexpr qreal codePx = 13.5;
constexpr qreal codeLineHeight = 1.5;
constexpr int radius = 10;

// Half the room a line of code takes beyond its text. Lines carry that room below their text, so
// the code moves down by half of it: the first line sits as far below the box's top as the last
// line's text above its bottom.
int halfLeading() {
    return qRound((codePx * codeLineHeight - std::ceil(QFontMetricsF(ui::monoFont(codePx)).height())) / 2);
}

} // namespace

CodeBlock::CodeBlock(AppState& state, const QString& code, const std::optional<QString>& language,
                     QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("codeBlock"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(padding, padding + halfLeading(), paddingRight,
                                      padding - halfLeading());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("codeScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    // The scroll area fills its widget with the window colour; the block paints its own box.
    content->setAutoFillBackground(false);

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("codeButtons"));
    auto* row = new QHBoxLayout(m_buttons);
    // The buttons stand on the block's own colour: code scrolled beneath them does not show through.
    m_buttons->setAutoFillBackground(true);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(4);
    m_language = new ui::PlainLabel(m_buttons);
    m_language->setObjectName(QStringLiteral("codeLanguage"));
    m_language->setTextFormat(Qt::PlainText);
    m_language->setFont(ui::textFont(11));
    row->addWidget(m_language);
    m_copyButton = IconButton::plain(QStringLiteral("copyCode"), QStringLiteral("Copy code"), m_buttons);
    m_copyButton->setIconSize(QSize(14, 14));
    connect(m_copyButton, &QToolButton::clicked, this, &CodeBlock::copy);
    row->addWidget(m_copyButton);

    m_opacity = new QGraphicsOpacityEffect(m_buttons);
    m_opacity->setOpacity(0.0);
    m_buttons->setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(fadeMs);

    setCode(code, language);
    ui::followTheme(this, [this] { applyTheme(); });
    updateButtons(false);
}

void CodeBlock::applyTheme() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    if (m_text) m_text->setTextColor(t.text);
    if (m_lines) m_lines->setColors(t.text, t.textMuted);
    ui::setTextColor(m_language, t.textMuted);
    ui::tint(m_buttons, QPalette::Window, t.surfaceAlt);
    m_copyButton->setIcon(ui::icon(QStringLiteral("content_copy"), t.textMuted, 14));
    update();
}

QWidget* CodeBlock::text() const {
    return m_lines ? static_cast<QWidget*>(m_lines) : m_text;
}

SelectableText* CodeBlock::selectable() const {
    return m_lines ? static_cast<SelectableText*>(m_lines) : m_text;
}

void CodeBlock::makeText(bool inPieces) {
    QWidget* content = m_scroll->widget();
    QWidget* gone = text();
    if (inPieces) {
        m_lines = new CodeLines(content);
        m_lines->setObjectName(QStringLiteral("codeLines"));
        // A piece laid out as it comes into sight may take another room than it was counted at.
        connect(m_lines, &CodeLines::sizeChanged, this, [this] { updateGeometry(); });
        m_text = nullptr;
    } else {
        m_text = new RichTextBlock(content);
        m_text->setObjectName(QStringLiteral("codeText"));
        m_text->setWrapping(false);
        m_text->setLinksActive(false);
        m_lines = nullptr;
    }
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    if (gone) {
        delete layout->replaceWidget(gone, text());
        gone->hide();
        gone->deleteLater();
    } else {
        layout->addWidget(text());
    }
    applyTheme();
}

void CodeBlock::setCode(const QString& code, const std::optional<QString>& language) {
    const QString label = language.value_or(QString());
    if (code != m_code || !m_filled) {
        m_filled = true;
        m_code = code;
        const bool inPieces = CodeLines::wanted(code);
        if (!text() || inPieces != (m_lines != nullptr)) makeText(inPieces);
        if (m_lines)
            m_lines->setCode(code, ui::monoFont(codePx), codeLineHeight);
        else
            m_text->setPlainText(code, ui::monoFont(codePx), codeLineHeight);
        m_scroll->widget()->adjustSize();
    }
    m_language->setText(label);
    m_language->setVisible(!label.isEmpty());
    placeButtons();
    updateGeometry();
}

void CodeBlock::setSpaceBelow(int space) {
    if (space == m_spaceBelow) return;
    m_spaceBelow = space;
    m_scroll->setGeometry(box().adjusted(0, 0, -cornerGap, 0));
    updateGeometry();
    update();
}

QRect CodeBlock::box() const {
    return rect().adjusted(0, 0, 0, -m_spaceBelow);
}

int CodeBlock::heightForWidth(int width) const {
    const QSize text = this->text()->sizeHint();
    const bool scrolls = text.width() + padding + paddingRight > width;
    return text.height() + 2 * padding +
           (scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0) + m_spaceBelow;
}

QSize CodeBlock::sizeHint() const {
    const int w = width() > 0 ? width() : text()->sizeHint().width() + padding + paddingRight;
    return {w, heightForWidth(w)};
}

QSize CodeBlock::minimumSizeHint() const {
    return {padding + paddingRight, heightForWidth(width())};
}

void CodeBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(box()), radius, radius);
    painter.fillPath(rounded, KeltoThemeX::tokens().surfaceAlt);
}

void CodeBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Code stops short of the edge the buttons' box leaves open.
    m_scroll->setGeometry(box().adjusted(0, 0, -cornerGap, 0));
    placeButtons();
    // Whether a scrollbar is needed changes the height.
    if (height() != heightForWidth(width())) updateGeometry();
}

void CodeBlock::placeButtons() {
    m_buttons->adjustSize();
    // The box reaches below the first line of code and out to the corner, so code scrolled
    // beneath it shows neither under nor beside the buttons. It moves down with the code, so the
    // label stays on the first line's baseline.
    const int top = buttonInset + halfLeading();
    const int firstLine = padding + halfLeading() + int(std::ceil(codePx * codeLineHeight));
    m_buttons->resize(m_buttons->width() + buttonInset - cornerGap,
                      qMax(m_buttons->height(), firstLine - top));
    m_buttons->move(width() - m_buttons->width() - cornerGap, top);
    m_buttons->raise();
}

void CodeBlock::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    updateButtons(true);
}

void CodeBlock::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    updateButtons(true);
}

void CodeBlock::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The narrow-window rule follows the window's width, so the window is watched.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    updateButtons(false);
}

bool CodeBlock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) updateButtons(true);
    return QWidget::eventFilter(watched, event);
}

void CodeBlock::updateButtons(bool animate) {
    const bool shown = m_hovered || window()->width() < narrowWindow;
    const qreal target = shown ? 1.0 : 0.0;
    m_buttonsShown = shown;
    if (!animate) {
        m_fade->stop();
        m_opacity->setOpacity(target);
        return;
    }
    if (m_fade->state() == QAbstractAnimation::Running && m_fade->endValue().toReal() == target) return;
    if (m_fade->state() != QAbstractAnimation::Running && m_opacity->opacity() == target) return;
    m_fade->stop();
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(target);
    m_fade->start();
}

void CodeBlock::copy() {
    QPointer<CodeBlock> self(this);
    m_state.copyText(m_code, [self](bool copied) {
        if (self && copied) ui::toast(self, QStringLiteral("Copied"));
    });
}
