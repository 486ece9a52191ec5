/*
 * Turns form descriptions and stored answers into plain text. `FormField::from` and `formOptions`
 * read the JSON, `formValueText` makes one answer readable, and `formMessage` joins the answers
 * under the title. The answers themselves live in the process-wide map behind `formMemory`.
 */
#include "FormAnswer.h"

#include "CardParts.h"
#include "ui/Texts.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// The text form of a stored value.
QString storedText(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QDate) return formDateText(value.toDate());
    return value.toString();
}

} // namespace

std::map<QString, FormAnswer>& formMemory() {
    static std::map<QString, FormAnswer> memory;
    return memory;
}

FormField FormField::from(const Json& description) {
    FormField field;
    field.description = description;
    field.name = cards::textOr(description, "name");
    field.label = cards::textOr(description, "label", field.name);
    field.type = cards::textOr(description, "type", QStringLiteral("text"));
    field.required = json::onlyTrue(description, "required");
    return field;
}

// Unknown types count as text too, since only the three kinds with their own controls are ruled
// out.
bool FormField::isTextKind() const {
    return type != QLatin1String("toggle") && type != QLatin1String("date") &&
           type != QLatin1String("select");
}

std::vector<FormOption> formOptions(const Json& field) {
    std::vector<FormOption> options;
    for (const Json& entry : cards::listAt(field, "options")) {
        if (!entry.is_object()) {
            // A bare entry such as "Red" serves as both label and value.
            const QString text = json::valueText(entry);
            options.push_back({text, text});
            continue;
        }
        const auto label = cards::optText(entry, "label");
        const auto value = cards::optText(entry, "value");
        // Label and value stand in for each other: an entry with only the value "m" is shown as
        // "m", and one with only a label stores that label. With neither, both are empty.
        options.push_back(
            {label.value_or(value.value_or(QString())), value.value_or(label.value_or(QString()))});
    }
    return options;
}

QString formValueText(const Json& field, const QVariant& value) {
    if (!value.isValid()) return {};
    const FormField f = FormField::from(field);
    if (f.type == QLatin1String("toggle"))
        return value.typeId() == QMetaType::Bool && value.toBool() ? QStringLiteral("Yes")
                                                                   : QStringLiteral("No");
    if (f.type == QLatin1String("select")) {
        const QString text = storedText(value);
        // The stored value is mapped back to its label; a value that matches no option is shown as
        // it is.
        for (const FormOption& option : formOptions(field))
            if (option.value == text) return option.label;
        return text;
    }
    if (f.type == QLatin1String("date") || value.typeId() != QMetaType::QString) return storedText(value);
    return value.toString().trimmed();
}

QString formMessage(const QString& title, const std::vector<Json>& fields, const QVariantMap& values) {
    QStringList lines{title};
    for (const Json& field : fields) {
        const FormField f = FormField::from(field);
        const QString text = formValueText(field, values.value(f.name));
        // Unanswered fields are left out of the message, and so are texts that are blank after
        // trimming. A toggle with a stored flag stays, as "Yes" or "No".
        if (text.isEmpty()) continue;
        lines << QStringLiteral("- ") + f.label + QStringLiteral(": ") + text;
    }
    return lines.join(u'\n');
}

bool readsAsNumber(const QString& text) {
    // Both patterns are anchored, so the whole text must match: "-0x1F", ".5", "5." and "1e5"
    // pass, while "1,5", "12 kg" and an empty text do not.
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?(?:[0-9]+|0[xX][0-9a-fA-F]+)$)"));
    static const QRegularExpression real(
        QStringLiteral(R"(^[+-]?(?:NaN|Infinity|(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)$)"));
    return whole.match(text).hasMatch() || real.match(text).hasMatch();
}

QString formDateText(const QDate& date) {
    // The year is padded on its own, so 5 March 987 gives "0987-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(QString::number(date.year()).rightJustified(4, u'0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
