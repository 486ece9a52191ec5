#pragma once

#include "theme/KeltoTheme.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AppState;
class QStackedWidget;
class UpdateGate;

// What the root view reads of the application state each time that state changes.
struct RootViewState {
    bool signedIn = false;                         // the service client holds an access token
    QString appearance = QStringLiteral("system"); // "light", "dark", else the desktop's
    QString accent = QStringLiteral("default");    // a name of the accent table
    QString contrast;                              // "high" for high contrast

    bool operator==(const RootViewState&) const = default;
};

// The root view: builds both themes from the state, puts the one the appearance picks in force
// (cross-fading over 200 ms once the window shows), and keeps the home page in step with the
// session: the sign-in page without one, the shell with one. Every page sits in the page stack
// (navigator), which the update gate wraps.
class KeltoApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int themeChangeMs = 200;

    explicit KeltoApp(QWidget* parent = nullptr);

    // Re-reads the state; call it on every change notification.
    void refresh(const RootViewState& state);

    // Creates the one application state of the process as a child of this view, starts reading
    // the stored session, and follows the state's changes (several in one event-loop turn cause
    // one refresh). The state is disposed with this view.
    AppState* createState();
    AppState* state() const { return m_state; }
    // What the root view reads of the state.
    static RootViewState readState(const AppState& state);

    const KeltoTheme& lightTheme() const { return m_light; }
    const KeltoTheme& darkTheme() const { return m_dark; }
    // The page stack; its bottom page is the home page.
    QStackedWidget* navigator() const { return m_navigator; }
    QWidget* homePage() const { return m_home; }
    // How often both themes were built (they are built again only when the accent or the contrast
    // changes).
    int themeBuilds() const { return m_themeBuilds; }
    UpdateGate* gate() const { return m_gate; }
    // True while the previous look is fading out.
    bool themeChanging() const { return m_fade != nullptr; }

private:
    void applyTheme(const KeltoTheme& theme);
    void setHome(bool signedIn);

    KeltoTheme m_light;
    KeltoTheme m_dark;
    bool m_themed = false;
    UpdateGate* m_gate = nullptr;
    QStackedWidget* m_navigator = nullptr;
    QWidget* m_home = nullptr;
    bool m_homeSignedIn = false;
    QPointer<QWidget> m_fade;
    AppState* m_state = nullptr;
    bool m_refreshQueued = false;
    RootViewState m_shown;
    bool m_built = false;
    int m_themeBuilds = 0;
};

// App's entry point. Readies the platform services, then builds the root view as the only
// content of `container` (which gets a layout if it has none). The root view is not created
// before the services are ready.
void startApp(QWidget* container);
