#pragma once

#include "api/ApiResult.h"
#include "base/LoadStatus.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

// The untyped half of Loader: its status, the serial that lets the latest request win, and the
// signal. Templates cannot declare signals.
class LoaderBase : public QObject {
    Q_OBJECT
public:
    explicit LoaderBase(QObject* parent = nullptr)
        : QObject(parent) {}

    const LoadStatus& status() const { return m_status; }
    // The failure of the last load while failed: views that show the status or the detail read it.
    const std::optional<ApiException>& failure() const { return m_failure; }
    // A request of this lane is waiting for its answer.
    bool pending(int lane = 0) const { return m_lanes.value(lane).pending; }

Q_SIGNALS:
    void changed();

protected:
    // Starts a request in a lane: the serial of it. The record shown stays.
    quint64 begin(int lane) {
        Lane& state = m_lanes[lane];
        state.pending = true;
        m_status = {LoadStatus::Phase::loading};
        const quint64 serial = ++state.serial;
        Q_EMIT changed();
        return serial;
    }
    bool isLatest(int lane, quint64 serial) const { return m_lanes.value(lane).serial == serial; }
    void succeed(int lane) {
        m_lanes[lane].pending = false;
        m_failure.reset();
        m_status = {anyPending() ? LoadStatus::Phase::loading : LoadStatus::Phase::ready};
        Q_EMIT changed();
    }
    // A record put in place by hand: every request still on its way was asked before it, so none
    // of their answers may replace it.
    void supersede() {
        for (Lane& lane : m_lanes) {
            ++lane.serial;
            lane.pending = false;
        }
        m_failure.reset();
        m_status = {LoadStatus::Phase::ready};
        Q_EMIT changed();
    }
    void fail(int lane, ApiException failure) {
        m_lanes[lane].pending = false;
        m_status = anyPending() ? LoadStatus{LoadStatus::Phase::loading}
                                : LoadStatus{LoadStatus::Phase::failed, failure.text()};
        m_failure = std::move(failure);
        Q_EMIT changed();
    }

private:
    struct Lane {
        quint64 serial = 0;
        bool pending = false;
    };
    bool anyPending() const {
        for (const Lane& lane : m_lanes)
            if (lane.pending) return true;
        return false;
    }

    LoadStatus m_status;
    std::optional<ApiException> m_failure;
    QHash<int, Lane> m_lanes;
};

// A screen's own data: one typed record fetched on request. It is the context of its calls, so an
// answer for a loader that is gone (its screen closed) runs nothing. Of overlapping requests the
// latest wins, whatever order the answers come in. A reload keeps the record shown until the new
// one arrives; a failed reload keeps it too, next to the failure. Requests of different kinds that
// each bring the whole record (a load and a rewrite) go in lanes of their own: each lane's latest
// answer counts, the last to arrive gives the record, and the loader is loading while any lane
// waits.
//
//     auto* loader = new Loader<Campaign>([&state, id](QObject* ctx, auto done) {
//         network::loadCampaign(state, id, ctx, std::move(done));
//     }, this);
//     connect(loader, &LoaderBase::changed, binding, &ViewBinding::request);
template <typename T> class Loader : public LoaderBase {
public:
    using Done = std::function<void(ApiResult<T>)>;
    using Fetch = std::function<void(QObject* context, Done done)>;

    explicit Loader(Fetch fetch, QObject* parent = nullptr)
        : LoaderBase(parent)
        , m_fetch(std::move(fetch)) {}

    const std::optional<T>& record() const { return m_record; }

    void reload() { reloadIn(0); }
    // A reload after which `then` runs once its answer has arrived, taken or dropped for a later
    // request's (while the loader lives): what a view does when the work that needed it is done.
    void reloadThen(std::function<void()> then) { reloadIn(0, std::move(then)); }

protected:
    void reloadIn(int lane, std::function<void()> then = {}) {
        const quint64 serial = begin(lane);
        m_fetch(this,
                [guard = QPointer<Loader>(this), lane, serial, then = std::move(then)](ApiResult<T> result) {
                    if (!guard) return;
                    if (guard->isLatest(lane, serial)) {
                        if (result) {
                            guard->m_record = std::move(result).value();
                            guard->succeed(lane);
                        } else {
                            guard->fail(lane, result.error());
                        }
                    }
                    // A view that went on the changed notice may be gone by now.
                    if (then && guard) then();
                });
    }

public:
    // Puts a record in place without a request: what an operation that answers with the whole
    // record (a save) gives back. It wins over every request still on its way; their `then` work
    // still runs when their answers arrive. To show the state after an action, reload instead: a
    // record fetched by hand could be older than one a reload already brought.
    void setRecord(T record) {
        m_record = std::move(record);
        supersede();
    }

private:
    Fetch m_fetch;
    std::optional<T> m_record;
};
