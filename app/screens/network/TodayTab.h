#pragma once

#include "models/TodayPick.h"
#include "state/Loader.h"
#include "ui/KeyedRows.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The people the service picks for today, each with the reason, a suggested opening line, "Write
// it" (hands a prompt to the agent) and "Copy". An optional goal steers the pick; "Pick again",
// Enter in the goal field and F5 pick anew. A failure shows above the last picks. It loads once
// when made. The first `shownPicks` picks have cards; a line under them counts the rest.
// Children: "todayGoal", "pickAgain", "todayError", "todayBusy", "todayEmpty", "todayMore", and
// per pick a "todayCard" with a "personRow", "todayOpener", "writeIt" and "copyOpener".
class TodayTab : public QWidget {
    Q_OBJECT
public:
    using Ask = std::function<void(const QString& prompt)>;
    static constexpr int shownPicks = 50;
    // The most lines an opener shows on its card: an ordinary one shows whole, only a hostile one
    // is cut (the card lays its texts out again for every width its column tries).
    static constexpr int openerLines = 20;

    TodayTab(AppState& state, Ask ask, QWidget* parent = nullptr);

    void load(bool refresh = false);
    const std::optional<TodayPicks>& picks() const { return m_loader->record(); }
    const LoadStatus& status() const { return m_loader->status(); }

    // The prompt of "Write it" for a pick.
    static QString writePrompt(const TodayPick& pick);

Q_SIGNALS:
    void personOpened(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void present();
    QWidget* card(const TodayPick& pick, QWidget* parent);
    void restyle();

    AppState& m_state;
    Ask m_ask;
    Loader<TodayPicks>* m_loader;
    // Whether the next load asks for a new pick rather than today's.
    bool m_pickAnew = false;
    quint64 m_picksVersion = 0;
    quint64 m_cardsVersion = 0;
    QLineEdit* m_goal;
    QToolButton* m_pickAgain;
    QLabel* m_errorLabel;
    QWidget* m_busy;
    QLabel* m_empty;
    QWidget* m_cards = nullptr;
    std::unique_ptr<KeyedRows> m_cardRows;
    QHash<QString, TodayPick> m_shownPicks;
    QVBoxLayout* m_column;
};
