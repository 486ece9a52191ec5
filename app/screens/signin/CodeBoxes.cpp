/*
 * Draws a six-digit code as boxes while an invisible line edit on top of them does the text
 * handling. Each text change goes to onEdited(), which cleans it, stores it in the flow and runs
 * the completion action at six digits. Text and focus changes also restart one short animation
 * that moves the border strengths in m_shown towards the box to fill next. paintEvent() reads only
 * the input's text and those strengths.
 */
#include "CodeBoxes.h"

#include "state/AuthFlow.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// The input that takes the digits: it keeps its keys, pastes and input method, but the boxes
// show what it holds, so it paints nothing of its own (no text, no caret, no selection).
class UnpaintedInput : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

CodeBoxes::CodeBoxes(AuthFlow* flow, std::function<void()> complete, QWidget* parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_complete(std::move(complete))
    , m_input(new UnpaintedInput(this))
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("codeBoxes"));
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The input stays in the widget tree so it takes keys and pastes, but nothing of it shows.
    m_input->setObjectName(QStringLiteral("codeInput"));
    // Set before textChanged is connected, so restoring a full code does not run the completion
    // action.
    m_input->setText(filtered(flow->codeText()));
    m_input->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_input->setContextMenuPolicy(Qt::NoContextMenu);
    m_input->setFrame(false);
    m_input->setStyleSheet(QStringLiteral("background: transparent; color: transparent; border: none; "
                                          "selection-background-color: transparent; "
                                          "selection-color: transparent;"));
    m_input->setCursorMoveStyle(Qt::LogicalMoveStyle);
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::textChanged, this, &CodeBoxes::onEdited);

    m_animation->setDuration(120);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double k = value.toDouble();
        // Without focus the target is -1, so each border fades to 0. When the code grows from two
        // to three digits, box 2 goes from 1 to 0 and box 3 from 0 to 1; halfway both stand at
        // 0.5.
        const int target = m_input->hasFocus() ? focusBox(m_input->text().size()) : -1;
        for (int i = 0; i < length; ++i)
            m_shown[i] = m_from[i] + ((i == target ? 1.0 : 0.0) - m_from[i]) * k;
        update();
    });
    ui::followTheme(this);
    // The input asks for the focus once the boxes have been laid out.
    QTimer::singleShot(0, m_input, [input = m_input] { input->setFocus(Qt::OtherFocusReason); });
}

QList<QRectF> CodeBoxes::boxRects(double width) {
    // At width 400 a side is (400 - 50) / 6, about 58.3, and box 1 starts at about 68.3. Widths
    // under 50 give 0, not a negative side.
    const double side = qMax(0.0, (width - gap * (length - 1)) / length);
    QList<QRectF> rects;
    for (int i = 0; i < length; ++i)
        rects.append(QRectF(i * (side + gap), 0, side, side));
    return rects;
}

int CodeBoxes::focusBox(qsizetype codeLength) {
    // An empty code gives box 0; six digits give min(6, 5), the last box.
    return static_cast<int>(qMin<qsizetype>(codeLength, length - 1));
}

QString CodeBoxes::filtered(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (digits.size() == length) break;
        // Accepts ASCII digits only and skips the rest, so a pasted "12 34-567" becomes "123456".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    return digits;
}

QSize CodeBoxes::sizeHint() const {
    return QSize(400, heightForWidth(400));
}

int CodeBoxes::heightForWidth(int width) const {
    return qCeil(boxRects(width).first().height());
}

void CodeBoxes::onEdited(const QString& text) {
    const QString digits = filtered(text);
    if (digits != text) {
        // Re-enters with the cleaned text; only that change counts.
        m_input->setText(digits);
        return;
    }
    animateBorders();
    // A seventh digit typed into a full code is cut off again and ends here, so the action does
    // not run twice for the same code.
    if (digits == m_flow->codeText()) return;
    // Stored before the action runs, since the action takes no code argument.
    m_flow->setCodeText(digits);
    if (digits.size() == length && m_complete) m_complete();
}

void CodeBoxes::animateBorders() {
    // Starting from the strengths now on screen avoids a jump when a fade is cut short. The stop
    // is needed because start() does nothing on a running animation.
    m_from = m_shown;
    m_animation->stop();
    m_animation->start();
    update();
}

void CodeBoxes::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(ui::textFont(24, QFont::DemiBold));
    const QString code = m_input->text();
    const QList<QRectF> rects = boxRects(width());
    for (int i = 0; i < length; ++i) {
        // The inset is half the 1.6 pen width, so the stroke stays inside the box.
        const QRectF box = rects[i].adjusted(0.8, 0.8, -0.8, -0.8);
        QPainterPath path;
        path.addRoundedRect(box, 18, 18);
        p.fillPath(path, t.surfaceAlt);
        if (m_shown[i] > 0) {
            QColor border = t.accent;
            border.setAlphaF(border.alphaF() * m_shown[i]);
            p.strokePath(path, QPen(border, 1.6));
        }
        if (i < code.size()) {
            p.setPen(t.text);
            p.drawText(rects[i], Qt::AlignCenter, code.mid(i, 1));
        }
    }
}

void CodeBoxes::mousePressEvent(QMouseEvent* event) {
    m_input->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void CodeBoxes::resizeEvent(QResizeEvent*) {
    // The input covers all the boxes, which is why its mouse events are caught in eventFilter().
    m_input->setGeometry(rect());
}

bool CodeBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) animateBorders();
        // A click on the input (it covers the boxes) only takes the focus: no cursor placement,
        // no selection.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
            event->type() == QEvent::MouseMove) {
            m_input->setFocus(Qt::MouseFocusReason);
            // With the cursor at the end and nothing selected, typing goes on after the last
            // digit. Returning true keeps the event from the line edit.
            m_input->end(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
