/*
 * Shows a network overview as a strip of figures above five tabs, or as an empty state while there
 * are no contacts. The loader fetches the overview and present() turns it into widgets; actions
 * call a service and then reload instead of editing the figures themselves. Sync and import keep
 * m_busy set while they run, and present() derives the ring and the disabled buttons from it.
 * makePage() builds the tabs, whose opened people all come together in one signal of the screen.
 */
#include "NetworkScreen.h"

#include "CampaignScreen.h"
#include "CampaignsTab.h"
#include "NetworkPrefsDialog.h"
#include "PeopleTab.h"
#include "PersonSheet.h"
#include "ReviewTab.h"
#include "TodayTab.h"
#include "TripsTab.h"
#include "services/BrowserServices.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BalancedLines.h"
#include "ui/BusyRing.h"
#include "ui/ConfirmDialog.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/LabelText.h"
#include "ui/ListRow.h"
#include "ui/Navigator.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/WhileShown.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString linkText = QStringLiteral(
    "Sign in to LinkedIn in the page that opened. Come back here when it says your account is connected.");
const QString emptyText = QStringLiteral(
    "Bring in your LinkedIn connections and conversations. I read every profile, tell you who to message "
    "today and why, find introductions and people where you travel, and write outreach one person at a "
    "time. Nothing is sent without your OK.");
const QString emptyHint = QStringLiteral(
    "On LinkedIn: Settings \u2192 Data privacy \u2192 Get a copy of your data \u2192 Connections and "
    "Messages. LinkedIn emails the ZIP within minutes.");
const QString importLabel = QStringLiteral("Import LinkedIn export (ZIP)");
const QString refusedFile = QStringLiteral("Pick the ZIP LinkedIn sent you (or Connections.csv).");

// Accepts an http or https address that names a host. A mailto address fails on its scheme, a host
// name typed without a scheme is read by QUrl as a mere path and fails too, and so does an http
// address with nothing between its slashes.
bool webAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The empty state: what the screen is for, the import button and, when linking is possible,
// the link button.
class Empty : public QScrollArea {
public:
    Empty(QWidget* parent)
        : QScrollArea(parent) {
        setObjectName(QStringLiteral("networkEmpty"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const ui::ScrollPage page = ui::newPageIn(this, ui::PagePlace::raised);
        QWidget* content = page.content;
        QVBoxLayout* column = page.column;
        column->setContentsMargins(48, 40, 48, 32);
        column->setSpacing(14);
        m_icon = new ui::PlainLabel(content);
        m_icon->setAlignment(Qt::AlignCenter);
        m_heading = new ui::PlainLabel(QStringLiteral("Your network, working for you"), content);
        m_heading->setObjectName(QStringLiteral("emptyHeading"));
        m_heading->setAlignment(Qt::AlignCenter);
        m_heading->setWordWrap(true);
        m_heading->setFont(ui::textFont(20, QFont::DemiBold));
        m_text = new ui::PlainLabel(emptyText, content);
        m_text->setObjectName(QStringLiteral("emptyText"));
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        m_text->setFont(ui::textFont(14));
        m_import = new QPushButton(importLabel, content);
        m_import->setObjectName(QStringLiteral("emptyImport"));
        m_import->setCursor(Qt::PointingHandCursor);
        m_import->setFont(ui::textFont(14, QFont::Medium));
        m_import->setMinimumHeight(40);
        m_hint = new ui::PlainLabel(emptyHint, content);
        m_hint->setObjectName(QStringLiteral("emptyHint"));
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setWordWrap(true);
        m_hint->setFont(ui::textFont(12));
        ui::balanceLines(m_hint);
        m_link = new QPushButton(QStringLiteral("Or link LinkedIn for live sync"), content);
        m_link->setObjectName(QStringLiteral("emptyLink"));
        m_link->setCursor(Qt::PointingHandCursor);
        m_link->setFont(ui::textFont(14, QFont::Medium));
        m_link->setMinimumHeight(40);
        column->addWidget(m_icon);
        column->addWidget(m_heading);
        // Wrapping texts take the column's width, so their height follows it.
        column->addWidget(m_text);
        column->addSpacing(6);
        column->addWidget(m_import, 0, Qt::AlignHCenter);
        column->addWidget(m_hint);
        column->addWidget(m_link, 0, Qt::AlignHCenter);
        // Has to come last, because it touches each of the widgets made above.
        restyle();
    }

    QPushButton* importButton() const { return m_import; }
    QPushButton* linkButton() const { return m_link; }

    // Linking is offered only where it is configured. Both buttons are disabled during work, so
    // neither can start a second job from here.
    void set(bool configured, bool busy) {
        m_link->setVisible(configured);
        m_import->setEnabled(!busy);
        m_link->setEnabled(!busy);
        restyle();
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::tint(this, QPalette::Window, t.bg);
        ui::tint(widget(), QPalette::Window, t.bg);
        // The pixmap is rendered for the pixel ratio of this moment and stays as it is until the
        // next restyle().
        m_icon->setPixmap(ui::iconPixmap(QStringLiteral("hub_outlined"), t.accent, 64, devicePixelRatioF()));
        ui::setTextColor(m_heading, t.text);
        ui::setTextColor(m_text, t.textSecondary);
        ui::setTextColor(m_hint, t.textMuted);
        ui::fillButton(m_import, t.accent, t.bg, QStringLiteral("upload"));
        ui::outlineButton(m_link, t.accent, t.border, QStringLiteral("link"));
    }

private:
    QLabel* m_icon;
    QLabel* m_heading;
    QLabel* m_text;
    QPushButton* m_import;
    QLabel* m_hint;
    QPushButton* m_link;
};

// One figure of the summary strip.
// A figure of the summary strip: its value in an ink above its label (the tile's key).
struct Figure {
    QString value;
    QString label;
    ui::Ink ink = ui::Ink::text;
};

// Brings an existing tile up to date. Only the value and its ink change; the label stays, since it
// is the key the tile is found by. The box must come from tile(), which gives the value label the
// name looked up here.
void setTile(QWidget* box, const Figure& figure) {
    // The label is the accessible name and the value the description, so a screen reader can tell
    // both from the box alone.
    box->setAccessibleDescription(figure.value);
    auto* value = box->findChild<QLabel*>(QStringLiteral("tileValue"));
    value->setText(figure.value);
    ui::setTextColor(value, ui::inkColor(KeltoThemeX::tokens(), figure.ink));
    // Kept on the label because the Figure is gone by the time restyle() has to pick the colour
    // again from a new theme.
    value->setProperty("ink", int(figure.ink));
}

// Builds the parts that stay the same and leaves the value to setTile(), so new and updated tiles
// are filled by the same code.
QWidget* tile(const Figure& figure, QWidget* parent) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* box = new RoundedPanel(12, parent);
    box->setObjectName(QStringLiteral("summaryTile"));
    box->setAccessibleName(figure.label);
    box->setFill(t.surfaceAlt);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    auto* value = new ui::PlainLabel(box);
    value->setObjectName(QStringLiteral("tileValue"));
    value->setTextFormat(Qt::PlainText);
    value->setFont(ui::textFont(20, QFont::Bold));
    auto* caption = new ui::PlainLabel(figure.label, box);
    caption->setObjectName(QStringLiteral("tileLabel"));
    caption->setFont(ui::textFont(12));
    ui::setTextColor(caption, t.textMuted);
    column->addWidget(value);
    column->addWidget(caption);
    // Comes after the value label is made and named, as setTile() searches the box for it.
    setTile(box, figure);
    return box;
}

} // namespace

// Closes the pages first, then puts the prompt into a thread of its own, so that it does not
// continue the conversation that was open before.
void askAgentDefault(QWidget* view, AppState& state, const QString& prompt) {
    // The state outlives the pages closed here; the view may not.
    QPointer<AppState> guard(&state);
    Navigator::popToFirst(view);
    if (!guard) return;
    guard->newThread();
    guard->send(prompt);
}

// The order of the titles has to match the tab constants used with page(), setTabLabel() and
// makePage(); a title moved here without its constant would stand over another tab's page.
NetworkScreen::NetworkScreen(AppState& state, int initialTab, QWidget* parent)
    : TabbedPage(QStringLiteral("Network"),
                 {QStringLiteral("Today"), QStringLiteral("People"), QStringLiteral("Campaigns"),
                  QStringLiteral("Review"), QStringLiteral("Trips")},
                 initialTab, parent)
    , m_state(state)
    , m_ring(new BusyRing(18, 2, BusyRing::Tone::Accent, this))
    , m_sync(IconButton::plain(QStringLiteral("networkSync"), QStringLiteral("Sync LinkedIn"), this))
    , m_more(IconButton::plain(QStringLiteral("networkMore"), QStringLiteral("More"), this))
    , m_menu(new QMenu(this))
    , m_summary(new QScrollArea(this))
    , m_empty(new Empty(this))
    , m_loader(new Loader<NetworkOverview>(
          [this](QObject* context, Loader<NetworkOverview>::Done done) {
              network::loadOverview(m_state, context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("networkScreen"));
    m_ring->setObjectName(QStringLiteral("networkBusy"));
    m_ring->hide();
    m_sync->setIconSize(QSize(22, 22));
    // Stays hidden until present() learns from an overview that the account is linked.
    m_sync->hide();
    m_more->setIconSize(QSize(22, 22));
    m_menu->setObjectName(QStringLiteral("networkMenu"));
    actions()->addWidget(m_ring);
    actions()->addWidget(m_sync);
    actions()->addWidget(m_more);
    connect(m_sync, &QToolButton::clicked, this, [this] { sync(); });
    // The menu is filled anew at each click, because its entries depend on the overview of that
    // moment. It opens with its corner just below the button.
    connect(m_more, &QToolButton::clicked, this, [this] {
        fillMenu();
        m_menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });

    // The cast rests on the initializer list, which puts an Empty there; present() and restyle()
    // depend on the same thing. Empty has no Q_OBJECT, so qobject_cast is not an option.
    auto* empty = static_cast<Empty*>(m_empty);
    connect(empty->importButton(), &QPushButton::clicked, this, &NetworkScreen::importFile);
    connect(empty->linkButton(), &QPushButton::clicked, this, &NetworkScreen::link);
    m_empty->hide();

    m_summary->setObjectName(QStringLiteral("networkSummary"));
    m_summary->setFrameShape(QFrame::NoFrame);
    m_summary->setWidgetResizable(true);
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_summary->hide();
    // Under the tabs, over the pages.
    body()->insertWidget(1, m_summary);

    // The tabs pass their own signal on to this one, so a single connection opens the sheet for
    // all of them, and code outside the screen can listen as well.
    connect(this, &NetworkScreen::personOpened, this,
            [this](const QString& id) { showPerson(this, m_state, id); });
    ui::followTheme(this, &NetworkScreen::restyle);
    restyle();
    // This is the page's own waiting state for the first overview, apart from m_busy, which
    // setWorking() keeps for sync and import.
    setBusy(true);
    // The loader also reports changes while a request is on its way; the widgets wait until it has
    // settled.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        if (!m_loader->pending()) present();
    });
    // Started after the connection above, so that a result cannot come in unheard.
    load();
}

// Like the four getters below, this gives null when the page is missing or of another type, so
// callers have to test the result as importFile() does.
TodayTab* NetworkScreen::todayTab() const {
    return qobject_cast<TodayTab*>(page(today));
}

PeopleTab* NetworkScreen::peopleTab() const {
    return qobject_cast<PeopleTab*>(page(people));
}

CampaignsTab* NetworkScreen::campaignsTab() const {
    return qobject_cast<CampaignsTab*>(page(campaigns));
}

ReviewTab* NetworkScreen::reviewTab() const {
    return qobject_cast<ReviewTab*>(page(review));
}

TripsTab* NetworkScreen::tripsTab() const {
    return qobject_cast<TripsTab*>(page(trips));
}

// None waiting gives "Review" and three give "Review (3)"; a count below zero is treated like
// none.
QString NetworkScreen::reviewLabel(qint64 waiting) {
    return waiting < 1 ? QStringLiteral("Review") : QStringLiteral("Review (%1)").arg(waiting);
}

// Returns at once; the result reaches the widgets later, when the loader's change signal runs
// present().
void NetworkScreen::load() {
    m_loader->reload();
}

void NetworkScreen::reloadAfterWork(std::function<void()> then) {
    // The overview after a sync or an import, shown with the work ended. It goes through the
    // loader, so an older reload still on its way cannot bring back the counts from before.
    m_loader->reloadThen([this, then = std::move(then)] {
        // Clearing the flag runs present(), so the ring goes away in the same step in which the
        // new counts appear. The follow-up runs after that and may be empty, hence the test.
        setWorking(false);
        if (then) then();
    });
}

// Brings the widgets into line with m_busy and the last overview. It runs after each settled load
// and each change of m_busy, so it must be able to repeat without building things twice. The
// header buttons and the review label are set even without an overview; what follows needs one.
void NetworkScreen::present() {
    const std::optional<NetworkOverview>& overview = m_loader->record();
    const bool linked = overview && overview->linked;
    m_ring->setVisible(m_busy);
    m_sync->setVisible(linked);
    m_sync->setEnabled(!m_busy);
    setTabLabel(review, reviewLabel(overview ? overview->reviewWaiting : 0));
    if (!overview) return;
    // Without contacts the empty state stands in for the tabs and the strip is hidden. Returning
    // here also means that no page maker is installed before there is something to show.
    if (overview->contacts <= 0) {
        static_cast<Empty*>(m_empty)->set(overview->configured, m_busy);
        m_summary->hide();
        setStandIn(m_empty);
        return;
    }
    setBusy(false);
    // Takes the empty state away again, as after a first import.
    setStandIn(nullptr);
    // The strip is made once and its tiles, keyed by their labels, updated in place, so a strip
    // scrolled sideways stays where it was.
    if (!m_summary->widget()) {
        auto* strip = new QWidget(m_summary);
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(16, 12, 16, 0);
        row->setSpacing(10);
        row->addStretch();
        m_tiles = std::make_unique<KeyedRows>(row);
        m_summary->setWidget(strip);
    }
    QWidget* strip = m_summary->widget();
    const NetworkOverview& o = *overview;
    // The waiting figure turns to the warning ink as soon as one person waits, and is plain text
    // at 0.
    QList<Figure> figures{
        {QString::number(o.contacts), QStringLiteral("contacts")},
        {QString::number(o.decisionMakers), QStringLiteral("decision makers")},
        {QString::number(o.waitingForReply), QStringLiteral("waiting for you"),
         o.waitingForReply > 0 ? ui::Ink::warning : ui::Ink::text},
    };
    // This tile comes and goes: with 12 profiles left the strip has five tiles, with 0 left it has
    // four. The LinkedIn tile is appended afterwards, so it stays last either way.
    if (o.toEnrich > 0)
        figures.append({QString::number(o.toEnrich), QStringLiteral("profiles still being read")});
    figures.append({o.linked ? QStringLiteral("Live") : QStringLiteral("Export"), QStringLiteral("LinkedIn"),
                    o.linked ? ui::Ink::success : ui::Ink::text});
    // Filled in the order of the figures, so a label's position here is also its figure's
    // position: "waiting for you" is 2 in both. Labels must differ, because indexOf() finds the
    // first match and a second figure of the same label would show the first one's value.
    QStringList labels;
    for (const Figure& figure : figures)
        labels << figure.label;
    m_tiles->sync(
        labels, [&](const QString& label) { return tile(figures.at(labels.indexOf(label)), strip); },
        [&](QWidget* box, const QString& label) { setTile(box, figures.at(labels.indexOf(label))); });
    // Room under the tiles for the sideways scroll bar of a narrow window, so that it never covers
    // them; the strip keeps its own height above it.
    const int stripHeight = strip->sizeHint().height();
    strip->setMaximumHeight(stripHeight);
    // With a strip of 60 and a scroll bar of 14 the area becomes 76 high. Both are measured after
    // the tiles were updated, so that the strip's hint counts their present contents.
    m_summary->setFixedHeight(stripHeight + m_summary->horizontalScrollBar()->sizeHint().height() + 2);
    m_summary->show();
    // The flag lets this happen a single time, however often present() runs.
    if (!m_pagesMade) {
        m_pagesMade = true;
        setPageMaker([this](int tab) { return makePage(tab); });
    }
}

// Makes the page for one tab, with the screen as its parent. Pages that can put a question to the
// agent get a callback for it, and those whose work changes the overview get one that reloads it.
QWidget* NetworkScreen::makePage(int tab) {
    switch (tab) {
    case today: {
        auto* page = new TodayTab(
            m_state, [this](const QString& prompt) { askAgentDefault(this, m_state, prompt); }, this);
        connect(page, &TodayTab::personOpened, this, &NetworkScreen::personOpened);
        return page;
    }
    case people: {
        auto* page = new PeopleTab(m_state, this);
        connect(page, &PeopleTab::personOpened, this, &NetworkScreen::personOpened);
        return page;
    }
    case campaigns:
        // The tab gets its campaign pages through campaignPage(), so that opening one is also
        // announced by this screen's signal.
        return new CampaignsTab(
            m_state, [this](const QString& prompt) { askAgentDefault(this, m_state, prompt); },
            [this] { load(); }, [this](const QString& id) { return campaignPage(id); }, this);
    case trips: {
        auto* page = new TripsTab(
            m_state, [this](const QString& prompt) { askAgentDefault(this, m_state, prompt); }, this);
        connect(page, &TripsTab::personOpened, this, &NetworkScreen::personOpened);
        return page;
    }
    // Stands for the review tab, and would also answer a number that matches none of the cases
    // above.
    default:
        // Kept while the screen lives like every tab, so typed edits survive a tab switch.
        return new ReviewTab(
            m_state, [this] { load(); }, this);
    }
}

// Listeners hear of the campaign before its page exists. The page is made without a parent, so the
// caller has to take it over.
QWidget* NetworkScreen::campaignPage(const QString& id) {
    Q_EMIT campaignOpened(id);
    return new CampaignScreen(m_state, id);
}

// Link and unlink exclude each other. A configured account that is not linked gets import, link
// and the booking entry; without an overview both flags are false and only import and the booking
// entry remain.
void NetworkScreen::fillMenu() {
    m_menu->clear();
    const std::optional<NetworkOverview>& overview = m_loader->record();
    const bool configured = overview && overview->configured;
    const bool linked = overview && overview->linked;
    QAction* importAction = m_menu->addAction(importLabel, this, &NetworkScreen::importFile);
    importAction->setObjectName(QStringLiteral("importExport"));
    if (configured && !linked)
        m_menu->addAction(QStringLiteral("Link LinkedIn"), this, &NetworkScreen::link)
            ->setObjectName(QStringLiteral("linkLinkedIn"));
    if (linked)
        m_menu->addAction(QStringLiteral("Unlink LinkedIn"), this, &NetworkScreen::unlink)
            ->setObjectName(QStringLiteral("unlinkLinkedIn"));
    // Qt reads a single ampersand in a menu text as the mark of a shortcut letter and does not
    // draw it, so the text goes through literalLabel() first.
    m_menu
        ->addAction(ui::literalLabel(QStringLiteral("Booking link & signature")), this,
                    &NetworkScreen::editPrefs)
        ->setObjectName(QStringLiteral("bookingLink"));
}

void NetworkScreen::say(const QString& text) {
    ui::pageNotice(this, text);
}

// Goes through present() instead of touching the widgets, so the ring, the sync button and the
// buttons of the empty state change together.
void NetworkScreen::setWorking(bool busy) {
    m_busy = busy;
    present();
}

// Linking takes two calls with the user in between: the first yields a sign-in address to open,
// and the second, made when the user says the sign-in is done, asks whether it worked.
void NetworkScreen::link() {
    network::startLink(m_state, this, [this](ApiResult<QString> started) {
        if (!started.ok()) return say(ui::stripHttpPrefix(started.error().text()));
        const QString url = started.value();
        // An empty address ends the attempt without a notice.
        if (url.isEmpty()) return;
        if (!webAddress(url))
            return say(QStringLiteral("LinkedIn sent a sign-in address that can't be opened."));
        // Opened before the dialog, whose text speaks of the page that opened.
        m_state.openUrl(url);
        ui::confirmDialog(
            this, QStringLiteral("Link LinkedIn"), linkText,
            [this](bool yes) {
                // Declining makes no second call and leaves the screen as it was.
                if (!yes) return;
                network::confirmLink(m_state, this, [this](ApiResult<LinkConfirmation> confirmed) {
                    if (!confirmed.ok()) return say(ui::stripHttpPrefix(confirmed.error().text()));
                    const LinkConfirmation& answer = confirmed.value();
                    if (answer.linked)
                        say(QStringLiteral("LinkedIn is linked. Syncing your connections and messages."));
                    else
                        say(answer.note.isEmpty() ? QStringLiteral("Not linked yet.") : answer.note);
                    // A successful sync reloads the overview by itself. When the sync fails, the
                    // load() passed along is the only reload, and with it the screen learns that
                    // the account is now linked.
                    if (answer.linked)
                        sync([this] { load(); });
                    else
                        load();
                });
            },
            QStringLiteral("I have signed in"), false)
            ->setObjectName(QStringLiteral("linkDialog"));
    });
}

// The screen counts as working until the new overview is in, not just until the service answers.
// The follow-up runs after a failure too, so it must not take new data for granted.
void NetworkScreen::sync(std::function<void()> then) {
    setWorking(true);
    network::sync(m_state, this, [this, then = std::move(then)](ApiResult<NetworkCounts> result) {
        // A failure keeps the figures already shown and ends the work directly, since there is
        // nothing new to load.
        if (!result.ok()) {
            say(ui::stripHttpPrefix(result.error().text()));
            setWorking(false);
            if (then) then();
            return;
        }
        const NetworkCounts& counts = result.value();
        say(QStringLiteral("Synced: %1 connections, %2 new messages.")
                .arg(counts.connections)
                .arg(counts.messages));
        reloadAfterWork(then);
    });
}

// Uses the first chosen file and ignores further ones. The file is judged by its name before
// anything is read, so a refused one never sets the working state.
void NetworkScreen::importFile() {
    m_state.services()->openFiles(this, [this](const QStringList& paths) {
        if (paths.isEmpty()) return;
        const QString path = paths.first();
        const QString name = QFileInfo(path).fileName();
        if (!network::importType(name)) return say(refusedFile);
        // From here each way out has to end the work: a file that cannot be opened, a failed
        // import, or the reload after a successful one.
        setWorking(true);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("Could not read ") + name + QStringLiteral(": ") + file.errorString());
            return setWorking(false);
        }
        // Read whole into memory, because the QFile closes at the end of this callback while the
        // import may still be running.
        const QByteArray bytes = file.readAll();
        network::importExport(m_state, name, bytes, this, [this](ApiResult<NetworkCounts> result) {
            if (!result.ok()) {
                say(ui::stripHttpPrefix(result.error().text()));
                return setWorking(false);
            }
            const NetworkCounts& counts = result.value();
            QString text = QStringLiteral("Imported %1 connections and %2 messages. ")
                               .arg(counts.connections)
                               .arg(counts.messages);
            // With 120 connections, 8 messages and 30 profiles left, the notice tells all three;
            // with none left, the second sentence is dropped.
            if (counts.toEnrich > 0)
                text += QStringLiteral("Still reading %1 profiles in the background.").arg(counts.toEnrich);
            say(text);
            // The Today page may hold suggestions from before the import, so it is loaded again
            // once the new overview is shown.
            reloadAfterWork([this] {
                if (TodayTab* tab = todayTab()) tab->load(true);
            });
        });
    });
}

// The fields are read in the result callback, and the QPointer covers a dialog that has been
// destroyed by then. Anything but Save leaves the stored values alone.
void NetworkScreen::editPrefs() {
    auto* dialog = new NetworkPrefsDialog(this);
    ui::openDialog(dialog, [this, dialog = QPointer<NetworkPrefsDialog>(dialog)](int result) {
        if (result != QDialog::Accepted || !dialog) return;
        network::savePrefs(m_state, dialog->meetingLink(), dialog->myName(), this,
                           [this](std::optional<ApiException> failure) {
                               // No exception means success.
                               say(failure ? ui::stripHttpPrefix(failure->text()) : QStringLiteral("Saved."));
                           });
    });
}

void NetworkScreen::unlink() {
    // Reloads only after the unlinking went through; otherwise the linked state on screen still
    // holds.
    network::unlink(m_state, this, [this](bool done) {
        if (done) load();
    });
}

// Colours widgets that already exist, because present() does not build them again. It also runs in
// the constructor, before the strip is made, hence the test for it below.
void NetworkScreen::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_sync->setIcon(ui::icon(QStringLiteral("sync"), t.text, 22));
    m_more->setIcon(ui::icon(QStringLiteral("more_vert"), t.text, 22));
    ui::tint(m_summary, QPalette::Window, t.bg);
    static_cast<Empty*>(m_empty)->restyle();
    if (QWidget* strip = m_summary->widget()) {
        for (auto* box : strip->findChildren<RoundedPanel*>(QStringLiteral("summaryTile")))
            box->setFill(t.surfaceAlt);
        // The stored ink is looked up in the new theme, so a figure in the warning ink keeps that
        // meaning after a switch.
        for (auto* label : strip->findChildren<QLabel*>(QStringLiteral("tileValue")))
            ui::setTextColor(label, ui::inkColor(t, ui::Ink(label->property("ink").toInt())));
        for (auto* label : strip->findChildren<QLabel*>(QStringLiteral("tileLabel")))
            ui::setTextColor(label, t.textMuted);
    }
}
