#include "IdeasScreen.h"

#include "state/AppState.h"

IdeasScreen::IdeasScreen(AppState* state, QWidget* parent)
    : PageFrame(QStringLiteral("Ideas"), parent) {
    setObjectName(QStringLiteral("ideasScreen"));
    state->loadIdeas();
}
