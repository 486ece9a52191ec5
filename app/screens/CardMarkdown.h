#pragma once

class AppState;
class QString;
class QWidget;

// Card bodies show markdown through the markdown view, which lives with the conversation. It
// hands its maker over here when the library loads, so that the cards need not reach into it.
namespace cardmarkdown {

using Maker = QWidget* (*)(AppState& state, const QString& markdown, QWidget* parent);

// Takes the maker; answers true so that it can initialise a constant.
bool setMaker(Maker maker);
// The markdown view of `markdown` in the card style; its text as it is when no maker was given.
QWidget* make(AppState& state, const QString& markdown, QWidget* parent);

} // namespace cardmarkdown
