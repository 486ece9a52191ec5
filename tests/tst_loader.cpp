/*
 * Replays loads, failures, hand-set records and late answers against a Loader<QString> and checks
 * the state it ends in. No real request is made: PendingFetches keeps the callback of each
 * request, and a test runs it later by number, so answers can come in any order. The table rows
 * are short scripts that states() plays on a new loader before it compares phase, record, error
 * and failure. The other tests cover the change signal, work queued behind a reload, the owner's
 * destruction and the context handed to the fetch.
 */
#include "state/Loader.h"
#include "support/TestCase.h"

#include <QSignalSpy>
#include <memory>
#include <vector>

namespace {

// A fetch whose answers the test hands out in any order, by request number.
struct PendingFetches {
    // The index is the request number, counted from 0 in the order of the fetches. Answering
    // removes nothing, so later numbers stay valid.
    std::vector<Loader<QString>::Done> waiting;
    Loader<QString>::Fetch fetch() {
        // The lambda holds this, so the PendingFetches must stay in place and outlive every fetch;
        // the tests declare it before the loader.
        return [this](QObject*, Loader<QString>::Done done) { waiting.push_back(std::move(done)); };
    }
    // at() throws for a request that was never made, so a wrong number in a script fails the test.
    void answer(size_t request, ApiResult<QString> result) { waiting.at(request)(std::move(result)); }
};

// One step of a script: a reload, a record set by hand (`text`), or the answer to request
// `request` (text, or a failure with that detail when `fails`).
struct Step {
    // The rows fill these fields by position, so their order matters. A set step writes 0 for the
    // request just to reach the text.
    enum Kind { reload, set, answer } kind;
    size_t request = 0;
    QString text{};
    bool fails = false;
};

} // namespace

// QFETCH and addColumn need the type registered with Qt's meta-type system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(LoadStatus::Phase)

class TstLoader : public TestCase {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with states() through the _data suffix, and the column names must match
    // the QFETCH names there.
    void states_data() {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<LoadStatus::Phase>("phase");
        QTest::addColumn<QString>("record"); // "-" for none
        QTest::addColumn<QString>("error");

        using S = Step;
        QTest::newRow("before any request") << std::vector<Step>{} << LoadStatus::Phase::idle << "-"
                                            << "";
        QTest::newRow("first load waiting")
            << std::vector<Step>{{S::reload}} << LoadStatus::Phase::loading << "-"
            << "";
        QTest::newRow("first load ok")
            << std::vector<Step>{{S::reload}, {S::answer, 0, "one"}} << LoadStatus::Phase::ready << "one"
            << "";
        // The expected error joins the 404 that states() puts in each failure with the step's
        // text.
        QTest::newRow("first load failed with the service's text")
            << std::vector<Step>{{S::reload}, {S::answer, 0, "No such campaign", true}}
            << LoadStatus::Phase::failed << "-"
            << "HTTP 404: No such campaign";
        QTest::newRow("reload keeps the shown record")
            << std::vector<Step>{{S::reload}, {S::answer, 0, "one"}, {S::reload}}
            << LoadStatus::Phase::loading << "one"
            << "";
        QTest::newRow("failed reload keeps the shown record")
            << std::vector<Step>{{S::reload},
                                 {S::answer, 0, "one"},
                                 {S::reload},
                                 {S::answer, 1, "down", true}}
            << LoadStatus::Phase::failed << "one"
            << "HTTP 404: down";
        // The reloads make requests 0 and 1. Answer 1 brings "new" and ends the loading; answer 0
        // is older, so "old" is dropped.
        QTest::newRow("of two reloads the latest wins, answering first")
            << std::vector<Step>{{S::reload}, {S::reload}, {S::answer, 1, "new"}, {S::answer, 0, "old"}}
            << LoadStatus::Phase::ready << "new"
            << "";
        QTest::newRow("an older failure arriving last changes nothing")
            << std::vector<Step>{{S::reload}, {S::reload}, {S::answer, 1, "new"}, {S::answer, 0, "x", true}}
            << LoadStatus::Phase::ready << "new"
            << "";
        // Request 1 is still open, so the answer to request 0 neither shows its text nor leaves
        // the loading phase.
        QTest::newRow("the older answer alone does not end the latest request")
            << std::vector<Step>{{S::reload}, {S::reload}, {S::answer, 0, "old"}}
            << LoadStatus::Phase::loading << "-"
            << "";
        QTest::newRow("a record set while an older reload waits survives that reload's answer")
            << std::vector<Step>{{S::reload},
                                 {S::answer, 0, "one"},
                                 {S::reload},
                                 {S::set, 0, "mine"},
                                 {S::answer, 1, "old"}}
            << LoadStatus::Phase::ready << "mine"
            << "";
        QTest::newRow("a record set before the first answer ends the waiting, whatever comes")
            << std::vector<Step>{{S::reload}, {S::set, 0, "mine"}, {S::answer, 0, "x", true}}
            << LoadStatus::Phase::ready << "mine"
            << "";
        QTest::newRow("a record set clears the last failure")
            << std::vector<Step>{{S::reload}, {S::answer, 0, "x", true}, {S::set, 0, "mine"}}
            << LoadStatus::Phase::ready << "mine"
            << "";
        // Setting a record makes no fetch, so the reload after it is request 0.
        QTest::newRow("a reload after a record set wins again")
            << std::vector<Step>{{S::set, 0, "mine"}, {S::reload}, {S::answer, 0, "new"}}
            << LoadStatus::Phase::ready << "new"
            << "";
    }

    void states() {
        QFETCH(std::vector<Step>, steps);
        QFETCH(LoadStatus::Phase, phase);
        QFETCH(QString, record);
        QFETCH(QString, error);

        PendingFetches fetches;
        Loader<QString> loader(fetches.fetch());
        // Only the state after the last step is compared, so an intermediate state needs its own
        // shorter row.
        for (const Step& step : steps) {
            if (step.kind == Step::reload) {
                loader.reload();
            } else if (step.kind == Step::set) {
                loader.setRecord(step.text);
            } else if (step.fails) {
                fetches.answer(step.request, ApiException(404, step.text));
            } else {
                fetches.answer(step.request, step.text);
            }
        }
        QCOMPARE(loader.status().phase, phase);
        // "-" stands for an empty optional, so no row can use it as a real record text.
        QCOMPARE(loader.record().value_or(QStringLiteral("-")), record);
        QCOMPARE(loader.status().error, error);
        QCOMPARE(loader.failure().has_value(), !error.isEmpty());
    }

    // Each change of status is told once, so a view refreshes once per step.
    void tellsEachChange() {
        PendingFetches fetches;
        Loader<QString> loader(fetches.fetch());
        // The spy is attached before the reload so that it also counts the change to loading; its
        // count adds up over both steps.
        QSignalSpy changed(&loader, &LoaderBase::changed);
        loader.reload();
        QCOMPARE(changed.count(), 1);
        fetches.answer(0, QStringLiteral("one"));
        QCOMPARE(changed.count(), 2);
    }

    // An answer that arrives after its screen (the loader's owner) is gone runs nothing: no
    // callback into the dead screen.
    void ownerGoneBeforeTheAnswer() {
        PendingFetches fetches;
        auto owner = std::make_unique<QObject>();
        // The owner deletes the loader, so the test does not, and the pointer is dead after
        // owner.reset().
        auto* loader = new Loader<QString>(fetches.fetch(), owner.get());
        bool told = false;
        QObject::connect(loader, &LoaderBase::changed, [&told] { told = true; });
        loader->reload();
        // The reload has already signalled a change; clearing the flag leaves only what happens
        // from the owner's end onward.
        told = false;
        owner.reset();
        fetches.answer(0, QStringLiteral("late"));
        fetches.waiting.clear();
        QVERIFY(!told);
    }

    // The work that waited for a reload goes on once that reload's answer is in, also when a
    // later request won over it; it does not run for a loader that is gone.
    void reloadThenRunsAfterItsOwnAnswer() {
        PendingFetches fetches;
        auto owner = std::make_unique<QObject>();
        auto* loader = new Loader<QString>(fetches.fetch(), owner.get());
        QStringList ran;
        loader->reloadThen([&ran, loader] { ran << loader->record().value_or(QStringLiteral("-")); });
        loader->reloadThen([&ran, loader] { ran << loader->record().value_or(QStringLiteral("-")); });
        fetches.answer(0, QStringLiteral("stale"));
        // Request 1 had replaced request 0, so the first callback runs but finds no record and
        // adds "-". The loader stays pending until answer 1.
        QCOMPARE(ran, QStringList{QStringLiteral("-")});
        QVERIFY(loader->pending());
        fetches.answer(1, QStringLiteral("latest"));
        QCOMPARE(ran, (QStringList{QStringLiteral("-"), QStringLiteral("latest")}));

        // This is request 2. Its callback does not capture the loader, and the list must stay at
        // two entries.
        loader->reloadThen([&ran] { ran << QStringLiteral("after the owner"); });
        owner.reset();
        fetches.answer(2, QStringLiteral("late"));
        fetches.waiting.clear();
        QCOMPARE(ran.size(), 2);
    }

    // The loader is the context of its calls: a call bound to it sees it as the context.
    void isTheContextOfItsCalls() {
        QObject* seen = nullptr;
        // The fetch drops its Done callback, so the request is never answered; only the context
        // argument matters here.
        Loader<QString> loader([&seen](QObject* context, Loader<QString>::Done) { seen = context; });
        loader.reload();
        QCOMPARE(seen, &loader);
    }
};

// Supplies main(). The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TstLoader)
#include "tst_loader.moc"
