#pragma once

#include "models/SlashCommand.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The slash and the word typed right before the caret ("/re" in "ask /re|"): a "/" at the start
// of the text or after whitespace, followed only by ASCII letters, digits, "_" and "-". None when
// the caret is outside the text or no such word ends at it.
std::optional<QString> slashQueryAt(const QString& text, qsizetype caret);

// The commands for a query: with an empty word all of them; otherwise those whose command starts
// with the word, then those whose command or label contains it, each group in list order.
QList<SlashCommand> filterCommands(const QList<SlashCommand>& commands, const QString& query);

// The query before the caret replaced by the prompt and one blank: the new caret and the new
// text. Without a query at the caret, both come back unchanged.
std::pair<qsizetype, QString> insertCommand(const QString& text, qsizetype caret, const QString& prompt);
