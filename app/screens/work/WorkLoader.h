#pragma once

#include "models/WorkLists.h"
#include "state/Loader.h"

class AppState;

// The work screen's data: its four lists, loaded one after the other, then the inbox reload. A
// list that fails loads empty, so the work load never ends failed.
class WorkLoader : public Loader<WorkLists> {
public:
    WorkLoader(AppState& state, QObject* parent);

    // The lists shown: empty before the first answer.
    const WorkLists& lists() const;
};
