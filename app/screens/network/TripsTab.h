#pragma once

#include "models/TripsReply.h"
#include "state/Loader.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class BusyRing;
class QLabel;
class QLineEdit;
class TripListView;

// The user's contacts where they travel: at the place typed in the field (Enter looks), or with
// the field blank at the destinations of the user's own trips. The service's note, then per trip
// its header with "Plan meetings" (hands a prompt to the agent) and its contacts. A failed look
// keeps the last reply; the reply of the latest look is the one shown. It looks once when made.
// Children: "tripsDestination", "tripsBusy", "tripsNote", "tripList".
class TripsTab : public QWidget {
    Q_OBJECT
public:
    using Ask = std::function<void(const QString& prompt)>;

    TripsTab(AppState& state, Ask ask, QWidget* parent = nullptr);

    void load();
    bool busy() const { return m_loader->pending(); }
    const std::optional<TripsReply>& reply() const { return m_loader->record(); }
    TripListView* list() const { return m_list; }

Q_SIGNALS:
    void personOpened(const QString& id);

private:
    void present();
    void restyle();

    AppState& m_state;
    Ask m_ask;
    Loader<TripsReply>* m_loader;
    QLineEdit* m_destination;
    BusyRing* m_ring;
    QLabel* m_note;
    TripListView* m_list;
};
