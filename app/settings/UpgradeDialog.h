#pragma once

#include "models/BillingPlans.h"

#include <QDialog>
#include <functional>

class AppState;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QSpacerItem;

// The plans on offer, one card each, with the current plan marked and a checkout for the others
// while payments are open. Children: "upgradeClose", "upgradeCards", "plan_<id>" cards with
// "planButton", "upgradeFootnote".
class UpgradeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 960;
    static constexpr int padding = 24;
    // From this width of the card area up the cards stand in a row.
    static constexpr int rowFrom = 700;

    UpgradeDialog(AppState& state, const BillingPlans& plans, QWidget* parent);

    // The current plan: the answer's "current", else the profile's plan, else "free".
    static QString currentPlan(const BillingPlans& plans, const AppState& state);
    QString current() const { return m_current; }
    // Whether the cards stand in a row at the dialog's present width.
    bool cardsInRow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Stands the cards in a row or a column for a dialog `width` wide.
    void arrange(int width);

    QString m_current;
    QBoxLayout* m_cards;
    QSpacerItem* m_tail; // the room under stacked cards; none beside cards in a row
    QScrollArea* m_scroll;
};

// Loads the plans and opens the dialog over the window of `context`; on failure shows the
// failure's text as a notice and opens nothing. `done` runs when the dialog closes (not when it
// never opened). Nothing happens when `context` is gone by the time the plans arrive.
void showUpgradeDialog(QWidget* context, AppState& state, std::function<void()> done = {});
