/*
 * Loads the category catalogue, follows a browser sign-in until the new account shows up, and
 * fetches the slash commands once for many callers. A watch alternates between a single-shot timer
 * and a status request until the account count grows, the misses run out or the session ends.
 * Growth reloads the catalogue before anything is announced. The catalogue also supplies the count
 * a watch starts from, so it should be loaded before a watch begins.
 */
#include "AppStatePrivate.h"
#include "CallAnswers.h"

#include "api/Endpoints.h"

#include <QTimer>
#include <memory>

// The category and connector catalogue, connecting and disconnecting outside apps, watching a
// sign-in that finishes in the browser, and the slash commands of the composer.

namespace {

void finish(const std::function<void()>& done) {
    if (done) done();
}

} // namespace

// State of one watch, shared by the timer's slot and by answers still under way, so it stays valid
// after the timer is gone.
struct AppState::Private::ConnectionWatch {
    QString slug;
    QString name;
    // Accounts the catalogue listed when the watch began; only a higher count ends the wait with
    // success.
    qint64 knownAccounts = 0;
    int misses = 0;
    QTimer* timer = nullptr;
    std::function<void()> done;
    // Set once by endWatch. Late answers check it and return, since the timer may be deleted by
    // then.
    bool over = false;
};

// --- Catalogue -------------------------------------------------------------------------------------

void AppState::loadConnectors(std::function<void()> done) {
    const auto user = d->m_userId;
    using Loaded = std::optional<QList<CategoryInfo>>;
    // Read off the window's thread, where the parser left it. A malformed category fails the whole
    // load and the old catalogue stays.
    d->m_api->getRecord<Loaded>(
        endpoints::connectors(), std::nullopt, this,
        [](const json::Answer& answer) -> Loaded {
            try {
                return answer.read([](const auto& root) -> Loaded {
                    if (!root.is_object()) return std::nullopt;
                    const auto list = json::find(root, "categories");
                    if (!list || !list->is_array()) return std::nullopt;
                    return json::readFirst<CategoryInfo>(*list, calls::keptRecords,
                                                         [](const auto& item) -> std::optional<CategoryInfo> {
                                                             return CategoryInfo::fromJson(item);
                                                         });
                });
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        guarded<Loaded>([this, user, done](std::optional<Loaded> answer) {
            // A failed load, an unreadable answer or a changed session leaves the catalogue
            // untouched, yet done still runs so that the caller is not left waiting.
            if (!answer || !*answer || !d->sameSession(user)) return finish(done);
            d->m_categories = std::move(**answer);
            notify(Change::categories);
            finish(done);
        }));
}

// Takes the first connector with this slug and does not add up repeats in other categories; an
// unknown slug gives 0.
int AppState::Private::activeCount(const QString& slug) const {
    for (const auto& category : m_categories)
        for (const auto& connector : category.connectors)
            if (connector.slug == slug) return static_cast<int>(connector.accounts.size());
    return 0;
}

// --- Connection watch ------------------------------------------------------------------------------

void AppState::watchConnection(const QString& slug, const QString& name, std::function<void()> done) {
    // One watch per slug: a second call starts nothing, and its done runs at once instead of
    // waiting for the first watch.
    if (d->m_watchedConnections.contains(slug)) return finish(done);
    d->m_watchedConnections.insert(slug);

    auto watch = std::make_shared<Private::ConnectionWatch>();
    watch->slug = slug;
    watch->name = name;
    watch->knownAccounts = d->activeCount(slug);
    watch->done = std::move(done);
    watch->timer = new QTimer(this);
    watch->timer->setSingleShot(true);
    // The slot holds the watch and the watch holds only a plain pointer to the timer, so deleting
    // the timer drops the slot and its share of the watch.
    connect(watch->timer, &QTimer::timeout, this, [this, watch] { d->pollConnection(watch); });
    // The watch ends at sign-out, not at its next poll, so a quick sign-in again cannot inherit it.
    connect(this, &AppState::signedOut, watch->timer, [this, watch] { d->endWatch(watch); });
    d->m_connectionWatches.insert(slug, watch);
    d->scheduleWatchPoll(watch);
}

void AppState::Private::scheduleWatchPoll(const std::shared_ptr<ConnectionWatch>& watch) {
    if (watch->over) return;
    // With connectionWatchTicks at 3, polls go out at 0, 1 and 2 misses; the third miss brings the
    // count to 3 and ends the watch with the notice.
    if (watch->misses >= m_durations.connectionWatchTicks) {
        Q_EMIT q->notices(watch->name + QStringLiteral(": still waiting for the sign-in to finish"));
        return endWatch(watch);
    }
    watch->timer->start(m_durations.connectionWatch);
}

void AppState::Private::pollConnection(const std::shared_ptr<ConnectionWatch>& watch) {
    if (watch->over) return;
    if (m_disposed || !m_api->accessToken()) return endWatch(watch);
    m_api->get(endpoints::integrationStatus(watch->slug), q,
               q->guarded<Json>([this, watch](std::optional<Json> status) {
                   if (watch->over) return;
                   bool grew = false;
                   if (status && json::onlyTrue(*status, "connected")) {
                       const Json* count = json::find(*status, "active_count");
                       // A missing count stands for one account and a count that is no number for
                       // -1, which can never exceed the known accounts. With 0 known, a missing
                       // count gives 1 and succeeds; with 1 known it does not.
                       const qint64 accounts = !count ? 1 : count->is_number() ? json::truncate(*count) : -1;
                       // A second account of an app already connected counts only when it adds one.
                       grew = accounts > watch->knownAccounts;
                   }
                   if (!grew) {
                       // A failed request counts as a miss just like an unchanged account count,
                       // so errors cannot prolong the watch forever.
                       ++watch->misses;
                       return scheduleWatchPoll(watch);
                   }
                   // The slug stays taken during this reload, so no second watch can start for it.
                   // The callback also runs when the reload fails, and the connection is announced
                   // all the same.
                   q->loadConnectors([this, watch] {
                       if (watch->over) return;
                       Q_EMIT q->notices(watch->name + QStringLiteral(" connected"));
                       if (watch->slug == QLatin1String("gmail")) q->startMailSync();
                       // While an answer is streaming, the first-look message is left out, not
                       // queued for later.
                       if (!q->streaming()) {
                           q->send(QStringLiteral("My ") + watch->name +
                                   QStringLiteral(
                                       " account is connected now. Take a quick first look and tell me what "
                                       "is there and what needs my attention today. Keep it short."));
                       }
                       endWatch(watch);
                   });
               }));
}

void AppState::Private::endWatch(const std::shared_ptr<ConnectionWatch>& watch) {
    if (watch->over) return;
    // Set before anything else, so a nested call from done returns at once and done runs only
    // once.
    watch->over = true;
    watch->timer->stop();
    watch->timer->deleteLater();
    // Only the watch that owns the slug frees it.
    if (m_connectionWatches.value(watch->slug) == watch) {
        m_connectionWatches.remove(watch->slug);
        m_watchedConnections.remove(watch->slug);
    }
    // Runs last, when the slug is free again, so done may start a new watch for the same app.
    if (watch->done) watch->done();
}

// --- Connect and disconnect ------------------------------------------------------------------------

// --- Slash commands --------------------------------------------------------------------------------

void AppState::loadCommands(std::function<void(QList<SlashCommand>)> done) {
    if (d->m_commandsCache) {
        if (done) done(*d->m_commandsCache);
        return;
    }
    // A waiter stands for the load in flight, so there is always one while it runs.
    const bool inFlight = !d->m_commandsLoading.empty();
    d->m_commandsLoading.push_back(done ? std::move(done) : [](QList<SlashCommand>) {});
    // Later callers only join the waiters; the first caller's request answers them all.
    if (inFlight) return;

    d->m_api->commands(calls::keptRecords, this, [this](ApiResult<std::vector<Json>> result) {
        QList<SlashCommand> loaded;
        if (result.ok()) {
            try {
                for (const Json& item : result.value()) {
                    SlashCommand command = SlashCommand::fromJson(item);
                    // Entries without a leading slash are dropped, while one that throws empties
                    // the whole list.
                    if (command.command.startsWith(QLatin1Char('/'))) loaded.append(std::move(command));
                }
            } catch (const std::exception&) {
                loaded.clear();
            }
        }
        d->m_commandsCache = loaded;
        // The waiters are moved out after the cache is set: one that calls loadCommands again is
        // served from the cache and cannot change the list being walked.
        auto waiters = std::move(d->m_commandsLoading);
        d->m_commandsLoading.clear();
        for (auto& waiter : waiters)
            waiter(loaded);
    });
}
