/*
 * Converts strings to and from button label form and turns ids into words, each time on a copy.
 */
#include "LabelText.h"

namespace ui {

QString literalLabel(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString shownLabel(const QString& label) {
    QString out = label;
    return out.replace(QLatin1String("&&"), QLatin1String("&"));
}

QString idLabel(const QString& id) {
    QString words =
        QString(id).replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    words = words.simplified();
    // An id made only of separators, such as "_-", is empty by now and has no first character.
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    return words;
}

} // namespace ui
