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
    CardView(AppState& state, const CardData& card, QWidget* parent = nullptr);

    // Shows another version of the card in this place; nothing is rebuilt when it is the same.
    // What belongs to the place (a report's expanded flag) is kept.
    void setCard(const CardData& card);
    const CardData& card() const { return m_card; }

    // Whether the card gets a header line: it has a title and its kind draws none of its own.
    static bool showsHeader(const CardData& card);
    // The header icon of a kind; empty for a kind without one.
    static QString iconFor(const QString& kind);
    // The label and value rows that a kind without a body of its own shows, in payload order.
    static std::vector<std::pair<QString, QString>> fallbackRows(const Json& payload);

private:
    void rebuild();
    QWidget* header();
    QWidget* body();
    QWidget* listBody();
    QWidget* fallbackBody();

    AppState& m_state;
    CardData m_card;
    ReportState m_report;
    QVBoxLayout* m_layout = nullptr;
};
