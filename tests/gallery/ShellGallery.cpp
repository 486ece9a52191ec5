#include "Gallery.h"
#include "support/PanelFixture.h"
#include "support/StateSetup.h"

#include "screens/shell/Shell.h"
#include "state/AppState.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QDateTime>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Look {
    bool folded = false;
    bool everything = false; // every control of the top bar, a place, an update offer and a notice
    bool drawer = false;     // the narrow layout's drawer open
};

// A window as the root view builds it, with the shell over a state holding a few threads (long
// titles among them), one exchange with emoji and a banner text.
QWidget* shellWindow(Look look) {
    qputenv("MORVIK_TEST_MODE", "1");
    auto* window = new QWidget;
    auto* state = new AppState(window);
    for (const char* title : {"Planning the family trip to Goa in January with the kids and grandparents",
                              "Quarterly taxes \xF0\x9F\xA7\xBE and the advance payment due on the fifteenth",
                              "Sourdough starter \xE2\x9D\xA4\xEF\xB8\x8F"}) {
        Thread thread;
        thread.id = QString::fromUtf8(title).left(12).toLower();
        thread.title = QString::fromUtf8(title);
        // The last one has no time, as a chat made here and not yet saved: its row is one line.
        if (StateSetup::threads(*state).size() < 2)
            thread.updatedAt =
                QDateTime::currentDateTime().addSecs(-600 * (StateSetup::threads(*state).size() + 1));
        StateSetup::threads(*state).append(thread);
    }
    StateSetup::currentThread(*state) = StateSetup::threads(*state).first();
    StateSetup::categories(*state) = panelfixture::categories();
    StateSetup::messages(*state).append(
        ChatMessage::user(QStringLiteral("What should I pack for Goa in January? \U0001F334")));
    auto answer = ChatMessage::assistant();
    answer->setText(
        QStringLiteral("Light cotton clothes \U0001F455, sunscreen \u2600\uFE0F and a light jacket for "
                       "the evenings \U0001F9E5. Beaches are busy around New Year \U0001F389."));
    StateSetup::messages(*state).append(answer);
    StateSetup::banner(*state) = QStringLiteral("Could not reach the service. Retrying…");
    if (look.everything) {
        StateSetup::featuresHidden(*state) = QStringList{};
        StateSetup::settings(*state) =
            Json{{"data_controls", {{"location", {{"enabled", true}, {"city", "Gurugram, Haryana"}}}}}};
        StateSetup::availableUpdate(*state) = AppUpdate{
            QStringLiteral("1.4.2"), 58, QStringLiteral("https://cdn.example/morvik-1.4.2.zip"),
            QStringLiteral("Faster start, colour emoji \u2728 and a steadier dictation button"), false};
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QStackedWidget(window);
    stack->setObjectName(QLatin1String(Navigator::stackName));
    layout->addWidget(stack);
    auto* shell = new Shell(*state, stack);
    stack->addWidget(shell);
    auto* notices = new NoticeHost(window);
    notices->setTimeSource([] { return qint64(0); });
    if (look.everything)
        notices->post(Notice{QStringLiteral("\u23F0 Call Sam about the lease \U0001F3E0"), 360, 4000});
    if (look.folded) shell->findChild<QToolButton*>(QStringLiteral("closeSidebar"))->click();
    if (look.drawer)
        QMetaObject::invokeMethod(
            window,
            [window] {
                if (auto* menu = window->findChild<QToolButton*>(QStringLiteral("menuButton"))) menu->click();
            },
            Qt::QueuedConnection);
    return window;
}

} // namespace

namespace gallery {

void registerShell() {
    add(
        QStringLiteral("shell/wide"), [] { return shellWindow({}); }, QSize(1200, 760));
    add(
        QStringLiteral("shell/folded"), [] { return shellWindow({true}); }, QSize(1200, 760));
    add(
        QStringLiteral("shell/narrow"), [] { return shellWindow({}); }, QSize(800, 760));
    add(
        QStringLiteral("shell/narrow-drawer"),
        [] {
            return shellWindow({false, false, true});
        },
        QSize(800, 760));
    // Just wide enough for the docked panel, with every control of the top bar and long titles.
    for (const int width : {960, 1024, 1100})
        add(
            QStringLiteral("shell/everything-%1").arg(width),
            [] {
                return shellWindow({false, true});
            },
            QSize(width, 760));
}

} // namespace gallery
