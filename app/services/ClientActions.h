#pragma once

#include "models/ClientAction.h"
#include "services/ActionTarget.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Performs the small actions that the service asks of the client during a run (open a link,
// navigate, change the appearance, copy or download a text, highlight a category, read aloud,
// scroll, show a notice). The result is a note for the answer, or none to keep the answer's own.
class ClientActions : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QString>& note)>;

    // The target outlives this executor (it is usually the parent).
    ClientActions(ActionTarget* target, QObject* parent);

    // Never fails: every failure becomes a note. `done` runs on the event loop while this lives
    // (at once for the actions that wait for nothing).
    void run(const ClientAction& action, Done done);
    // An action the client does not offer: shows a notice and gives its note.
    QString unknown(const QString& action);

    // "Couldn't do " and the action name with blanks for underscores.
    static QString failureNote(const QString& action);

private:
    ActionTarget* m_state;
};

// The work screen's tab for a tab name or number, 0 to 4; none for anything else.
std::optional<int> workTabIndex(const std::optional<QString>& name);
