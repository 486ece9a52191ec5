#pragma once

#include "base/Json.h"

#include <QString>
#include <QVariantMap>
#include <map>
#include <vector>

// The remembered answers of one form. A value is a text, a flag, a QDate, or none (an invalid
// QVariant); an entry holding none still counts as present.
struct FormAnswer {
    QVariantMap values;
    // Set once the form's message was handed over without failure; never cleared.
    bool submitted = false;
};

// Every form's answers for the life of the process, by form key. Entries are never removed, so a
// reference to one stays valid.
std::map<QString, FormAnswer>& formMemory();

// One field description of a form, read once.
struct FormField {
    QString name;
    QString label; // "label", else the name
    QString type;  // "text" when missing
    bool required = false;
    Json description;

    static FormField from(const Json& description);
    bool isTextKind() const;
};

struct FormOption {
    QString label;
    QString value;
    bool operator==(const FormOption&) const = default;
};

// The choices of a "select" field, in order.
std::vector<FormOption> formOptions(const Json& field);
// The text a stored value stands for in the message and the answered view; empty for none.
QString formValueText(const Json& field, const QVariant& value);
// The answer message: the title, then "- label: value" for every field with a value text.
QString formMessage(const QString& title, const std::vector<Json>& fields, const QVariantMap& values);
// Whether a trimmed text reads as a number: a whole number (decimal or 0x hexadecimal), a real
// number with optional point and exponent, NaN or Infinity, each with an optional sign.
bool readsAsNumber(const QString& text);
// A date as YYYY-MM-DD, the year padded to four digits.
QString formDateText(const QDate& date);
