/*
 * Builds the narrow column and keeps its account avatar in step with the state. A session or
 * profile change runs refresh(), which reads a fresh RailState, compares it with the one last
 * shown and touches the avatar only when they differ. Clicks leave by three ways: the expand
 * callback, calls that work on the AppState, and the accountMenuRequested signal. The state is
 * held by reference, so it must outlive the rail.
 */
#include "Rail.h"

#include "ChatSearch.h"
#include "state/AppState.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/SidebarIcon.h"
#include "ui/ThemeFollow.h"
#include "ui/UserAvatar.h"
#include "ui/ViewBinding.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The product mark: a white sparkle on an accent square with rounded corners.
class Mark : public QWidget {
public:
    explicit Mark(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("railMark"));
        setFixedSize(28, 28);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const KeltoTokens& t = KeltoThemeX::tokens();
        p.setBrush(t.accent);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // A 16-pixel icon in the 28-pixel square leaves 12, hence the offset of 6 on each side.
        p.drawPixmap(6, 6,
                     ui::iconPixmap(QStringLiteral("auto_awesome"), onAccent(t), 16, devicePixelRatioF()));
    }
};

QString firstCharacterUpper(const QString& text) {
    // A character outside the Basic Multilingual Plane is two units; keep it whole.
    const int units = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    // An empty text passes through as empty, since units is then 1 and left() takes what there is.
    return text.left(units).toUpper();
}

} // namespace

QString Rail::initialOf(const AppState& state) {
    if (state.me() && state.me()->displayName && !state.me()->displayName->isEmpty())
        return firstCharacterUpper(*state.me()->displayName);
    // An e-mail that is present but empty still wins over the user id, so the letter is then "U"
    // and not the id's first character.
    const std::optional<QString> fallback = state.email() ? state.email() : state.userId();
    if (fallback && !fallback->isEmpty()) return firstCharacterUpper(*fallback);
    return QStringLiteral("U");
}

QRect Rail::accountMenuAnchor(int windowHeight) {
    // In a window 800 high the top is 360 and the height 420, so the area ends at 780, which is 20
    // above the bottom edge. Under 440 the top turns negative.
    return QRect(8, windowHeight - 440, 320 - 8, 440 - 20);
}

RailState RailState::read(const AppState& state) {
    RailState out;
    if (state.me()) out.avatar = state.me()->avatar;
    out.initial = Rail::initialOf(state);
    return out;
}

Rail::Rail(AppState& state, std::function<void()> expand, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("rail"));
    setFixedWidth(railWidth);
    auto* column = new QVBoxLayout(this);
    // The avatar's button is 8 taller than the avatar: 8 + 4 puts the avatar 12 above the edge.
    column->setContentsMargins(0, 12, 0, 8);
    column->setSpacing(0);
    column->addWidget(new Mark(this), 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto* open =
        new IconButton(QStringLiteral("openSidebar"), QString(), QStringLiteral("Open sidebar"), this);
    m_sidebarIcon = new SidebarIcon(20, KeltoThemeX::tokens().textSecondary, open);
    // The icon is a plain child of the button, outside any layout, so it is centred by hand.
    m_sidebarIcon->move((IconButton::side - 20) / 2, (IconButton::side - 20) / 2);
    // Calling an empty std::function throws, so the callback is tested first.
    connect(open, &QToolButton::clicked, this, [expand = std::move(expand)] {
        if (expand) expand();
    });
    auto* newChat = new IconButton(QStringLiteral("newChat"), QStringLiteral("edit_outlined"),
                                   QStringLiteral("New chat"), this);
    connect(newChat, &QToolButton::clicked, this, [this] { m_state.newThread(); });
    auto* search = new IconButton(QStringLiteral("searchChats"), QStringLiteral("search"),
                                  QStringLiteral("Search chats"), this);
    connect(search, &QToolButton::clicked, this, [this] { showChatSearch(this, m_state); });
    for (QWidget* b :
         {static_cast<QWidget*>(open), static_cast<QWidget*>(newChat), static_cast<QWidget*>(search)})
        column->addWidget(b, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* account = new IconButton(QStringLiteral("railAccount"), QString(), QString(), this);
    m_avatar = new UserAvatar(16, std::nullopt, QStringLiteral("U"), account);
    // The avatar lies over its button; with this flag pointer events go to the button beneath,
    // which owns the click.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->move((IconButton::side - m_avatar->width()) / 2, (IconButton::side - m_avatar->height()) / 2);
    // The height is read at the click, so the anchor fits the window's size at that moment.
    connect(account, &QToolButton::clicked, this,
            [this] { Q_EMIT accountMenuRequested(accountMenuAnchor(window()->height())); });
    column->addWidget(account, 0, Qt::AlignHCenter);

    // The sidebar icon holds the colour it was given and must be handed the new one. The
    // background reads its token while painting and needs only a repaint.
    ui::followTheme(this, [this] {
        m_sidebarIcon->setColor(KeltoThemeX::tokens().textSecondary);
        update();
    });
    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->followChanges(&state, &AppState::changed, AppState::Change::session | AppState::Change::profile);
    refresh();
}

void Rail::refresh() {
    RailState next = RailState::read(m_state);
    // Before the first call m_shown is empty and equals no RailState, so that call replaces the
    // placeholder "U".
    if (m_shown == next) return;
    m_avatar->set(next.avatar, next.initial);
    m_shown = std::move(next);
}

void Rail::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), KeltoThemeX::tokens().panel);
}
