/*
 * Looks up trips for a typed destination and shows them in a list, with an optional note above.
 * Enter in the field starts the loader, whose change signal updates the ring and passes the latest
 * reply to the list's model. Opening a person is passed on as this tab's own signal, while
 * planning a trip hands its prompt to the callback given at construction.
 */
#include "TripsTab.h"

#include "TripList.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TripsTab::TripsTab(AppState& state, Ask ask, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_ask(std::move(ask))
    , m_loader(new Loader<TripsReply>(
          [this](QObject* context, Loader<TripsReply>::Done done) {
              // Reads the field when the fetch runs. The field is made after the loader, so load()
              // is left to the end of the constructor.
              network::loadTrips(m_state, m_destination->text(), context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("tripsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(6);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(16, 0, 16, 0);
    m_destination = new QLineEdit(this);
    m_destination->setObjectName(QStringLiteral("tripsDestination"));
    m_destination->setPlaceholderText(QStringLiteral("Where are you going? (or your trips under Travel)"));
    m_destination->setFont(ui::textFont(14));
    m_destination->setMinimumHeight(38);
    // Keeps typed text from running under the ring, which lies over the right end of the field.
    m_destination->setTextMargins(0, 0, 28, 0);
    // Added without an icon; restyle() supplies it and expects this to be the field's first
    // action.
    m_destination->addAction(new QAction(m_destination), QLineEdit::LeadingPosition);
    m_ring = new BusyRing(16, 2, BusyRing::Tone::Accent, m_destination);
    m_ring->setObjectName(QStringLiteral("tripsBusy"));
    m_ring->hide();
    auto* ringBox = new QHBoxLayout(m_destination);
    ringBox->setContentsMargins(0, 0, 10, 0);
    ringBox->addStretch();
    ringBox->addWidget(m_ring, 0, Qt::AlignVCenter);
    fieldRow->addWidget(m_destination);
    column->addLayout(fieldRow);
    connect(m_destination, &QLineEdit::returnPressed, this, &TripsTab::load);

    m_note = new ui::PlainLabel(this);
    m_note->setObjectName(QStringLiteral("tripsNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setFont(ui::textFont(13));
    m_note->setContentsMargins(24, 6, 24, 2);
    m_note->hide();
    column->addWidget(m_note);

    // The tab owns the model, because the view does not take it over.
    m_list = new TripListView(new TripListModel(this), this);
    connect(m_list, &TripListView::personOpened, this, &TripsTab::personOpened);
    connect(m_list, &TripListView::planRequested, this, [this](int trip) {
        const QList<Trip>& trips = m_list->tripModel()->trips();
        // The signal carries an index, so it is checked against the trips the model holds now.
        if (m_ask && trip >= 0 && trip < trips.size()) m_ask(trips.at(trip).planPrompt());
    });
    column->addWidget(m_list, 1);

    ui::followTheme(this, &TripsTab::restyle);
    restyle();
    // The latest look is the one shown; a failure keeps what is there.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        // The signal also comes while a load is under way, so the ring follows pending() and
        // present() may see the same reply again.
        m_ring->setVisible(m_loader->pending());
        present();
    });
    load();
}

void TripsTab::load() {
    m_loader->reload();
}

// Without a reply nothing is touched, so the list stays empty until the first one.
void TripsTab::present() {
    const std::optional<TripsReply>& reply = m_loader->record();
    if (!reply) return;
    m_note->setText(reply->note.value_or(QString()));
    m_note->setVisible(reply->note.has_value());
    // setTrips() resets the model and with it the current row and selection, so equal trips are
    // not set again.
    if (m_list->tripModel()->trips() != reply->trips) m_list->tripModel()->setTrips(reply->trips);
}

// Needs the field, its action and the note, so the constructor calls it after making them.
void TripsTab::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(m_destination, QPalette::Base, t.bg);
    ui::tint(m_destination, QPalette::Text, t.text);
    m_destination->actions().first()->setIcon(ui::icon(QStringLiteral("flight_takeoff"), t.textMuted, 18));
    ui::setTextColor(m_note, t.textMuted);
}
