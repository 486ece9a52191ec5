#pragma once

#include "models/TripsReply.h"

#include <QAbstractListModel>
#include <QListView>

// The trips as one list: per trip a header row ("Lisbon · 12 May — 3 people", with "Plan
// meetings" when it has people) and then a row per contact.
class TripListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ContactIdRole = Qt::UserRole + 1, HeaderRole, TripRole };

    explicit TripListModel(QObject* parent = nullptr);

    void setTrips(QList<Trip> trips);
    const QList<Trip>& trips() const { return m_trips; }
    // The trip of a row, and its contact or none for the header.
    const Trip* tripAt(int row) const;
    const Contact* contactAt(int row) const;
    bool isHeader(int row) const;
    // Whether a header row offers "Plan meetings".
    bool plans(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry {
        int trip;
        int contact; // -1 for the header
    };
    QList<Trip> m_trips;
    QList<Entry> m_rows;
};

// The painted trips list: only the rows on screen are drawn and ask for their pictures. A click or
// Enter on a contact emits personOpened(); on a header's "Plan meetings" (or Enter on its row)
// planRequested() with the trip.
class TripListView : public QListView {
    Q_OBJECT
public:
    static constexpr int headerHeight = 48;
    static constexpr int contactHeight = 68;

    explicit TripListView(TripListModel* model, QWidget* parent = nullptr);
    TripListModel* tripModel() const { return m_model; }
    // Where "Plan meetings" sits in a header row of `rect`.
    static QRect planRect(const QRect& rect);

Q_SIGNALS:
    void personOpened(const QString& id);
    void planRequested(int trip); // its place in the trips

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void activate(int row, bool onPlan);
    void restyle();
    TripListModel* m_model;
};
