#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;

// The card bodies that show text, rows and tables: facts, comparison, checklist, summary,
// e-mail draft and event. Each reads only the payload.
namespace cards {

// The label and value of every usable "rows" entry of a facts card.
std::vector<std::pair<QString, QString>> factsPairs(const Json& payload);

struct ComparisonTable {
    QStringList headings;
    QList<QStringList> rows; // one cell per heading
    int highlight = -1;      // the row on the accent tint; -1 for none
};
ComparisonTable comparisonTable(const Json& payload);

// The "With" line of an event: a list of attendees joined by ", ", else the text form.
std::optional<QString> attendeesText(const Json& payload);

QWidget* factsBody(const Json& payload, QWidget* parent);
QWidget* comparisonBody(const Json& payload, QWidget* parent);
QWidget* checklistBody(const Json& payload, QWidget* parent);
QWidget* summaryBody(const Json& payload, QWidget* parent);
QWidget* emailDraftBody(const Json& payload, QWidget* parent);
QWidget* eventBody(const Json& payload, QWidget* parent);

} // namespace cards
