#pragma once

#include "models/CardData.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class AppState;
class FakeService;
class KeltoApi;
class QImage;

// The screenshot gallery: every view registers itself here with fixture data, and the gallery
// program renders each entry in the light and the dark theme.
namespace gallery {

struct Entry {
    QString name;                   // unique; also the file name ("kit/chip" -> kit-chip-light.png)
    std::function<QWidget*()> make; // builds the view, filled from fixture data, without a parent
    QSize size; // the view's size; empty: its size hint; a width alone: the height it wants
};

void add(const QString& name, std::function<QWidget*()> make, QSize size = {});
const QList<Entry>& entries();
// Whether every pixel of `image` is one colour: a view that drew nothing.
bool blank(const QImage& image);
// A card view of `card`, `width` wide and as tall as its content.
void addCard(const QString& name, const CardData& card, int width = 560);

// One fake service and one state pointed at it, for the views that talk to the service; made on
// first use and kept for the whole run.
FakeService& service();
AppState& state();
// Runs the event loop until `done` holds or `timeoutMs` passes, so that a view's answers arrive
// before it is drawn. Answers whether `done` held. The time is long: a loaded machine may take
// seconds, and a view that is ready ends the wait at once.
bool settle(const std::function<bool()>& done, int timeoutMs = 20000);
// Waits until the service has answered every request of `api` but those it holds, the client has
// read each answer, and what they set off (rows built over several turns) has run: a fixed wait
// may end first on a loaded machine, and the picture would show a spinner or half a page.
void settleAnswers(const KeltoApi& api);

// The address at which the gallery's service serves `file` from the fixture pictures, so views
// that load pictures show them instead of their placeholders.
QString fixturePicture(const QString& file);
// Builds a view with the embedded web view switched on where its module loads, so a page preview
// shows the page; elsewhere the view shows the stand-in it has in tests.
QWidget* withWebView(const std::function<QWidget*()>& make);

// Whether withWebView may load the engine; a test that compares pictures keeps the stand-in.
void useWebViews(bool on);
// Builds the entry's view and shows it offscreen at its size, settled as it would be on screen
// before anyone looks: its pictures and pages arrived, its animations stopped at a frame that
// shows them. The caller owns the view.
QWidget* present(const Entry& entry);
// Lets a shown view settle again after a change such as a theme switch.
void settleAgain(QWidget* view);

// One function per area registers that area's views; registerAll() calls them all.
void registerKit();
void registerRunViews();
void registerSignIn();
void registerConversation();
void registerUpdates();
void registerCards();
void registerChat();
void registerComposer();
void registerShell();
void registerFormCards();
void registerRequestCards();
void registerLeftPanel();
void registerConnectorRows(); // called by registerLeftPanel
void registerTopBar();
void registerAnswerActions();
void registerDashboardParts();
void registerDashboardSections();
void registerDashboardScreen();
void registerWork();
void registerActivity();
void registerIdeas();
void registerNetwork();
void registerCampaignReview();
void registerComputer();
void registerSettings();
void registerPreferenceSections();
void registerPhoneMemoryPlugins();
void registerAccountSections();
void registerSecuritySections();
void registerLife();
void registerProfileHelp();
// The integrations and learning screens.
void registerIntegrations();
void registerLearning();
void registerAll();

} // namespace gallery
