// Runs under faults: streams cut at random points, runs that stall, tokens that expire mid-run,
// and bursts of 401s. A seeded sequence of runs goes through one signed-in state against a fake
// service that keeps each run's whole event list and replays it from the client's "after".
#include "api/KeltoApi.h"
#include "api/RunStream.h"
#include "platform/PlatformRegistry.h"
#include "state/AppState.h"
#include "support/FakePreferenceStore.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <memory>

namespace {

const QString kStream = QStringLiteral("/api/threads/*/runs/stream");
const QString kRunRecord = QStringLiteral("/api/threads/*/runs/*");
const QString kReplay = QStringLiteral("/api/threads/*/runs/*/events");
const QString kRefresh = QStringLiteral("/api/auth/refresh");
const QString kItems = QStringLiteral("/api/items/*");

using Pieces = QList<FakeReply::Piece>;

enum class Fault {
    none,           // the stream arrives whole, in random pieces
    cut,            // the stream is cut at a random byte; the run goes on or has ended meanwhile
    stall,          // no answer text before the stall time; the run ends in the background
    background,     // the run announces "background" with events already behind it in the chunk
    expiredAtStart, // the token has expired when the run is sent
    expiredMidRun,  // the stream is cut and the token expires before the client asks about the run
    cutTwice,       // the stream and its replay are both cut
};

const char* faultName(Fault f) {
    switch (f) {
    case Fault::none:
        return "none";
    case Fault::cut:
        return "cut";
    case Fault::stall:
        return "stall";
    case Fault::background:
        return "background";
    case Fault::expiredAtStart:
        return "expired at start";
    case Fault::expiredMidRun:
        return "expired mid-run";
    case Fault::cutTwice:
        return "cut twice";
    }
    return "?";
}

// One run as the service keeps it: every event block, and which of them are events (comment
// blocks are not counted by either side).
struct ScriptedRun {
    QString id;
    Fault fault = Fault::none;
    QList<QByteArray> blocks;
    QList<bool> isEvent;
    QString answer; // the text the tokens add up to
    QString recordStatus = QStringLiteral("running");
    int recordCalls = 0;
    QList<int> replayAfter; // "after" of each replay request

    QByteArray bytes(int fromEvent = 0) const {
        QByteArray out;
        int seen = 0;
        for (int i = 0; i < blocks.size(); ++i) {
            if (seen >= fromEvent) out += blocks[i];
            if (isEvent[i]) ++seen;
        }
        return out;
    }
    // Events whose whole block lies in the first `length` bytes.
    int eventsWithin(qsizetype length) const {
        int events = 0;
        qsizetype at = 0;
        for (int i = 0; i < blocks.size(); ++i) {
            at += blocks[i].size();
            if (at > length) break;
            if (isEvent[i]) ++events;
        }
        return events;
    }
};

QByteArray eventBlock(const char* type, const Json& data, bool crlf) {
    QByteArray b =
        QByteArray("event: ") + type + "\ndata: " + QByteArray::fromStdString(data.dump()) + "\n\n";
    if (crlf) b.replace("\n", "\r\n");
    return b;
}

// The bytes cut into pieces at random offsets, inside blocks, "\r\n" pairs and UTF-8 sequences
// alike.
Pieces randomPieces(const QByteArray& bytes, QRandomGenerator& rng, int count) {
    QList<qsizetype> cuts;
    for (int i = 0; i < count - 1; ++i)
        cuts << qsizetype(rng.bounded(quint32(bytes.size() - 1))) + 1;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    Pieces pieces;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        pieces.append({bytes.mid(from, cut - from), int(rng.bounded(3))});
        from = cut;
    }
    pieces.append({bytes.mid(from), 0});
    return pieces;
}

// Events whose whole block the client had when the stream was cut; -1 when it is not cut.
int eventsBeforeCut(const ScriptedRun& run, const FakeReply& stream) {
    if (stream.dropAfterPieces <= 0) return -1;
    qsizetype sent = 0;
    for (int p = 0; p < stream.dropAfterPieces; ++p)
        sent += stream.pieces[p].data.size();
    return run.eventsWithin(sent);
}

} // namespace

class TstFaults : public TestCase, public StateTestBed {
    Q_OBJECT

    // The service's side of the session: the access token it accepts and the refresh token it
    // will exchange.
    QString validAccess;
    QString validRefresh;
    int issued = 1;
    QHash<QString, ScriptedRun> runs;
    // The first streams of the runs still to be sent, in order.
    QList<std::pair<QString, FakeReply>> streams;

    bool authorized(const FakeRequest& r) const {
        return r.header("Authorization") == "Bearer " + validAccess.toUtf8();
    }

    static FakeReply expired() { return FakeReply::json(Json{{"detail", "Token expired"}}, 401); }

    void serve() {
        service->respond("POST", kRefresh, [this](const FakeRequest& r) {
            if (QString::fromStdString(r.json().value("refresh_token", std::string())) != validRefresh)
                return FakeReply::json(Json{{"detail", "Refresh refused"}}, 401);
            ++issued;
            validAccess = QStringLiteral("a%1").arg(issued);
            validRefresh = QStringLiteral("r%1").arg(issued);
            return FakeReply::json(Json{{"access_token", json::toStd(validAccess)},
                                        {"refresh_token", json::toStd(validRefresh)}});
        });
        service->respond("POST", kStream, [this](const FakeRequest& r) {
            if (!authorized(r)) return expired();
            if (streams.isEmpty()) return FakeReply::json(Json{{"detail", "No run expected"}}, 500);
            const auto [id, reply] = streams.takeFirst();
            // The token runs out while the stream is being cut.
            if (runs[id].fault == Fault::expiredMidRun) validAccess = QStringLiteral("gone");
            return reply;
        });
        service->respond("GET", kRunRecord, [this](const FakeRequest& r) {
            if (!authorized(r)) return expired();
            const QString id = r.path.section(QLatin1Char('/'), 5, 5);
            if (!runs.contains(id)) return FakeReply::json(Json{{"detail", "Unknown run"}}, 404);
            ScriptedRun& run = runs[id];
            ++run.recordCalls;
            // A stalled run is still going when the poll first asks.
            if (run.fault == Fault::stall && run.recordCalls == 1)
                return FakeReply::json(Json{{"status", "running"}});
            return FakeReply::json(Json{{"status", json::toStd(run.recordStatus)}});
        });
        service->respond("GET", kReplay, [this](const FakeRequest& r) {
            if (!authorized(r)) return expired();
            const QString id = r.path.section(QLatin1Char('/'), 5, 5);
            if (!runs.contains(id)) return FakeReply::json(Json{{"detail", "Unknown run"}}, 404);
            ScriptedRun& run = runs[id];
            const int after = r.queryValue(QStringLiteral("after")).value_or(QStringLiteral("-1")).toInt();
            run.replayAfter << after;
            const QByteArray rest = run.bytes(after);
            FakeReply reply =
                FakeReply::sse({{rest.left(rest.size() / 2), 0}, {rest.mid(rest.size() / 2), 5}});
            if (run.fault == Fault::cutTwice && run.replayAfter.size() == 1) reply.dropAfterPieces = 1;
            return reply;
        });
    }

    ScriptedRun makeRun(int index, Fault fault, QRandomGenerator& rng) {
        static const char* words[] = {"the",   "plan", "costs", "12%",    "über",
                                      "naïve", "→",    "😀",     "résumé", "ok"};
        ScriptedRun run;
        run.id = QStringLiteral("run%1").arg(index);
        run.fault = fault;
        const bool crlf = rng.bounded(3) == 0;
        auto add = [&](const char* type, const Json& data) {
            run.blocks << eventBlock(type, data, crlf);
            run.isEvent << true;
        };
        add("metadata", Json{{"run_id", json::toStd(run.id)}});
        if (fault == Fault::stall || fault == Fault::background || rng.bounded(2)) {
            add("step", Json{{"event", "tool_start"}, {"tool", "web_search"}, {"label", "Searching"}});
        }
        if (fault == Fault::background) add("background", Json{{"reason", "Comparing prices"}});
        if (rng.bounded(2)) add("reasoning", Json{{"content", "Weighing it up."}});
        add("step", Json{{"event", "tool_end"}, {"tool", "web_search"}, {"ok", true}});
        const int tokens = 5 + int(rng.bounded(30));
        for (int t = 0; t < tokens; ++t) {
            if (rng.bounded(8) == 0) {
                run.blocks << QByteArray(crlf ? ": keep-alive\r\n\r\n" : ": keep-alive\n\n");
                run.isEvent << false;
            }
            const std::string word = std::string(words[rng.bounded(int(std::size(words)))]) + " ";
            add("token", Json{{"content", word}});
            run.answer += QString::fromStdString(word);
        }
        add("result", Json{{"status", "done"}, {"run_id", json::toStd(run.id)}});
        add("end", Json::object());
        return run;
    }

    // The first stream of the run as the fault shapes it.
    FakeReply firstStream(ScriptedRun& run, QRandomGenerator& rng) {
        const QByteArray all = run.bytes();
        // Asked about from the background, the run has ended by the second question.
        run.recordStatus = QStringLiteral("done");
        switch (run.fault) {
        case Fault::stall: {
            // The events before the first token, then nothing.
            int before = 0;
            while (!run.blocks[before].contains("token"))
                ++before;
            QByteArray head;
            for (int i = 0; i < before; ++i)
                head += run.blocks[i];
            FakeReply reply = FakeReply::sse({{head, 0}});
            reply.keepOpen = true;
            return reply;
        }
        case Fault::background:
            // Everything in one chunk: the events behind "background" arrive but are not taken.
            return FakeReply::sse({{all, 0}});
        case Fault::cut:
        case Fault::expiredMidRun:
        case Fault::cutTwice: {
            Pieces pieces = randomPieces(all, rng, 2 + int(rng.bounded(6)));
            if (pieces.size() < 2) return FakeReply::sse(pieces);
            FakeReply reply = FakeReply::sse(pieces);
            reply.dropAfterPieces = 1 + int(rng.bounded(quint32(pieces.size() - 1)));
            // The run went on after the cut, or had ended meanwhile.
            static const char* statuses[] = {"running", "queued", "done"};
            run.recordStatus = QString::fromLatin1(statuses[rng.bounded(3)]);
            return reply;
        }
        default:
            return FakeReply::sse(randomPieces(all, rng, 1 + int(rng.bounded(6))));
        }
    }

protected:
    void initEach() override {
        QVERIFY(start());
        service->setStrict(true);
        routeUnansweredLoads();
        validAccess = QStringLiteral("a1");
        validRefresh = QStringLiteral("r1");
        issued = 1;
        runs.clear();
        serve();
        makeState(false);
        state->api()->setTokens(validAccess, validRefresh);
        StateSetup::durations(*state).stall = 250;
        StateSetup::durations(*state).backgroundPoll = 30;
        const Thread thread{QStringLiteral("t1"), QStringLiteral("Trip plans"), QDateTime()};
        StateSetup::threads(*state) = {thread};
        StateSetup::currentThread(*state) = thread;
    }

private Q_SLOTS:
    void cleanup() { stop(); }

    // Each run must end with its whole answer exactly once, or (when even its replay was cut)
    // with an error under the part that arrived; nothing may stay streaming.
    void seededRuns() {
        constexpr quint32 seed = 20261214;
        constexpr int count = 60;
        QRandomGenerator rng(seed);
        QSignalSpy notices(state.get(), &AppState::notices);
        QHash<int, int> seen;
        QHash<int, int> seenWithQueue;

        for (int i = 0; i < count; ++i) {
            const Fault fault = Fault(rng.bounded(7));
            ++seen[int(fault)];
            ScriptedRun run = makeRun(i, fault, rng);
            const FakeReply stream = firstStream(run, rng);
            const int expectedAfter = eventsBeforeCut(run, stream);
            runs.insert(run.id, run);
            streams = {{run.id, stream}};
            // Now and then a second text waits in the queue behind the run (not behind a token
            // that runs out unnoticed, which would make its own refresh).
            std::optional<ScriptedRun> queued;
            if (fault != Fault::expiredMidRun && rng.bounded(4) == 0) {
                ++seenWithQueue[int(fault)];
                queued = makeRun(1000 + i, Fault::none, rng);
                runs.insert(queued->id, *queued);
                streams.append({queued->id, FakeReply::sse(randomPieces(queued->bytes(), rng, 3))});
            }
            if (fault == Fault::expiredAtStart) validAccess = QStringLiteral("gone");

            // Only the stall fault may reach the stall time: on a slow or busy machine the other
            // runs' recovery can take longer than a short stall time, and would then take the
            // background road instead of the one under test.
            StateSetup::durations(*state).stall = fault == Fault::stall ? 250 : 30000;

            const int refreshesBefore = service->count("POST", kRefresh);
            const int noticesBefore = int(notices.size());
            state->send(QStringLiteral("question %1").arg(i));
            const ChatMessagePtr answer = state->messages().last();
            if (queued) {
                state->send(QStringLiteral("and then %1").arg(i));
                QCOMPARE(state->sendQueue().size(), 1);
            }
            const QByteArray where = QByteArray("run ") + QByteArray::number(i) + " (" + faultName(fault) +
                                     ", seed " + QByteArray::number(seed) + ")";

            QTRY_VERIFY2_WITH_TIMEOUT(!answer->streaming,
                                      (where + " bg=" + QByteArray::number(answer->inBackground) +
                                       " count=" + QByteArray::number(answer->eventCount) +
                                       " calls=" + QByteArray::number(runs[run.id].recordCalls) +
                                       " replays=" + QByteArray::number(runs[run.id].replayAfter.size()) +
                                       " text=" + answer->text().toUtf8() +
                                       " runid=" + answer->runId.value_or("-").toUtf8())
                                          .constData(),
                                      15000);
            QTRY_VERIFY2_WITH_TIMEOUT(state->backgroundCount() == 0 &&
                                          !StateSetup::backgroundPollTimer(*state),
                                      where.constData(), 15000);
            if (queued) {
                // The queued text goes once the run is over; after a failed run, once resumed.
                if (answer->status == QStringLiteral("error")) {
                    QVERIFY2(state->queuePaused(), where.constData());
                    state->resumeQueue();
                }
                const qsizetype at = state->messages().indexOf(answer) + 2;
                QTRY_VERIFY2_WITH_TIMEOUT(state->messages().size() > at && !state->messages()[at]->streaming,
                                          where.constData(), 15000);
                QVERIFY2(state->messages()[at]->text() == queued->answer,
                         (where + ": queued answer " + state->messages()[at]->text().toUtf8() + " | " +
                          queued->answer.toUtf8() + " | " +
                          state->messages()[at]->status.value_or("none").toUtf8() + " " +
                          state->messages()[at]->error.value_or("-").toUtf8() + " bg " +
                          QByteArray::number(state->messages()[at]->inBackground) + " replays " +
                          QByteArray::number(runs[queued->id].replayAfter.size()))
                             .constData());
                QVERIFY2(state->messages()[at]->status == QStringLiteral("done"), where.constData());
                QVERIFY2(state->sendQueue().isEmpty() && !state->queuePaused(), where.constData());
                if (fault == Fault::stall || fault == Fault::background) {
                    // The run left the composer when it moved to the background: the queued
                    // text went then, not only once the run had ended.
                    const auto& log = service->requests();
                    qsizetype queuedSent = -1;
                    qsizetype replayed = -1;
                    for (qsizetype k = log.size() - 1; k >= 0; --k) {
                        if (queuedSent < 0 && log[k].method == "POST" &&
                            FakeService::matches(kStream, log[k].rawPath))
                            queuedSent = k;
                        if (log[k].method == "GET" && FakeService::matches(kReplay, log[k].rawPath) &&
                            log[k].path.contains(run.id + QLatin1Char('/')))
                            replayed = k;
                    }
                    QVERIFY2(queuedSent >= 0 && replayed >= 0 && queuedSent < replayed, where.constData());
                }
            }
            const ScriptedRun& kept = runs[run.id];

            // Nothing of any run is left streaming, and nothing holds the composer.
            for (const ChatMessagePtr& m : std::as_const(state->messages()))
                QVERIFY2(!m->streaming, where.constData());
            QVERIFY2(!state->live(), where.constData());

            // Whether the client saw the run's id and not yet its result when the stream broke:
            // only then can it ask about the run, and does it have anything to ask for.
            const bool cut = expectedAfter >= 0;
            const bool resultArrived = cut && expectedAfter >= run.isEvent.count(true) - 1;
            const bool asked = cut && expectedAfter >= 1 && !resultArrived;
            if (cut && expectedAfter == 0) {
                // Cut before the run's id arrived: nothing to ask about, so the answer ends in an
                // error, with nothing made up.
                QVERIFY2(answer->status == QStringLiteral("error"), where.constData());
                QVERIFY2(answer->textBlank() && !answer->runId, where.constData());
                QVERIFY2(kept.recordCalls == 0 && kept.replayAfter.isEmpty(), where.constData());
            } else if (fault == Fault::cutTwice && asked) {
                // Reconnected once only: an error under a part of the answer, never a repeated one.
                QVERIFY2(kept.replayAfter.size() == 1, where.constData());
                QVERIFY2(answer->status == QStringLiteral("error"), where.constData());
                QVERIFY2(answer->error.has_value(), where.constData());
                QVERIFY2(run.answer.startsWith(answer->text()), where.constData());
            } else {
                QVERIFY2(answer->text() == run.answer,
                         (where + ": " + answer->text().toUtf8() + " | " + run.answer.toUtf8() + " | " +
                          answer->status.value_or("none").toUtf8() + " " + kept.recordStatus.toUtf8())
                             .constData());
                QVERIFY2(answer->status == QStringLiteral("done"),
                         (where + ": " + answer->status.value_or("none").toUtf8() + " " +
                          answer->error.value_or("").toUtf8())
                             .constData());
                QVERIFY2(!answer->error, where.constData());
                QCOMPARE(answer->runId, run.id);
            }

            // A replay starts exactly after the events the client had.
            int replayFrom = -1;
            if (asked) {
                replayFrom = expectedAfter;
            } else if (fault == Fault::stall) {
                replayFrom = 0;
                while (!run.blocks[replayFrom].contains("token"))
                    ++replayFrom;
            } else if (fault == Fault::background) {
                replayFrom = 0;
                while (!run.blocks[replayFrom].startsWith("event: background"))
                    ++replayFrom;
                ++replayFrom;
            }
            if (replayFrom >= 0) {
                QVERIFY2(!kept.replayAfter.isEmpty() && kept.replayAfter.first() == replayFrom,
                         (where + ": after=" + QByteArray::number(kept.replayAfter.value(0, -1)) +
                          ", expected " + QByteArray::number(replayFrom))
                             .constData());
            } else {
                QVERIFY2(kept.replayAfter.isEmpty(), where.constData());
            }
            if (fault == Fault::stall || fault == Fault::background) {
                QVERIFY2(notices.size() == noticesBefore + 2, where.constData());
                QCOMPARE(notices.last().first().toString(), QStringLiteral("Done: Trip plans"));
            }

            const int refreshes = service->count("POST", kRefresh) - refreshesBefore;
            const bool expiring = fault == Fault::expiredAtStart || (fault == Fault::expiredMidRun && asked);
            QVERIFY2(refreshes == (expiring ? 1 : 0), where.constData());
            // A token that ran out unnoticed is the next run's 401.
            if (fault == Fault::expiredMidRun && !asked) validAccess = state->api()->accessToken().value();
            QVERIFY2(state->api()->accessToken() == validAccess, where.constData());
        }
        // Every kind of fault was met.
        QCOMPARE(seen.size(), 7);
        // Texts waited behind runs that moved to the background.
        QVERIFY(seenWithQueue.contains(int(Fault::stall)) && seenWithQueue.contains(int(Fault::background)));
        QVERIFY(!state->banner() || !state->banner()->contains(QStringLiteral("expired")));
    }

    // Calls and streams that all meet an expired token share one refresh, and each is then sent
    // once more with the new token.
    void burstOf401sRefreshesOnce_data() {
        QTest::addColumn<bool>("refreshHeld");
        QTest::newRow("refresh answered at once") << false;
        QTest::newRow("refresh answered after every 401") << true;
    }

    void burstOf401sRefreshesOnce() {
        QFETCH(bool, refreshHeld);
        service->respond("GET", kItems, [this](const FakeRequest& r) {
            return authorized(r) ? FakeReply::json(Json{{"ok", true}}) : expired();
        });
        ScriptedRun run;
        run.id = QStringLiteral("r9");
        run.blocks = {eventBlock("token", Json{{"content", "Hi"}}, false),
                      eventBlock("end", Json::object(), false)};
        run.isEvent = {true, true};
        runs.insert(run.id, run);
        if (refreshHeld) {
            service->respond("POST", kRefresh, nullptr);
            service->route("POST", kRefresh,
                           FakeReply::json(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}).held());
        }
        validAccess = QStringLiteral("a2"); // a1 has expired

        constexpr int calls = 10;
        int succeeded = 0;
        for (int i = 0; i < calls; ++i) {
            state->api()->get(QStringLiteral("/api/items/%1").arg(i), state.get(),
                              [&](ApiResult<Json> result) {
                                  if (result.ok() && result.value().value("ok", false)) ++succeeded;
                              });
        }
        QStringList streamed;
        int streamsDone = 0;
        for (int i = 0; i < 2; ++i) {
            RunStream* stream = state->api()->replayRun(QStringLiteral("t1"), run.id, 0);
            stream->follow(
                state.get(), [&](const SseEvent& e) { streamed << e.type; }, [&](const ApiException&) {},
                [&] { ++streamsDone; });
        }
        if (refreshHeld) {
            QTRY_COMPARE(service->heldCount(), 1);
            // Hold the refresh until every first attempt has had its 401.
            QTRY_COMPARE(service->requests().size(), calls + 2 + 1);
            service->release();
        }
        QTRY_COMPARE(succeeded, calls);
        QTRY_COMPARE(streamsDone, 2);
        QCOMPARE(streamed, (QStringList{"token", "end", "token", "end"}));
        QCOMPARE(service->count("POST", kRefresh), 1);
        QCOMPARE(service->count("GET", kItems), 2 * calls);
        QCOMPARE(state->api()->accessToken(), QStringLiteral("a2"));
        QVERIFY(state->api()->refreshToken());
    }
};

QTEST_GUILESS_MAIN(TstFaults)
#include "tst_faults.moc"
