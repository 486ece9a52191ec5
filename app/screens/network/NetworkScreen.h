#pragma once

#include "models/NetworkOverview.h"
#include "state/Loader.h"
#include "ui/KeyedRows.h"
#include "ui/TabbedPage.h"

#include <memory>
#include <optional>

class AppState;
class BusyRing;
class CampaignsTab;
class PeopleTab;
class ReviewTab;
class QMenu;
class QScrollArea;
class QToolButton;
class TodayTab;
class TripsTab;

// Hands a prompt to the agent: closes everything above the main screen (dialogs, sheets and the
// network screen itself), starts a new conversation and sends the prompt there.
void askAgentDefault(QWidget* view, AppState& state, const QString& prompt);

// The workspace of the user's professional contacts: the overview's figures and the tabs Today,
// People, Campaigns, Review and Trips; without contacts, an empty state that offers to import a
// LinkedIn export or to link an account. The top bar syncs the linked account and holds a menu to
// import, link, unlink and save the booking link and signature.
// Children: "networkBusy", "networkSync", "networkMore" (its menu "networkMenu" with the actions
// "importExport", "linkLinkedIn", "unlinkLinkedIn", "bookingLink"), "networkSummary" with its
// "summaryTile"s, "networkEmpty" with "emptyImport" and "emptyLink"; dialogs "linkDialog"
// (a confirmation) and "networkPrefsDialog" with "meetingLink", "myName", "prefsCancel",
// "prefsSave".
class NetworkScreen : public TabbedPage {
    Q_OBJECT
public:
    enum Tab { today, people, campaigns, review, trips };

    NetworkScreen(AppState& state, int initialTab, QWidget* parent = nullptr);

    // The last overview; none until the first load ended.
    const std::optional<NetworkOverview>& overview() const { return m_loader->record(); }
    // True while a sync or an import runs.
    bool working() const { return m_busy; }
    // The tabs once made, or none.
    TodayTab* todayTab() const;
    PeopleTab* peopleTab() const;
    CampaignsTab* campaignsTab() const;
    ReviewTab* reviewTab() const;
    TripsTab* tripsTab() const;

    // The label of the Review tab for a number of waiting messages.
    static QString reviewLabel(qint64 waiting);

    void load();

Q_SIGNALS:
    // A contact row was tapped; the person sheet opens for the id.
    void personOpened(const QString& id);
    // A campaign row was tapped; its page opens over the screen.
    void campaignOpened(const QString& id);

private:
    void present();
    QWidget* makePage(int tab);
    // The full page of one campaign.
    QWidget* campaignPage(const QString& id);
    void link();
    void sync(std::function<void()> then = {});
    void reloadAfterWork(std::function<void()> then);
    void importFile();
    void editPrefs();
    void unlink();
    void say(const QString& text);
    void setWorking(bool busy);
    void fillMenu();
    void restyle();

    AppState& m_state;
    bool m_busy = false;
    bool m_pagesMade = false;
    std::unique_ptr<KeyedRows> m_tiles;
    BusyRing* m_ring;
    QToolButton* m_sync;
    QToolButton* m_more;
    QMenu* m_menu;
    QScrollArea* m_summary;
    QWidget* m_empty;
    Loader<NetworkOverview>* m_loader;
};
