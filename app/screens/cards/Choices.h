#pragma once

#include "base/Json.h"

#include <QString>
#include <QWidget>

class AppState;

// The question of a "choices" card and one button per option. A press sends the option as the
// user's next message; the buttons are off, with "Answered" under them, while not interactive.
class Choices : public QWidget {
    Q_OBJECT
public:
    Choices(AppState& state, const Json& payload, bool interactive, QWidget* parent = nullptr);

    struct Option {
        QString label;
        QString value;
    };
    // An option map gives its "label" and its "value" (the label when absent); any other value
    // is an option whose label and value are its text form.
    static Option optionOf(const Json& option);
};
