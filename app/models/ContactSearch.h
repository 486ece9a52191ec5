#pragma once

#include "Contact.h"

#include <QList>
#include <QPair>
#include <optional>

// What to ask the contacts search: a question in plain words and two filters.
struct ContactQuery {
    QString text;                     // trimmed before sending; none sent when empty
    std::optional<QString> seniority; // "c_level", "vp", "director" or "manager"
    bool replyOwed = false;           // only people waiting for the user's reply
};

// The answer of a contacts search: the matches (at most the asked limit), how many there are in
// all, and how the service read the question. A failed search holds only its failure text.
struct ContactSearch {
    QList<Contact> contacts;
    qint64 total = 0;
    QList<QPair<QString, QString>> filters; // name and value; a list value joined by "/"
    std::optional<QString> error;

    bool operator==(const ContactSearch&) const = default;

    static ContactSearch fromJson(const Json& map);
};
