#pragma once

#include "base/Json.h"

#include <QString>

// The past-tense note an answer shows for a client action. Absent arguments read as empty
// texts; it never fails.
QString describeClientAction(const QString& action, const Json& args);

// "highlight_category" style ids as words: split at "_" and "-", each piece capitalised.
QString titleForm(const QString& text);
