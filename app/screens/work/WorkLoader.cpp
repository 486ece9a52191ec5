#include "WorkLoader.h"

#include "state/AppState.h"

#include <QPointer>

WorkLoader::WorkLoader(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state) {}

void WorkLoader::reload() {
    const quint64 serial = ++m_serial;
    m_status = {};
    Q_EMIT changed();
    m_state.loadWorkScreen(this, [this, serial](WorkLists lists) {
        if (serial != m_serial) return;
        m_state.loadNotifications([guard = QPointer<WorkLoader>(this), serial, lists = std::move(lists)] {
            if (!guard || serial != guard->m_serial) return;
            guard->m_lists = lists;
            guard->m_status = {LoadStatus::Phase::ready};
            Q_EMIT guard->changed();
        });
    });
}
