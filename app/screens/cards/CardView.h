#pragma once

#include "Report.h"
#include "models/CardData.h"
#include "ui/CardFrame.h"

#include <QString>
#include <utility>
#include <vector>

class AppState;
class QVBoxLayout;

// One card of a run or a dashboard section: the header line and the body that the card's kind
// chooses, in one framed box. Whatever a card does, it does through the state.
class CardView : public CardFrame {
    Q_OBJECT
public:
    // A body builds at most this many entries of each of the payload's lists, and this many of
    // each list inside them; a "… N more" line says what was left out.
    static constexpr int maxItems = 50;
    static constexpr int maxNestedItems = 20;

    CardView(AppState& state, const CardData& card, QWidget* parent = nullptr);

    // Shows another version of the card in this place. The body is made anew only when the kind,
    // the id or the payload change (a progress or preview card sent again under its id updates
    // its body in place); the interactive flag and the theme restyle the body where it is. What
    // belongs to the place (a report's expanded flag) is kept.
    void setCard(const CardData& card);
    const CardData& card() const { return m_card; }
    // The run that sent the card ended in an error or was stopped: a body that shows work going
    // on (a progress card) stops moving.
    void setRunHalted(bool halted);

    // Whether the card gets a header line: it has a title and its kind draws none of its own.
    static bool showsHeader(const CardData& card);
    // The header icon of a kind; empty for a kind without one.
    static QString iconFor(const QString& kind);
    // The label and value rows that a kind without a body of its own shows, in payload order.
    static std::vector<std::pair<QString, QString>> fallbackRows(const Json& payload);

    // The body of the card's kind.
    QWidget* body() const { return m_body; }

private:
    void rebuild();
    void restyle();
    void applyInteractive();
    QWidget* header();
    QWidget* makeBody(const Json& payload);
    QWidget* listBody(const Json& payload);
    QWidget* fallbackBody(const Json& payload);

    AppState& m_state;
    CardData m_card;
    ReportState m_report;
    bool m_runHalted = false;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
};
