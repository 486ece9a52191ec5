#include "Gallery.h"
#include "support/StateSetup.h"

#include "screens/shell/Shell.h"
#include "state/AppState.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window as the root view builds it, with the shell over a state holding a few threads, one
// exchange and a banner text.
QWidget* shellWindow(bool folded) {
    qputenv("MORVIK_TEST_MODE", "1");
    auto* window = new QWidget;
    auto* state = new AppState(window);
    for (const char* title : {"Trip to Goa", "Quarterly taxes", "Sourdough starter"}) {
        Thread thread;
        thread.id = QString::fromLatin1(title).toLower();
        thread.title = QString::fromLatin1(title);
        StateSetup::threads(*state).append(thread);
    }
    StateSetup::messages(*state).append(
        ChatMessage::user(QStringLiteral("What should I pack for Goa in January?")));
    auto answer = ChatMessage::assistant();
    answer->setText(QStringLiteral("Light cotton clothes, sunscreen and a light jacket for the evenings."));
    StateSetup::messages(*state).append(answer);
    StateSetup::banner(*state) = QStringLiteral("Could not reach the service. Retrying…");
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QStackedWidget(window);
    stack->setObjectName(QLatin1String(Navigator::stackName));
    layout->addWidget(stack);
    auto* shell = new Shell(state, stack);
    stack->addWidget(shell);
    new NoticeHost(window);
    if (folded) shell->findChild<QToolButton*>(QStringLiteral("closeSidebar"))->click();
    return window;
}

} // namespace

namespace gallery {

void registerShell() {
    add(
        QStringLiteral("shell/wide"), [] { return shellWindow(false); }, QSize(1200, 760));
    add(
        QStringLiteral("shell/folded"), [] { return shellWindow(true); }, QSize(1200, 760));
    add(
        QStringLiteral("shell/narrow"), [] { return shellWindow(false); }, QSize(800, 760));
}

} // namespace gallery
