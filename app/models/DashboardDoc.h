#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One category's dashboard document, read once from the service's map. Every key is optional; a
// text is read in its text form (a number shows its digits), a list keeps only its maps. Section
// payloads stay loose maps: each section kind reads its own.
struct DashboardDoc {
    // One to-do row.
    struct Action {
        QString text;
        QString question; // the "prompt", or the text when it has none
        QString severity; // "high", "medium" or another text; "medium" when missing or null
        QString due;      // as written; shown only when it parses
        bool operator==(const Action&) const = default;
    };
    // One suggested question.
    struct Prompt {
        QString label;
        QString question; // the "prompt", or the label when it has none
        bool operator==(const Prompt&) const = default;
    };
    struct Section {
        QString kind; // "" when missing
        QString title;
        QString subtitle; // the payload's "subtitle"
        Json payload;     // a map; an empty one when missing or not a map
        bool operator==(const Section&) const = default;
    };
    struct Narrative {
        QString overview;
        std::optional<QDateTime> written; // local time; none when missing or unreadable
        bool stale = false;               // only the JSON value true
        QList<Action> actions;
        bool operator==(const Narrative&) const = default;
    };
    // One cell of the page's grid: its kind and, for a section cell, the section. `key` names the
    // cell across documents (the kind and how many cells of that kind stand before it).
    struct Cell {
        QString kind;
        QString key;
        std::optional<Section> section;
    };

    QString title; // "Dashboard" when missing or empty
    QString icon;
    bool hasData = false; // only the JSON value true
    QString headline;
    std::optional<Narrative> narrative; // none when missing or not a map
    QList<Action> actions;
    QList<Section> sections;
    QList<Prompt> prompts;
    QString emptyHint;

    bool operator==(const DashboardDoc&) const = default;

    // None for anything but a map.
    static std::optional<DashboardDoc> read(const Json& value);

    bool stale() const { return narrative && narrative->stale; }
    // The to-do list: the narrative's own when it is not stale and has one, else the document's.
    QList<Action> todo() const;
    // The cells in order: leading source and hero sections (each hero followed by the first
    // compare section left), the to-do list, the overview, then the other sections.
    QList<Cell> cells() const;
};
