/*
 * Draws a flat tool button from child labels, a mark or spinner, a text and an optional arrow, and
 * gives it a popup menu. The owner sets the front with setMark() or setSpinner() and setLabel(),
 * and refills the menu with clearChoices() followed by addChoice() or addEntry(). Colours are kept
 * as functions of the theme's tokens, so restyle() can work them out again whenever the theme
 * changes.
 */
#include "MenuButton.h"

#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/LabelText.h"
#include "ui/PlainLabel.h"
#include "ui/SoftShadow.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

MenuButton::MenuButton(const QString& objectName, bool arrow, TokenOf labelInk, QWidget* parent)
    : QToolButton(parent)
    , m_menu(new ui::FloatingMenu(this))
    , m_mark(new ui::PlainLabel(this))
    , m_label(new ui::PlainLabel(this))
    , m_labelInk(labelInk) {
    setObjectName(objectName);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setPopupMode(QToolButton::InstantPopup);
    // The keyboard's ring follows the box the pointer lights.
    ui::setFocusShape(this, QMargins(0, boxInset, 0, boxInset), boxRadius);
    // The names of the menu and the child labels are built from the button's own, so they differ
    // from one button to the next.
    m_menu->setObjectName(objectName + QStringLiteral("Menu"));
    // Sizes only; the colours come from the application's theme.
    m_menu->setStyleSheet(m_menu->styleSheet() +
                          QStringLiteral(" QMenu::item { min-height: %1px; max-height: %1px;"
                                         " padding: 0 24px 0 12px; }")
                              .arg(entryHeight));
    setMenu(m_menu);

    auto* row = new QHBoxLayout(this);
    // The right margin is 4 with an arrow and 10 without; setCompact() repeats these numbers and
    // has to change with them.
    row->setContentsMargins(8, 0, arrow ? 4 : 10, 0);
    row->setSpacing(6);
    m_mark->setObjectName(objectName + QStringLiteral("Mark"));
    m_mark->setAlignment(Qt::AlignCenter);
    row->addWidget(m_mark);
    m_label->setObjectName(objectName + QStringLiteral("Label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(ui::textFont(13));
    row->addWidget(m_label);
    // Without an arrow m_arrow stays null, which is why the other methods test it.
    if (arrow) {
        m_arrow = new ui::PlainLabel(this);
        m_arrow->setObjectName(objectName + QStringLiteral("Arrow"));
        row->addWidget(m_arrow);
    }
    // The labels cover the button; without this they would take the hover and the press that opens
    // the menu.
    for (QWidget* child : {static_cast<QWidget*>(m_mark), static_cast<QWidget*>(m_label)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_arrow) m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::followTheme(this, &MenuButton::restyle);
    restyle();
}

// The three values are stored first because restyle() draws the mark from them, now and on later
// theme changes. The ring is hidden, not deleted, so setSpinner() can use it again.
void MenuButton::setMark(const QString& icon, TokenOf ink, int px) {
    m_markIcon = icon;
    m_markInk = ink;
    m_markPx = px;
    if (m_ring) m_ring->hide();
    m_mark->show();
    restyle();
}

void MenuButton::setSpinner(int px) {
    // A ring of the right size is reused. Otherwise a new one goes in at the front of the row,
    // with a line of an eighth of its size but at least 1.5: 14 px gives 1.75, 10 px gives 1.5
    // instead of 1.25.
    if (!m_ring || m_ring->width() != px) {
        delete m_ring;
        m_ring = new BusyRing(px, qMax(1.5, px / 8.0), BusyRing::Tone::Muted, this);
        m_ring->setObjectName(objectName() + QStringLiteral("Ring"));
        m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_ring);
    }
    m_mark->hide();
    m_ring->show();
    updateGeometry();
}

bool MenuButton::spinning() const {
    // isHidden() tells whether the ring itself was hidden; isVisible() would also be false while
    // the button's window is not on screen.
    return m_ring && !m_ring->isHidden();
}

void MenuButton::setLabel(const QString& text) {
    m_label->setText(text);
    // sizeHint() follows the text, so the surrounding layout has to ask for it again.
    updateGeometry();
}

QString MenuButton::label() const {
    return m_label->text();
}

void MenuButton::setCompact(bool compact) {
    if (m_compact == compact) return;
    m_compact = compact;
    // Compact, the button is its mark alone, as wide as an icon button is.
    m_label->setVisible(!compact);
    if (m_arrow) m_arrow->setVisible(!compact);
    // Compact, the margins are 8 on both sides and the mark sits in the middle. The label keeps
    // its text while hidden, so label() still answers.
    const int right = compact ? 8 : m_arrow ? 4 : 10;
    layout()->setContentsMargins(8, 0, right, 0);
    layout()->invalidate();
    updateGeometry();
}

void MenuButton::clearChoices() {
    // Deletes the actions the menu owns, and their connections with them; pointers from
    // addChoice() and addEntry() are invalid afterwards.
    m_menu->clear();
}

// Qt flips a checkable action before it emits triggered, so the handler below sets the tick back
// to `marked`. A moved tick therefore takes a rebuilt menu.
QAction* MenuButton::addChoice(const QString& text, bool marked) {
    QAction* action = m_menu->addAction(ui::literalLabel(text));
    action->setCheckable(true);
    action->setChecked(marked);
    // The mark follows the state, not the click: a choice that fails leaves it where it was.
    connect(action, &QAction::triggered, action, [action, marked] { action->setChecked(marked); });
    return action;
}

QAction* MenuButton::addEntry(const QString& text) {
    return m_menu->addAction(ui::literalLabel(text));
}

// The width comes from the row of child labels, which the tool button's own hint knows nothing
// about. Hidden children do not count, so a compact button is narrower.
QSize MenuButton::sizeHint() const {
    return QSize(layout()->sizeHint().width(), height);
}

// The base class is not called, so neither its frame nor its menu arrow appears. At rest nothing
// is painted here; the child labels draw themselves.
void MenuButton::paintEvent(QPaintEvent*) {
    if (!isDown() && !underMouse()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KeltoThemeX::tokens().surfaceAlt);
    p.drawRoundedRect(QRectF(rect()).adjusted(0, boxInset, 0, -boxInset), boxRadius, boxRadius);
}

void MenuButton::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // The constructor calls this before a mark is set, when there is neither an ink function to
    // call nor an icon to draw.
    if (m_markInk && !m_markIcon.isEmpty()) {
        m_mark->setPixmap(ui::iconPixmap(m_markIcon, m_markInk(t), m_markPx, devicePixelRatioF()));
        m_mark->setFixedSize(m_markPx, m_markPx);
    }
    ui::setTextColor(m_label, m_labelInk(t));
    if (m_arrow) {
        m_arrow->setPixmap(
            ui::iconPixmap(QStringLiteral("arrow_drop_down"), t.textSecondary, 18, devicePixelRatioF()));
        m_arrow->setFixedSize(18, 18);
    }
}
