#pragma once

#include "models/WorkLists.h"
#include "ui/LoadStatus.h"

#include <QObject>

class AppState;

// The work screen's data: its four lists, loaded one after the other, then the inbox reload. It
// is the context of its calls, so answers for a closed screen go nowhere. A later reload wins over
// one still running. A list that fails loads empty, so the work load never ends failed.
class WorkLoader : public QObject {
    Q_OBJECT
public:
    WorkLoader(AppState& state, QObject* parent);

    const WorkLists& lists() const { return m_lists; }
    const LoadStatus& status() const { return m_status; }
    void reload();

Q_SIGNALS:
    void changed();

private:
    AppState& m_state;
    WorkLists m_lists;
    LoadStatus m_status;
    quint64 m_serial = 0;
};
