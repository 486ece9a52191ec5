/*
 * Shows the current option as a compact field and opens a menu of the options below it. A choice
 * does not alter the field directly: the value goes to the change callback, and the field moves
 * when setCurrent is called with it. The constructor, the setters and a theme change all go
 * through restyle, which copies the state into the child labels. Menus are built afresh from the
 * options at each opening, so they hold no state to keep up to date.
 */
#include "SDropdown.h"

#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

namespace {

constexpr int leadPx = 20;
constexpr int checkPx = 18;
constexpr int menuWidth = 240;

// One menu item: the option's picture, its label filling the width and the check of the current
// value. The menu triggers its action on a click or Enter.
class Item : public QWidget {
public:
    Item(QMenu* menu, QWidgetAction* action, const QIcon& lead, const QString& label, bool current)
        : QWidget(menu)
        , m_menu(menu)
        , m_action(action) {
        setObjectName(QStringLiteral("sDropdownItemView"));
        setFixedHeight(SDropdown::itemHeight);
        setMinimumWidth(menuWidth);
        setMouseTracking(true);
        const KeltoTokens& t = KeltoThemeX::tokens();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(0);
        if (!lead.isNull()) {
            auto* picture = new ui::PlainLabel(this);
            picture->setPixmap(lead.pixmap(leadPx, leadPx));
            row->addWidget(picture);
            row->addSpacing(10);
        }
        auto* text = new ui::PlainLabel(label, this);
        text->setFont(ui::textFont(15));
        ui::setTextColor(text, t.text);
        row->addWidget(text, 1);
        auto* check = new ui::PlainLabel(this);
        check->setObjectName(QStringLiteral("sDropdownCheck"));
        // Every item reserves this room, with or without a check, so the label column is equally
        // wide in all of them.
        check->setFixedSize(checkPx, checkPx);
        if (current)
            check->setPixmap(ui::iconPixmap(QStringLiteral("check"), t.accent, checkPx, devicePixelRatioF()));
        row->addSpacing(10);
        row->addWidget(check);
        // The active action also moves by keyboard, without any mouse event reaching the items.
        // Repainting on the menu's signal clears the old highlight and draws the new one.
        QObject::connect(menu, &QMenu::hovered, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_menu->activeAction() != m_action && !underMouse()) return;
        QPainter p(this);
        p.fillRect(rect(), KeltoThemeX::tokens().accentSoft);
    }
    void mouseMoveEvent(QMouseEvent*) override {
        // Makes the item under the pointer the menu's active one, so the arrow keys go on from
        // there. Mouse tracking, set in the constructor, delivers these moves with no button held.
        if (m_menu->activeAction() != m_action) m_menu->setActiveAction(m_action);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must be inside the item, so dragging off it before letting go chooses
        // nothing here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }
    void leaveEvent(QEvent*) override { update(); }

private:
    QMenu* m_menu;
    QWidgetAction* m_action;
};

} // namespace

SDropdown::SDropdown(const QString& current, Options options, std::function<void(const QString&)> change,
                     Lead lead, QWidget* parent)
    : QWidget(parent)
    , m_current(current)
    , m_options(std::move(options))
    , m_change(std::move(change))
    , m_lead(std::move(lead))
    , m_leadView(new ui::PlainLabel(this))
    , m_label(new ui::PlainLabel(this))
    , m_chevron(new ui::PlainLabel(this)) {
    setObjectName(QStringLiteral("sDropdown"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the field when the pointer enters or leaves, which the underMouse test in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    ui::setFocusShape(this, {}, 8);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(0);
    m_leadView->setObjectName(QStringLiteral("sDropdownLead"));
    row->addWidget(m_leadView);
    // The gap depends on there being a lead function, not on its result: a null icon hides the
    // picture but leaves the 8.
    row->addSpacing(m_lead ? 8 : 0);
    m_label->setObjectName(QStringLiteral("sDropdownLabel"));
    m_label->setFont(ui::textFont(15));
    row->addWidget(m_label);
    row->addSpacing(4);
    m_chevron->setFixedSize(18, 18);
    row->addWidget(m_chevron);
    ui::followTheme(this, &SDropdown::restyle);
    restyle();
}

// A current value that matches no option is shown as it is rather than as an empty field.
QString SDropdown::label() const {
    for (const auto& [value, text] : m_options)
        if (value == m_current) return text;
    return m_current;
}

// Does not call m_change, so an owner can write a stored value back from its own change handling
// without starting a loop.
void SDropdown::setCurrent(const QString& value) {
    if (value == m_current) return;
    m_current = value;
    restyle();
}

void SDropdown::setOptions(Options options) {
    m_options = std::move(options);
    restyle();
}

void SDropdown::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_label->setText(label());
    setAccessibleName(label());
    ui::setTextColor(m_label, t.text);
    m_chevron->setPixmap(
        ui::iconPixmap(QStringLiteral("keyboard_arrow_down"), t.textMuted, 18, devicePixelRatioF()));
    const QIcon lead = m_lead ? m_lead(m_current) : QIcon();
    m_leadView->setVisible(!lead.isNull());
    if (!lead.isNull()) m_leadView->setPixmap(lead.pixmap(leadPx, leadPx));
    // The size policy is fixed, so a longer or shorter label needs the layout to ask for the size
    // again.
    updateGeometry();
    update();
}

QMenu* SDropdown::makeMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sDropdownMenu"));
    // The menu deletes itself once closed, so a pointer from makeMenu or openMenu must not be kept
    // beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& [value, text] : m_options) {
        auto* action = new QWidgetAction(menu);
        action->setObjectName(QStringLiteral("sDropdownItem"));
        action->setText(text);
        action->setData(value);
        action->setCheckable(true);
        action->setChecked(value == m_current);
        action->setDefaultWidget(
            new Item(menu, action, m_lead ? m_lead(value) : QIcon(), text, value == m_current));
        menu->addAction(action);
        // The init capture gives the lambda its own copy of the value, independent of m_options,
        // which setOptions may replace.
        connect(action, &QAction::triggered, this, [this, menu, value = value] {
            menu->close();
            // The callback may destroy this dropdown, and m_change with it, so a local copy is
            // what runs. The menu is closed before that.
            if (const auto change = m_change) change(value);
        });
    }
    return menu;
}

QMenu* SDropdown::openMenu() {
    QMenu* menu = makeMenu();
    // popup returns at once instead of waiting for a choice, so the caller gets a menu that is
    // still open.
    menu->popup(mapToGlobal(QPoint(0, height())));
    return menu;
}

void SDropdown::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) openMenu();
}

void SDropdown::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Down) {
        openMenu();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent, so Escape can still close
    // a surrounding dialog.
    QWidget::keyPressEvent(event);
}

void SDropdown::paintEvent(QPaintEvent*) {
    // The keyboard's focus shows as the kit's ring; the box is the pointer's alone.
    if (!underMouse()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KeltoThemeX::tokens().surfaceAlt);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}
