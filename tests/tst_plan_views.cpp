#include "screens/cards/ScheduledCard.h"
#include "screens/cards/TodoList.h"
#include "support/TestCase.h"
#include "theme/KeltoThemeX.h"

#include <QLabel>
#include <QPalette>

Q_DECLARE_METATYPE(Json)

namespace {

Json parsed(const char* text) {
    return json::parse(std::string_view(text));
}

QString textOf(const QWidget& root, const char* name) {
    auto* label = root.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestPlanViews : public TestCase {
    Q_OBJECT

private Q_SLOTS:
    void plan_data() {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("completed") << parsed(R"({"content": "Find flights", "status": "completed"})")
                                   << "check_circle_outline"
                                   << "Find flights";
        QTest::newRow("in progress") << parsed(R"({"content": "Compare fares", "status": "in_progress"})")
                                     << "radio_button_checked"
                                     << "Compare fares";
        QTest::newRow("pending") << parsed(R"({"content": "Book", "status": "pending"})")
                                 << "radio_button_off"
                                 << "Book";
        QTest::newRow("content over title")
            << parsed(R"({"content": "Pack", "title": "Other", "status": "done"})") << "radio_button_off"
            << "Pack";
        QTest::newRow("title alone") << parsed(R"({"title": "Pay", "status": null})") << "radio_button_off"
                                     << "Pay";
        QTest::newRow("neither") << parsed(R"({"status": "completed"})") << "check_circle_outline"
                                 << "";
        QTest::newRow("loose text") << parsed(R"("Call the hotel")") << "radio_button_off"
                                    << "Call the hotel";
        QTest::newRow("loose number") << parsed("2.5") << "radio_button_off"
                                      << "2.5";
    }
    void plan() {
        QFETCH(Json, entry);
        QFETCH(QString, icon);
        QFETCH(QString, text);
        const TodoList list({TodoItem::fromJson(entry)});
        QCOMPARE(textOf(list, "todoHeading"), QStringLiteral("Plan"));
        const auto rows = list.findChildren<QWidget*>(QStringLiteral("todoRow"));
        QCOMPARE(rows.size(), 1);
        auto* mark = rows.first()->findChild<QLabel*>(QStringLiteral("todoIcon"));
        QCOMPARE(mark->property("iconName").toString(), icon);
        QCOMPARE(textOf(*rows.first(), "todoText"), text);
    }

    // Rows keep the plan's order; only a finished step is green.
    void planKeepsOrder() {
        const TodoList list({TodoItem::fromJson(parsed(R"({"content": "a", "status": "completed"})")),
                             TodoItem::fromJson(parsed(R"({"content": "b", "status": "in_progress"})")),
                             TodoItem::fromJson(parsed(R"({"content": "c", "status": "pending"})"))});
        QStringList texts;
        QStringList icons;
        for (const QWidget* row : list.findChildren<QWidget*>(QStringLiteral("todoRow"))) {
            texts << textOf(*row, "todoText");
            icons << row->findChild<QLabel*>(QStringLiteral("todoIcon"))->property("iconName").toString();
        }
        QCOMPARE(texts, (QStringList{"a", "b", "c"}));
        QCOMPARE(icons, (QStringList{"check_circle_outline", "radio_button_checked", "radio_button_off"}));
    }

    void scheduled_data() {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail"); // "<none>" when the line is not there
        QTest::newRow("reminder") << parsed(R"({"type": "reminder", "action": "created",
                          "reminder": {"title": "Call mom", "at": "2025-03-01T18:00:00+05:30"}})")
                                  << "alarm"
                                  << "Reminder created"
                                  << "Call mom"
                                  << "2025-03-01T18:00:00+05:30";
        QTest::newRow("reminder without time")
            << parsed(R"({"type": "reminder", "action": "updated", "reminder": {"text": "Water plants"}})")
            << "alarm"
            << "Reminder updated"
            << "Water plants"
            << "<none>";
        QTest::newRow("watch with condition") << parsed(R"({"type": "watch", "action": "created",
                          "watch": {"target": "Flight fares", "condition": "price below 500"}})")
                                              << "visibility_outlined"
                                              << "Watch created"
                                              << "Flight fares"
                                              << "when price below 500";
        QTest::newRow("watch without condition")
            << parsed(R"({"type": "watch", "watch": {"title": "Gold"}})") << "visibility_outlined"
            << "Watch"
            << "Gold"
            << "<none>";
        QTest::newRow("goal with cadence")
            << parsed(
                   R"({"type": "goal", "action": "created", "goal": {"title": "Run 5k", "cadence": "weekly"}})")
            << "flag_outlined"
            << "Goal created"
            << "Run 5k"
            << "weekly check-ins";
        QTest::newRow("goal without cadence")
            << parsed(R"({"type": "goal", "action": "paused", "goal": {"title": "Read"}})") << "flag_outlined"
            << "Goal paused"
            << "Read"
            << "<none>";
        QTest::newRow("task with status")
            << parsed(
                   R"({"type": "task", "action": "started", "task": {"title": "Renew passport", "status": "running"}})")
            << "task_alt"
            << "Task started"
            << "Renew passport"
            << "running";
        QTest::newRow("title over text and target")
            << parsed(R"({"type": "task", "task": {"target": "c", "text": "b", "title": "a"}})") << "task_alt"
            << "Task"
            << "a"
            << "<none>";
        QTest::newRow("item missing") << parsed(R"({"type": "task", "action": "created"})") << "task_alt"
                                      << "Task created"
                                      << "task"
                                      << "<none>";
        QTest::newRow("item null") << parsed(R"({"type": "goal", "goal": null})") << "flag_outlined"
                                   << "Goal"
                                   << "goal"
                                   << "<none>";
        QTest::newRow("item not a map")
            << parsed(R"({"type": "watch", "watch": "Gold"})") << "visibility_outlined"
            << "Watch"
            << "watch"
            << "<none>";
        QTest::newRow("other kind") << parsed(R"({"type": "habit", "action": "created",
                                                  "habit": {"title": "Stretch", "status": "daily"}})")
                                    << "event_note"
                                    << "habit created"
                                    << "Stretch"
                                    << "daily";
    }
    void scheduled() {
        QFETCH(Json, item);
        QFETCH(QString, icon);
        QFETCH(QString, heading);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const ScheduledCard card(WorkItem::fromJson(item));
        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("scheduledIcon"))->property("iconName").toString(),
                 icon);
        QCOMPARE(textOf(card, "scheduledHeading"), heading);
        QCOMPARE(textOf(card, "scheduledTitle"), title);
        QCOMPARE(textOf(card, "scheduledDetail"), detail);
    }
};

QTEST_MAIN(TestPlanViews)

#include "tst_plan_views.moc"
