#pragma once

#include "models/ContactSearch.h"
#include "state/Loader.h"

#include <QWidget>
#include <optional>

class AppState;
class BusyRing;
class Chip;
class ContactListView;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The user's contacts searched with a question in plain words (Enter searches), at most one
// seniority chip and "Waiting for my reply" (a chip change searches at once). Shows how the
// service read the question, the matches as a lazy list and their number; a failure takes the
// list's place. The answer of the latest search is the one shown. It searches once when made.
// Children: "peopleSearch", "peopleBusy", "seniority_<key>", "replyOwed", "readAs", "peopleError",
// "contactList".
class PeopleTab : public QWidget {
    Q_OBJECT
public:
    explicit PeopleTab(AppState& state, QWidget* parent = nullptr);

    bool busy() const { return m_loader->pending(); }
    const std::optional<ContactSearch>& reply() const { return m_loader->record(); }
    ContactListView* list() const { return m_list; }
    // "Read as: " and the filters, or empty when there is nothing to show.
    static QString readAs(const ContactSearch& reply, const QString& question);

Q_SIGNALS:
    void personOpened(const QString& id);

private:
    void search();
    void present();
    void restyle();

    AppState& m_state;
    std::optional<QString> m_seniority;
    bool m_replyOwed = false;
    Loader<ContactSearch>* m_loader;
    QLineEdit* m_query;
    BusyRing* m_ring;
    QList<Chip*> m_levelChips;
    Chip* m_owedChip;
    QLabel* m_readAs;
    QStackedWidget* m_pages;
    QLabel* m_error;
    ContactListView* m_list;
};
