#include "KeltoApp.h"

#include "platform/SystemBrightness.h"
#include "screens/shell/Shell.h"
#include "screens/signin/LoginScreen.h"
#include "screens/updates/UpdateGate.h"
#include "services/BrowserServices.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/MorvikLockup.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/ThemeFollow.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Stand-in for the sign-in page until its view exists (and for the shell of a root view that
// holds no state): the product lockup on the page background, so a started program shows its theme.
class HomePlaceholder : public QWidget {
public:
    HomePlaceholder(bool shell, QWidget* parent)
        : QWidget(parent)
        , m_shell(shell) {
        setObjectName(shell ? QStringLiteral("shellPage") : QStringLiteral("signInPage"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(shell ? 316 : 0, 0, 0, 0);
        layout->addStretch();
        auto* lockup = new MorvikLockup(60, this);
        layout->addWidget(lockup, 0, Qt::AlignHCenter);
        layout->addStretch();
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.fillRect(rect(), t.bg);
        if (m_shell) {
            p.fillRect(QRect(0, 0, 300, height()), t.panel);
            p.fillRect(QRect(300, 0, 1, height()), t.border);
        }
    }

private:
    bool m_shell;
};

} // namespace

KeltoApp::KeltoApp(QWidget* parent)
    : QWidget(parent)
    , m_light(buildTheme(Brightness::Light, QStringLiteral("default"), false))
    , m_dark(buildTheme(Brightness::Dark, QStringLiteral("default"), false)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The update gate wraps the whole page stack, so a required update also blocks pushed pages.
    m_navigator = new QStackedWidget;
    m_gate = new UpdateGate(m_navigator, this);
    m_navigator->setObjectName(QLatin1String(Navigator::stackName));
    layout->addWidget(m_gate);
    setHome(false);
    // The window's one notice area, over every page of the stack.
    new NoticeHost(this);
    // Focus frames and highlighted rows for the keyboard only, never left behind by a click.
    ui::followFocusMarks();
}

void KeltoApp::refresh(const RootViewState& state) {
    const bool highContrast = state.contrast == QLatin1String("high");
    // Both themes depend only on the accent and the contrast: most changes leave them as built.
    if (!m_built || state.accent != m_shown.accent || state.contrast != m_shown.contrast) {
        m_light = buildTheme(Brightness::Light, state.accent, highContrast);
        m_dark = buildTheme(Brightness::Dark, state.accent, highContrast);
        ++m_themeBuilds;
        m_built = true;
    }
    m_shown = state;
    bool dark = SystemBrightness::isDark();
    if (state.appearance == QLatin1String("dark")) dark = true;
    if (state.appearance == QLatin1String("light")) dark = false;
    applyTheme(dark ? m_dark : m_light);
    if (state.signedIn != m_homeSignedIn) setHome(state.signedIn);
}

AppState* KeltoApp::createState() {
    if (m_state) return m_state;
    m_state = new AppState(this);
    m_gate->follow(*m_state);
    connect(m_state, &AppState::changed, this, [this](AppState::Changes what) {
        if (!(what & (AppState::Change::session | AppState::Change::preferences))) return;
        if (m_refreshQueued) return;
        m_refreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_refreshQueued = false;
                refresh(readState(*m_state));
            },
            Qt::QueuedConnection);
    });
    // The sign-in page takes the placeholder's place now that there is a state to sign in to.
    if (!m_homeSignedIn) setHome(false);
    refresh(readState(*m_state));
    m_state->restore();
    return m_state;
}

RootViewState KeltoApp::readState(const AppState& state) {
    RootViewState out;
    out.signedIn = state.api()->accessToken().has_value();
    out.appearance = state.appearance();
    out.accent = state.accent();
    out.contrast = state.contrast();
    return out;
}

void KeltoApp::applyTheme(const KeltoTheme& theme) {
    const KeltoTheme& shown = KeltoThemeX::current();
    const bool changes = !m_themed || shown.brightness != theme.brightness || !(shown.tokens == theme.tokens);
    if (!changes) return;
    // Fade the old look out over the new one; the first theme, or one set while hidden, just applies.
    if (m_themed && isVisible() && width() > 0 && height() > 0) {
        delete m_fade;
        auto* snapshot = new QLabel(this);
        snapshot->setPixmap(grab());
        snapshot->setGeometry(rect());
        snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* effect = new QGraphicsOpacityEffect(snapshot);
        snapshot->setGraphicsEffect(effect);
        snapshot->show();
        snapshot->raise();
        auto* fade = new QPropertyAnimation(effect, "opacity", snapshot);
        fade->setDuration(themeChangeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
        fade->start();
        m_fade = snapshot;
    }
    m_themed = true;
    KeltoThemeX::apply(theme);
}

void KeltoApp::setHome(bool signedIn) {
    // The sign-in page and the shell replace each other as the bottom page; pages pushed above stay.
    QWidget* home = nullptr;
    if (signedIn && m_state) {
        home = new Shell(*m_state, m_navigator);
    } else if (m_state) {
        home = new LoginScreen(*m_state, m_navigator);
    } else {
        home = new HomePlaceholder(signedIn, m_navigator);
    }
    if (m_home) {
        // The old page hears nothing more of the state from now on, though it goes only later.
        if (m_state) QObject::disconnect(m_state, nullptr, m_home, nullptr);
        m_navigator->removeWidget(m_home);
        m_home->deleteLater();
    }
    m_navigator->insertWidget(0, home);
    if (m_navigator->count() == 1) m_navigator->setCurrentWidget(home);
    m_home = home;
    m_homeSignedIn = signedIn;
}

void startApp(QWidget* container) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The desktop's look is read before our palette replaces it.
    const QPalette desktop = QGuiApplication::palette();
    SystemBrightness::recordPalette(desktop.color(QPalette::Window).lightness() <
                                    desktop.color(QPalette::WindowText).lightness());
    // The time zone and the notification permission are known before the first view.
    BrowserServices::boot(container, [container] {
        if (!container->layout()) {
            auto* layout = new QVBoxLayout(container);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        auto* root = new KeltoApp(container);
        container->layout()->addWidget(root);
        root->createState();
    });
}
