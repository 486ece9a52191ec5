#pragma once

#include "models/DashboardDoc.h"
#include "state/Loader.h"

class AppState;

// The dashboard page's document: the first load, pull-down reloads and rewrites of its overview.
// Loads and rewrites each bring the whole document and may overlap (a pull-down during a rewrite):
// the one that answers last gives it. A document that arrives stale is rewritten once by itself,
// once in the loader's life (pull-down reloads included). A rewrite that succeeds makes the state
// reload its dashboards list, which the menu, the left panel and the life overview show.
class DashboardLoader : public Loader<DashboardDoc> {
public:
    DashboardLoader(AppState& state, const QString& categoryId, QObject* parent);

    // Loads the document (again).
    void load();
    // Asks the service to rewrite the overview, as the page's refresh button does.
    void rewrite();

    // A rewrite asked for by the user is running. The automatic rewrite does not count: while it
    // runs the page offers the button, and the stale overview says it is being rewritten.
    bool rewriting() const;
    // A reload of a shown document is running (the pull-down indicator).
    bool reloading() const;

private:
    enum Lane { loadLane, rewriteLane };
    void rewriteIfStale();

    Lane m_starting = loadLane; // the lane whose request the fetch is asked for
    bool m_userRewrite = false;
    bool m_autoRewritten = false;
};
