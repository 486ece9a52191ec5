#pragma once

#include <QString>

// A suggested follow-up question.
struct Followup {
    QString label;
    QString prompt;
};
