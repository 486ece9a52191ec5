#pragma once

#include "models/PersonRecord.h"
#include "state/Loader.h"
#include "ui/KeyedRows.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class BottomSheet;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Switch;

// What a contact's sheet shows: a ring while the record loads, the failure's whole text, or the
// name, the role line, the summary, the facts line, the actions ("Write to them", "Profile" when
// there is a profile address, "Intros"), the "Do not contact" switch and the last 15 messages, the
// newest first. The switch always shows the loaded value; a change the service takes closes the
// sheet.
// Children: "personBusy", "personError", "personName", "personRole", "personSummary",
// "personFacts", "writeToThem", "profile", "intros", "doNotContact", "conversationCaption" and a
// "bubble" per message (property "out").
class PersonSheet : public QWidget {
    Q_OBJECT
public:
    PersonSheet(AppState& state, const QString& id, QWidget* parent = nullptr);

    const QString& id() const { return m_id; }
    const std::optional<PersonRecord>& person() const { return m_loader->record(); }
    const LoadStatus& status() const { return m_loader->status(); }

    static QString writePrompt(const QString& name, const QString& id);
    static QString introsPrompt(const QString& name);

Q_SIGNALS:
    // The sheet is to close.
    void closeRequested();
    // The sheet is to close, then the prompt goes to the agent.
    void askRequested(const QString& prompt);

private:
    void present();
    // The sheet's steps: built once, then filled from each record.
    void buildBody();
    void addIdentity(QVBoxLayout* column);
    void addActions(QVBoxLayout* column);
    void addOptOut(QVBoxLayout* column);
    void addConversation(QVBoxLayout* column);
    void showPerson(const PersonRecord& person);
    QWidget* bubbleLine(const PersonMessage& entry);
    void openProfile();
    void optOut(bool on);
    void restyle();

    AppState& m_state;
    QString m_id;
    Loader<PersonRecord>* m_loader;
    QStackedWidget* m_pages;
    QWidget* m_busy;
    QLabel* m_errorLabel;
    QWidget* m_body = nullptr;
    Switch* m_switch = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_role = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_facts = nullptr;
    QPushButton* m_profile = nullptr;
    QWidget* m_conversation = nullptr;
    std::unique_ptr<KeyedRows> m_bubbles;
};

// Opens the sheet of a contact over the window of `view`, 85 % of its height. "Write to them" and
// "Intros" close it and hand their prompt to the agent (askAgentDefault). `closed` runs once the
// sheet has closed, however it closed.
BottomSheet* showPerson(QWidget* view, AppState& state, const QString& id, std::function<void()> closed = {});
