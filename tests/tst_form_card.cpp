/*
 * Checks a form card from payload to sent message: how values, options and numbers are read, what
 * blocks a send, and how the form gives way to an answered view. Plain function tests feed data
 * rows straight to the helpers, while widget tests build a card, drive it with keys and clicks,
 * and compare what it handed over. Two things tie the steps together: an outbox that takes the
 * place of the real sender, and the form memory, which is looked up by key and outlives any single
 * card. Because that memory lasts from test to test, tests work under fresh keys and fill the
 * memory before they build the card. The later tests go through the card view and the app state,
 * up to a request at a fake service.
 */
#include "screens/cards/CardView.h"
#include "screens/cards/DatePicker.h"
#include "screens/cards/FormAnswer.h"
#include "screens/cards/FormCard.h"
#include "support/OffscreenWindows.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "support/ViewHost.h"
#include "theme/KeltoTheme.h"
#include "theme/KeltoThemeX.h"
#include "ui/Switch.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

// Lets a Json travel in a test data column; addColumn and QFETCH need the type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(Json)

namespace {

// The same pattern sets up the fake route and looks up the requests it received, so both must use
// this one string.
const QString kStream = QStringLiteral("/api/threads/*/runs/stream");

Json parsed(const char* text) {
    return json::parse(std::string_view(text));
}

// What the card handed over, and the completion of the last hand-over, held until a test runs it.
struct Outbox {
    QStringList texts;
    // Empty until a sender made by holding() has been used, so a test must submit before it calls
    // this. A second hand-over replaces the first completion.
    std::function<void(bool)> done;

    // The lambda keeps a pointer to this Outbox, so the Outbox has to outlive the card that may
    // call it. Tests declare it before the host or the card for that reason.
    FormCard::Send holding() {
        return [this](const QString& text, std::function<void(bool)> finish) {
            texts << text;
            done = std::move(finish);
        };
    }
    // Completes inside the call itself: the card learns the result before its submit click
    // returns, and done stays empty.
    FormCard::Send answering(bool sent) {
        return [this, sent](const QString& text, const std::function<void(bool)>& finish) {
            texts << text;
            finish(sent);
        };
    }
};

// Searches the whole tree below root, so it works the same for a bare FormCard and for a CardView
// around one. The first field with the name wins; an unknown name gives null.
QWidget* fieldOf(const QWidget& root, const QString& name) {
    for (QWidget* field : root.findChildren<QWidget*>(QStringLiteral("formField")))
        if (field->property("fieldName").toString() == name) return field;
    return nullptr;
}

// The type is part of the search: asking for a QLineEdit where the field holds a Switch gives
// null. Callers that don't care about the kind ask for QWidget.
template <typename T> T* inputOf(const QWidget& root, const QString& name) {
    QWidget* field = fieldOf(root, name);
    return field ? field->findChild<T*>(QStringLiteral("formInput")) : nullptr;
}

// Uses isHidden() because it tells whether the label itself was hidden, which also holds for a
// card that is not on screen; isVisible() would be false there. An empty result covers a hidden
// message, a missing label and an unknown field alike.
QString errorOf(const QWidget& root, const QString& name) {
    QWidget* field = fieldOf(root, name);
    auto* label = field ? field->findChild<QLabel*>(QStringLiteral("formError")) : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

// Null once the answered view has replaced the form, which tests use as the sign that the swap
// took place.
QPushButton* submitOf(const QWidget& root) {
    return root.findChild<QPushButton*>(QStringLiteral("formSubmit"));
}

// Pairs label and value in the order the rows are found, so comparisons also check field order.
// Each row must contain both labels, as neither lookup is checked for null.
QList<QPair<QString, QString>> answeredRows(const QWidget& root) {
    QList<QPair<QString, QString>> rows;
    for (const QWidget* row : root.findChildren<QWidget*>(QStringLiteral("kv")))
        rows << qMakePair(row->findChild<QLabel*>(QStringLiteral("kvLabel"))->text(),
                          row->findChild<QLabel*>(QStringLiteral("kvValue"))->text());
    return rows;
}

bool answered(const QWidget& root) {
    auto* line = root.findChild<QLabel*>(QStringLiteral("formAnswered"));
    return line && line->text() == QLatin1String("Answered");
}

// Empties a line edit the way a user does.
void clearByKeys(QLineEdit* line) {
    // Ctrl+A then Backspace counts as an edit by the user and emits textEdited, which a call to
    // clear() would not.
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
}

// A form payload under a key no other test uses.
Json formWith(const QString& id, const Json& fields, const char* title = "Trip") {
    // The default title "Trip" is why the expected messages below start with that word. The id is
    // also what tests pass on as the memory key.
    Json payload{{"id", json::toStd(id)}, {"title", title}, {"fields", fields}};
    return payload;
}

// The function name alone would repeat for every data row, so a counter that never resets is
// added. In a full run in declaration order the eleven validation rows get "validation-1" to
// "validation-11", and the first defaults row gets "defaults-12".
QString uniqueKey() {
    static int next = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(QTest::currentTestFunction())).arg(++next);
}

// A key no other test uses, its memory holding `values`.
QString keyRemembering(const QVariantMap& values) {
    // Must run before the card is built, since the card picks up remembered values when it fills
    // its fields. The submitted mark is left alone.
    const QString key = uniqueKey();
    formMemory()[key].values = values;
    return key;
}

} // namespace

class TestFormCard : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Made by the bed and not deleted here. Set anew in initEach() and cleared in cleanup(), so it
    // is valid only while a test runs.
    AppState* state = nullptr;

    void initEach() override {
        // A failed QVERIFY returns at once, which leaves state null instead of asking a bed that
        // did not start for one.
        QVERIFY(bed.start());
        state = bed.makeState();
    }

    // Puts the same id into the payload and into the card data, so a test can find the form's
    // memory under the key it passed in.
    CardData formCard(const QString& id, const Json& fields, bool interactive = true) {
        return CardData{QStringLiteral("form"), formWith(id, fields), id, interactive};
    }

private Q_SLOTS:
    // Qt Test runs this once, ahead of the first test and so before any window is made.
    void initTestCase() { allowOffscreenWindowLimits(); }

    // Qt Test calls this after every test function and every data row, failed ones included. The
    // pointer is cleared before the bed stops so that it does not outlive what it points to.
    void cleanup() {
        state = nullptr;
        bed.stop();
    }

    void valueText_data() {
        QTest::addColumn<Json>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // Two options share the value "a" on purpose: the text must come from the first of them,
        // "Aisle", and not from "Second".
        const Json select = parsed(R"({"type": "select", "options": [{"label": "Window", "value": "w"},
            {"label": "Aisle", "value": "a"}, {"label": "Second", "value": "a"}]})");
        QTest::newRow("text trimmed") << parsed(R"({"type": "text"})") << QVariant(" Goa \n") << "Goa";
        QTest::newRow("missing type is text") << parsed("{}") << QVariant("  x ") << "x";
        QTest::newRow("unknown type is text")
            << parsed(R"({"type": "email"})") << QVariant(" a@b.c ") << "a@b.c";
        QTest::newRow("textarea trimmed, inner lines kept")
            << parsed(R"({"type": "textarea"})") << QVariant("\n one\ntwo \n") << "one\ntwo";
        // Blanks around the number go, but the number is not converted: "0x1F" stays "0x1F" and
        // does not become 31.
        QTest::newRow("number as typed") << parsed(R"({"type": "number"})") << QVariant(" 0x1F ") << "0x1F";
        QTest::newRow("toggle on") << parsed(R"({"type": "toggle"})") << QVariant(true) << "Yes";
        QTest::newRow("toggle off") << parsed(R"({"type": "toggle"})") << QVariant(false) << "No";
        // Only a real bool counts as on here. The text "true" gives "No", so a default written as
        // text has to be turned into a bool before it is stored, as the defaults rows check.
        QTest::newRow("toggle holding a text") << parsed(R"({"type": "toggle"})") << QVariant("true") << "No";
        QTest::newRow("date padded") << parsed(R"({"type": "date"})") << QVariant(QDate(2025, 3, 7))
                                     << "2025-03-07";
        // The year is filled up to four digits, 33 becoming 0033, so the text keeps the
        // year-month-day shape.
        QTest::newRow("early year padded")
            << parsed(R"({"type": "date"})") << QVariant(QDate(33, 1, 2)) << "0033-01-02";
        // A value that is not a date passes through untouched under a date field, without the
        // trimming that text fields get.
        QTest::newRow("text under a date, untrimmed")
            << parsed(R"({"type": "date"})") << QVariant(" soon ") << " soon ";
        QTest::newRow("flag under a text field") << parsed(R"({"type": "text"})") << QVariant(true) << "true";
        QTest::newRow("select shows the label") << select << QVariant("w") << "Window";
        QTest::newRow("select: first match wins") << select << QVariant("a") << "Aisle";
        // With no matching option the stored value itself is shown, blanks included, so a
        // remembered choice whose option has gone is not lost.
        QTest::newRow("select without a match") << select << QVariant(" z ") << " z ";
        // An unset value gives an empty text even for a toggle, where false would give "No". The
        // message builder can therefore tell "never set" from "off".
        QTest::newRow("no value") << parsed(R"({"type": "toggle"})") << QVariant() << "";
    }
    void valueText() {
        QFETCH(Json, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(formValueText(field, value), text);
    }

    // Label and value stand in for each other: {"value": 2} yields "2" for both, {"label": "Any"}
    // yields "Any" for both, and a bare number or text serves as both.
    void options_data() {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("label and value") << parsed(R"({"label": "Aisle", "value": "a"})") << "Aisle"
                                         << "a";
        QTest::newRow("value only") << parsed(R"({"value": 2})") << "2"
                                    << "2";
        QTest::newRow("label only") << parsed(R"({"label": "Any"})") << "Any"
                                    << "Any";
        // A null label counts as missing, so the label is taken from the value, true, as "true".
        QTest::newRow("null label") << parsed(R"({"label": null, "value": true})") << "true"
                                    << "true";
        // An entry with neither part is kept as an option with two empty texts; the size check
        // below would fail if it were dropped.
        QTest::newRow("neither") << parsed(R"({"other": 1})") << ""
                                 << "";
        QTest::newRow("number") << parsed("2.5") << "2.5"
                                << "2.5";
        QTest::newRow("text") << parsed(R"("Goa")") << "Goa"
                              << "Goa";
    }
    void options() {
        QFETCH(Json, entry);
        QFETCH(QString, label);
        QFETCH(QString, value);
        const auto options = formOptions(Json{{"options", Json::array({entry})}});
        // Guards the two front() calls: on a wrong size QCOMPARE leaves the function, so an empty
        // list is not read.
        QCOMPARE(options.size(), size_t(1));
        QCOMPARE(options.front().label, label);
        QCOMPARE(options.front().value, value);
    }

    void message_data() {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("text");
        // The date field "on" has no entry among the values, so three fields give two lines below
        // the title.
        QTest::newRow("worked example")
            << parsed(
                   R"([{"name": "city", "label": "City"}, {"name": "veg", "label": "Veg", "type": "toggle"},
                          {"name": "on", "label": "On", "type": "date"}])")
            << QVariantMap{{"city", "Goa"}, {"veg", true}} << "Trip\n- City: Goa\n- Veg: Yes";
        // Three ways of being empty: "a" is blank and trims to nothing, "b" holds an unset value,
        // and "c" is absent from the map. What remains is the title with no line break after it.
        QTest::newRow("empty and blank fields are left out")
            << parsed(R"([{"name": "a", "label": "A"}, {"name": "b", "label": "B", "type": "number"},
                          {"name": "c", "label": "C", "type": "textarea"}])")
            << QVariantMap{{"a", "  "}, {"b", QVariant()}} << "Trip";
        // The second field has neither name nor label. Its value is looked up under the empty
        // name, and its line keeps the dash and colon around an empty label.
        QTest::newRow("label falls back to the name, then nothing")
            << parsed(R"([{"name": "city"}, {"type": "text"}])") << QVariantMap{{"city", "Goa"}, {"", "x"}}
            << "Trip\n- city: Goa\n- : x";
        // The form shows the label with a star, as everyKindIsSent() checks for "City *", but the
        // message uses the plain label.
        QTest::newRow("required mark stays out")
            << parsed(R"([{"name": "a", "label": "A", "required": true}])") << QVariantMap{{"a", "1"}}
            << "Trip\n- A: 1";
    }
    void message() {
        QFETCH(Json, fields);
        QFETCH(QVariantMap, values);
        QFETCH(QString, text);
        // Parentheses pick the range constructor, giving one vector entry for each field of the
        // array.
        std::vector<Json> list(fields.begin(), fields.end());
        QCOMPARE(formMessage(QStringLiteral("Trip"), list, values), text);
    }

    void numberReader_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        // Signs, hex digits, and a point with digits on just one side are accepted. NaN and
        // Infinity must be spelled exactly so, hence "nan" fails. A prefix or exponent needs
        // digits after it, so "0x" and "1e" fail, as does a comma used as the decimal point.
        const std::pair<const char*, bool> cases[] = {
            {"12", true},     {"-3", true},        {"+7", true},      {"12.5", true},  {".5", true},
            {"5.", true},     {"1e5", true},       {"-2.5E-3", true}, {"0x1F", true},  {"-0xff", true},
            {"NaN", true},    {"-Infinity", true}, {"twelve", false}, {"1,5", false},  {"12 5", false},
            {"0x", false},    {"1e", false},       {"nan", false},    {"0xG1", false}, {".", false},
            {"1.2.3", false}, {"--1", false},
        };
        // Each row is named after its own input, so a failure names the text that was misread.
        for (const auto& [text, reads] : cases)
            QTest::newRow(text) << QString::fromLatin1(text) << reads;
    }
    void numberReader() {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QCOMPARE(readsAsNumber(text), reads);
    }

    // Each kind's check shows under its field and stops the send; what passes is sent as written.
    void validation_data() {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QVariantMap>("remembered");
        QTest::addColumn<QString>("typed"); // into the field named "f"
        // In every row exactly one of error and sent is filled: either the check fails and nothing
        // goes out, or the error is empty and the message must match.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent");
        QTest::newRow("required text left empty")
            << parsed(R"([{"name": "f", "label": "City", "required": true}])") << QVariantMap{} << ""
            << "Required"
            << "";
        // Blanks are trimmed before the required check, so three spaces count as empty.
        QTest::newRow("required text of blanks")
            << parsed(R"([{"name": "f", "label": "City", "required": true}])") << QVariantMap{} << "   "
            << "Required"
            << "";
        QTest::newRow("required textarea")
            << parsed(R"([{"name": "f", "type": "textarea", "required": true}])") << QVariantMap{} << ""
            << "Required"
            << "";
        // The number check applies to optional fields too, as soon as there is some text in them.
        QTest::newRow("number word") << parsed(R"([{"name": "f", "label": "Budget", "type": "number"}])")
                                     << QVariantMap{} << "twelve"
                                     << "Enter a number"
                                     << "";
        // Trimming comes before both the check and the message, so "  12.5 " passes and is sent as
        // "12.5".
        QTest::newRow("number with blanks")
            << parsed(R"([{"name": "f", "label": "Budget", "type": "number"}])") << QVariantMap{} << "  12.5 "
            << ""
            << "Trip\n- Budget: 12.5";
        // An optional number left empty skips the number check, and the message is the title
        // alone.
        QTest::newRow("optional empty number")
            << parsed(R"([{"name": "f", "label": "Budget", "type": "number"}])") << QVariantMap{} << ""
            << ""
            << "Trip";
        // The required check comes first: an empty number reports "Required" and not "Enter a
        // number".
        QTest::newRow("required number empty")
            << parsed(R"([{"name": "f", "type": "number", "required": true}])") << QVariantMap{} << ""
            << "Required"
            << "";
        // A default that cannot be read as a date is dropped, which leaves the field without a
        // value, so the required check fails.
        QTest::newRow("date default that is no date")
            << parsed(R"([{"name": "f", "type": "date", "required": true, "default": "next week"}])")
            << QVariantMap{} << ""
            << "Required"
            << "";
        // The remembered "c" is not among the options, so for a required drop-down it counts as no
        // choice.
        QTest::newRow("required select remembering a lost option")
            << parsed(R"([{"name": "f", "type": "select", "required": true, "options": ["a", "b"]}])")
            << QVariantMap{{"f", "c"}} << ""
            << "Required"
            << "";
        // The same lost choice in an optional drop-down does not block the send. No option
        // supplies a label, so the stored "c" goes out as it is.
        QTest::newRow("optional select remembering a lost option")
            << parsed(R"([{"name": "f", "label": "Seat", "type": "select", "options": ["a", "b"]}])")
            << QVariantMap{{"f", "c"}} << ""
            << ""
            << "Trip\n- Seat: c";
        // Off is an answer, not a gap: an untouched toggle already holds false and is sent as
        // "No".
        QTest::newRow("required toggle off never fails")
            << parsed(R"([{"name": "f", "label": "Veg", "type": "toggle", "required": true}])")
            << QVariantMap{} << ""
            << ""
            << "Trip\n- Veg: No";
    }
    void validation() {
        QFETCH(Json, fields);
        QFETCH(QVariantMap, remembered);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        const QString key = keyRemembering(remembered);
        Outbox outbox;
        ViewHost host;
        auto* card = new FormCard(formWith(key, fields), true, outbox.answering(true), key);
        QVERIFY(host.hold(card, QSize(560, 400)));
        // Keys go to the input named "f" whatever its class. Rows with nothing to type leave the
        // field as the defaults and the memory made it.
        if (!typed.isEmpty()) {
            QWidget* input = inputOf<QWidget>(*card, QStringLiteral("f"));
            QVERIFY(input);
            QTest::keyClicks(input, typed);
        }
        // This outbox answers within the click, so the hand-over and the submitted mark can be
        // checked straight after it without waiting.
        QTest::mouseClick(submitOf(*card), Qt::LeftButton);
        // After a successful send this gives an empty text whether the form still stands or the
        // answers have replaced it, so the check fits both outcomes.
        QCOMPARE(errorOf(*card, QStringLiteral("f")), error);
        // The failing field is outlined in the danger colour (a form that went out shows answers).
        if (!error.isEmpty()) {
            QWidget* input = inputOf<QWidget>(*card, QStringLiteral("f"));
            QVERIFY(input);
            QVERIFY(input->property("invalid").toBool());
        }
        QCOMPARE(outbox.texts, sent.isEmpty() ? QStringList() : QStringList{sent});
        // The memory is marked as submitted exactly when a message went out; a failed check must
        // leave it unmarked.
        QCOMPARE(formMemory()[key].submitted, !sent.isEmpty());
    }

    // Defaults fill only fields the memory holds nothing for.
    void defaults_data() {
        QTest::addColumn<Json>("field");
        QTest::addColumn<QVariantMap>("remembered");
        QTest::addColumn<QString>("shown"); // the text, the date box, the drop-down, or on/off
        // A default that is a number is shown as its text.
        QTest::newRow("text default") << parsed(R"({"name": "f", "default": 42})") << QVariantMap{} << "42";
        // A remembered empty text is still something remembered, so "Goa" must not come back into
        // a field the user emptied.
        QTest::newRow("text remembered empty")
            << parsed(R"({"name": "f", "default": "Goa"})") << QVariantMap{{"f", ""}} << "";
        // What counts is that the memory has an entry for the name, even if the entry holds no
        // value.
        QTest::newRow("remembered none keeps the default out")
            << parsed(R"({"name": "f", "default": "Goa"})") << QVariantMap{{"f", QVariant()}} << "";
        // Unlike a stored value, a toggle default may be the text "true". Other texts, such as
        // "yes" below, leave the toggle off.
        QTest::newRow("toggle default text true")
            << parsed(R"({"name": "f", "type": "toggle", "default": "true"})") << QVariantMap{} << "on";
        QTest::newRow("toggle default true")
            << parsed(R"({"name": "f", "type": "toggle", "default": true})") << QVariantMap{} << "on";
        QTest::newRow("toggle default other")
            << parsed(R"({"name": "f", "type": "toggle", "default": "yes"})") << QVariantMap{} << "off";
        QTest::newRow("toggle without default")
            << parsed(R"({"name": "f", "type": "toggle"})") << QVariantMap{} << "off";
        QTest::newRow("date default") << parsed(R"({"name": "f", "type": "date", "default": "2025-02-03"})")
                                      << QVariantMap{} << "2025-02-03";
        // The time part is cut off and the date is kept.
        QTest::newRow("date-time default")
            << parsed(R"({"name": "f", "type": "date", "default": "2025-02-03T10:30:00"})") << QVariantMap{}
            << "2025-02-03";
        QTest::newRow("date default not a date")
            << parsed(R"({"name": "f", "type": "date", "default": "soon"})") << QVariantMap{} << "";
        // The default is matched against the option's value "b", while the box shows that option's
        // label, "B".
        QTest::newRow("select default") << parsed(R"({"name": "f", "type": "select", "default": "b",
                          "options": [{"label": "A", "value": "a"}, {"label": "B", "value": "b"}]})")
                                        << QVariantMap{} << "B";
        QTest::newRow("select remembered over default")
            << parsed(R"({"name": "f", "type": "select", "default": "b", "options": ["a", "b"]})")
            << QVariantMap{{"f", "a"}} << "a";
    }
    void defaults() {
        QFETCH(Json, field);
        QFETCH(QVariantMap, remembered);
        QFETCH(QString, shown);
        const QString key = keyRemembering(remembered);
        Outbox outbox;
        // The card is not put in a window; its fields are filled by the constructor, so they can
        // be read at once.
        FormCard card(formWith(key, Json::array({field})), true, outbox.holding(), key);
        QWidget* input = inputOf<QWidget>(card, QStringLiteral("f"));
        QVERIFY(input);
        QString text;
        // Text and date fields both land in this first branch, since the date box is a line edit
        // as well.
        if (auto* line = qobject_cast<QLineEdit*>(input))
            text = line->text();
        else if (auto* combo = qobject_cast<QComboBox*>(input))
            text = combo->currentText();
        else if (auto* toggle = qobject_cast<Switch*>(input))
            text = toggle->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        QCOMPARE(text, shown);
    }

    // Every kind driven by the user; the hand-over waits, then the answered view replaces the form.
    void everyKindIsSent() {
        const QString key = uniqueKey();
        // The last field, "extra", is never touched. It must be missing from both the message and
        // the answered rows at the end.
        const Json fields = parsed(R"([
            {"name": "city", "label": "City", "required": true, "placeholder": "Where to?"},
            {"name": "notes", "label": "Notes", "type": "textarea"},
            {"name": "budget", "label": "Budget", "type": "number"},
            {"name": "veg", "label": "Veg", "type": "toggle"},
            {"name": "on", "label": "Date", "type": "date", "required": true},
            {"name": "seat", "label": "Seat", "type": "select",
             "options": [{"label": "Window", "value": "w"}, {"label": "Aisle", "value": "a"}]},
            {"name": "extra", "label": "Extra"}])");
        Json payload = formWith(key, fields);
        payload["description"] = "A few details";
        payload["submit_label"] = "Book";
        Outbox outbox;
        ViewHost host;
        auto* card = new FormCard(payload, true, outbox.holding(), key);
        QVERIFY(host.hold(card, QSize(560, 800)));
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("formDescription"))->text(),
                 QStringLiteral("A few details"));
        QCOMPARE(
            fieldOf(*card, QStringLiteral("city"))->findChild<QLabel*>(QStringLiteral("formLabel"))->text(),
            QStringLiteral("City *"));
        QCOMPARE(inputOf<QLineEdit>(*card, QStringLiteral("city"))->placeholderText(),
                 QStringLiteral("Where to?"));
        QCOMPARE(submitOf(*card)->text(), QStringLiteral("Book"));

        // The blanks around the city are deliberate: the memory keeps " Goa " as typed, and
        // trimming happens only when the message and the answers are made.
        QTest::keyClicks(inputOf<QWidget>(*card, QStringLiteral("city")), QStringLiteral(" Goa "));
        auto* notes = inputOf<QPlainTextEdit>(*card, QStringLiteral("notes"));
        QTest::keyClicks(notes, QStringLiteral("Sea view"));
        // In the multi-line field Return starts a new line; it does not submit the form.
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral("Late check-in "));
        QTest::keyClicks(inputOf<QWidget>(*card, QStringLiteral("budget")), QStringLiteral("12000"));
        QTest::mouseClick(inputOf<Switch>(*card, QStringLiteral("veg")), Qt::LeftButton);
        auto* seat = inputOf<QComboBox>(*card, QStringLiteral("seat"));
        // With no default and nothing remembered, no option is chosen in advance.
        QCOMPARE(seat->currentIndex(), -1);
        seat->setFocus();
        // From no choice, the first Down lands on "Window" and the second on "Aisle".
        QTest::keyClick(seat, Qt::Key_Down);
        QTest::keyClick(seat, Qt::Key_Down);
        QCOMPARE(seat->currentText(), QStringLiteral("Aisle"));
        // Every keystroke is in the memory already.
        QCOMPARE(formMemory()[key].values.value(QStringLiteral("city")), QVariant(" Goa "));

        // A missing required date stops the submit.
        QTest::mouseClick(submitOf(*card), Qt::LeftButton);
        QCOMPARE(errorOf(*card, QStringLiteral("on")), QStringLiteral("Required"));
        QCOMPARE(errorOf(*card, QStringLiteral("city")), QString());
        QVERIFY(outbox.texts.isEmpty());

        auto* dateBox = inputOf<QLineEdit>(*card, QStringLiteral("on"));
        QTest::mouseClick(dateBox, Qt::LeftButton);
        auto* picker = card->findChild<DatePicker*>();
        QVERIFY(picker);
        // Waits, because the picker need not be on screen by the time the click returns.
        QTRY_VERIFY(picker->isVisible());
        // With no stored date the picker opens on today.
        QCOMPARE(picker->date(), QDate::currentDate());
        // Choosing a day changes just the calendar; the OK click below carries it into the date
        // box.
        picker->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 1, 9));
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QCOMPARE(dateBox->text(), QStringLiteral("2026-01-09"));

        QTest::mouseClick(submitOf(*card), Qt::LeftButton);
        // The line break inside the notes stays and the blank at their end goes. "Aisle" is sent
        // rather than its value "a".
        QCOMPARE(outbox.texts,
                 QStringList{QStringLiteral("Trip\n- City: Goa\n- Notes: Sea view\nLate check-in\n"
                                            "- Budget: 12000\n- Veg: Yes\n- Date: 2026-01-09\n"
                                            "- Seat: Aisle")});
        // While the hand-over runs nothing reacts.
        QVERIFY(card->sending());
        QCOMPARE(submitOf(*card)->text(), QStringLiteral("Sending…"));
        QVERIFY(!submitOf(*card)->isEnabled());
        // QVERIFY2 prints the field name, so a failure shows which input stayed enabled.
        for (const char* name : {"city", "notes", "budget", "veg", "on", "seat"})
            QVERIFY2(!inputOf<QWidget>(*card, QLatin1String(name))->isEnabled(), name);
        // Tries the toggle, the date box and the button again during the send. Had the toggle
        // reacted, the memory would now hold false; had the button reacted, there would be a
        // second message.
        QTest::mouseClick(inputOf<Switch>(*card, QStringLiteral("veg")), Qt::LeftButton);
        QTest::mouseClick(dateBox, Qt::LeftButton);
        QTest::mouseClick(submitOf(*card), Qt::LeftButton);
        QCOMPARE(formMemory()[key].values.value(QStringLiteral("veg")), QVariant(true));
        // A picker that was closed may still exist as a hidden child, so the test asks whether one
        // is visible and not whether one exists.
        for (const DatePicker* open : card->findChildren<DatePicker*>())
            QVERIFY(!open->isVisible());
        QCOMPARE(outbox.texts.size(), 1);
        // The submit click alone does not mark the form; the mark waits for a successful
        // completion.
        QVERIFY(!formMemory()[key].submitted);

        // The mark and the end of sending take effect inside this call. The swap to the answered
        // view may come later, so the button's disappearance is waited for.
        outbox.done(true);
        QVERIFY(formMemory()[key].submitted);
        QVERIFY(!card->sending());
        QTRY_VERIFY(!submitOf(*card));
        QVERIFY(answered(*card));
        QCOMPARE(answeredRows(*card), (QList<QPair<QString, QString>>{{"City", "Goa"},
                                                                      {"Notes", "Sea view\nLate check-in"},
                                                                      {"Budget", "12000"},
                                                                      {"Veg", "Yes"},
                                                                      {"Date", "2026-01-09"},
                                                                      {"Seat", "Aisle"}}));
        // The description belongs to the form and goes away with it.
        QVERIFY(!card->findChild<QLabel*>(QStringLiteral("formDescription")));
    }

    // The multi-line field shows three lines at least and grows to six.
    void textAreaGrowsFromThreeToSixLines() {
        const QString key = uniqueKey();
        Outbox outbox;
        ViewHost host;
        auto* card = new FormCard(formWith(key, parsed(R"([{"name": "n", "type": "textarea"}])")), true,
                                  outbox.holding(), key);
        QVERIFY(host.hold(card, QSize(560, 500)));
        auto* area = inputOf<QPlainTextEdit>(*card, QStringLiteral("n"));
        // Heights are compared in steps of one text line, so the test does not depend on the
        // font's size.
        const int line = area->fontMetrics().lineSpacing();
        // The empty field already has the three-line minimum height, which is the base for the
        // sums below.
        const int empty = area->height();
        // Types the given number of lines with Return between them, so 4 lines take 3 Returns.
        // Clearing first makes each call independent of the one before.
        const auto heightWith = [area](int lines) {
            area->clear();
            for (int i = 0; i < lines; ++i) {
                if (i) QTest::keyClick(area, Qt::Key_Return);
                QTest::keyClicks(area, QStringLiteral("line"));
            }
            return area->height();
        };
        QCOMPARE(heightWith(2), empty);
        // Four lines are one above the minimum of three. Nine lines stop at the limit of six,
        // which is three above it.
        QCOMPARE(heightWith(4), empty + line);
        QCOMPARE(heightWith(9), empty + 3 * line);
    }

    // A failed hand-over leaves the form as it was, every typed value kept.
    void failedSendKeepsTheForm() {
        const QString key = uniqueKey();
        Outbox outbox;
        ViewHost host;
        auto* card = new FormCard(formWith(key, parsed(R"([{"name": "city", "label": "City"}])")), true,
                                  outbox.holding(), key);
        QVERIFY(host.hold(card, QSize(560, 300)));
        QTest::keyClicks(inputOf<QWidget>(*card, QStringLiteral("city")), QStringLiteral("Goa"));
        QTest::mouseClick(submitOf(*card), Qt::LeftButton);
        QCOMPARE(submitOf(*card)->text(), QStringLiteral("Sending…"));
        // Reports the failure by hand. The card must unlock its fields and button again, or the
        // user could not retry.
        outbox.done(false);
        QVERIFY(!card->sending());
        QVERIFY(!formMemory()[key].submitted);
        // The payload names no submit label, so the button returns from "Sending…" to the default
        // "Send".
        QCOMPARE(submitOf(*card)->text(), QStringLiteral("Send"));
        QVERIFY(submitOf(*card)->isEnabled());
        QVERIFY(inputOf<QWidget>(*card, QStringLiteral("city"))->isEnabled());
        QCOMPARE(inputOf<QLineEdit>(*card, QStringLiteral("city"))->text(), QStringLiteral("Goa"));
        QVERIFY(!answered(*card));
    }

    // A send that finishes after the card went away still marks the form as answered.
    void sendFinishingAfterTheCardIsGone() {
        const QString key = uniqueKey();
        Outbox outbox;
        // Held by a unique_ptr so that the card can be destroyed in mid-send. Without fields the
        // message is just the title.
        auto card = std::make_unique<FormCard>(formWith(key, Json::array()), true, outbox.holding(), key);
        // click() triggers the button directly, so the card needs no window here.
        submitOf(*card)->click();
        QCOMPARE(outbox.texts, QStringList{QStringLiteral("Trip")});
        // The completion outlives the card and runs after this, so it must reach the memory
        // without going through the card.
        card.reset();
        outbox.done(true);
        QVERIFY(formMemory()[key].submitted);
    }

    void notInteractiveFormIsInert() {
        const QString key = uniqueKey();
        Outbox outbox;
        FormCard card(formWith(key, parsed(R"([{"name": "a"}, {"name": "b", "type": "toggle"},
                                               {"name": "c", "type": "date"}])")),
                      false, outbox.holding(), key);
        // A form that takes no input still shows its fields and its button, all disabled. That is
        // not the answered view, which the last check rules out.
        QVERIFY(!submitOf(card)->isEnabled());
        for (const char* name : {"a", "b", "c"})
            QVERIFY2(!inputOf<QWidget>(card, QLatin1String(name))->isEnabled(), name);
        QVERIFY(!answered(card));
    }

    // The picker offers 1900-01-01 to 2100-01-01 and opens inside that range.
    void datePickerRange_data() {
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QDate>("opens");
        // A leap day inside the range must be kept as it is; the other two rows are moved to the
        // nearest end.
        QTest::newRow("inside") << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        QTest::newRow("before") << QDate(1850, 5, 1) << QDate(1900, 1, 1);
        QTest::newRow("after") << QDate(2300, 5, 1) << QDate(2100, 1, 1);
    }
    void datePickerRange() {
        QFETCH(QDate, stored);
        QFETCH(QDate, opens);
        const QString key = keyRemembering(QVariantMap{{"d", stored}});
        Outbox outbox;
        ViewHost host;
        auto* card = new FormCard(formWith(key, parsed(R"([{"name": "d", "type": "date"}])")), true,
                                  outbox.holding(), key);
        QVERIFY(host.hold(card, QSize(560, 300)));
        // The box shows the stored date even when it lies outside the picker's range: 1850-05-01
        // is displayed although the picker opens on 1900-01-01.
        QCOMPARE(inputOf<QLineEdit>(*card, QStringLiteral("d"))->text(), formDateText(stored));
        // Space opens the picker from the keyboard, as a click does in everyKindIsSent().
        QTest::keyClick(inputOf<QLineEdit>(*card, QStringLiteral("d")), Qt::Key_Space);
        auto* picker = card->findChild<DatePicker*>();
        QVERIFY(picker);
        QCOMPARE(picker->date(), opens);
        auto* calendar = picker->findChild<QCalendarWidget*>();
        QCOMPARE(calendar->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        // Dismissing changes nothing.
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("datePickerCancel")),
                          Qt::LeftButton);
        // Moving the date into range concerns just what the picker shows. After Cancel the memory
        // still holds 1850 or 2300.
        QCOMPARE(formMemory()[key].values.value(QStringLiteral("d")), QVariant(stored));
    }

    // Through the card renderer and the state: the answers outlive every rebuild of the card.
    void answersSurviveRebuilds() {
        const QString key = uniqueKey();
        // The default "Pune" acts as a marker: if an answer got lost in a rebuild, the field would
        // show it again.
        const CardData card = formCard(key, parsed(R"([{"name": "city", "label": "City", "default": "Pune"},
                                                       {"name": "veg", "type": "toggle"}])"));
        ViewHost host;
        auto* view = new CardView(*state, card);
        QVERIFY(host.hold(view, QSize(560, 400)));
        auto* city = inputOf<QLineEdit>(*view, QStringLiteral("city"));
        QCOMPARE(city->text(), QStringLiteral("Pune"));
        clearByKeys(city);
        QTest::keyClicks(city, QStringLiteral("Goa"));
        QTest::mouseClick(inputOf<Switch>(*view, QStringLiteral("veg")), Qt::LeftButton);

        // Scrolled out of view and back: a new view of the same card.
        delete view;
        // Nothing passes from the old view to this one except the form memory. The earlier city
        // pointer is gone with the old view, so inputs are looked up anew from here on.
        view = new CardView(*state, card);
        QVERIFY(host.hold(view, QSize(560, 400)));
        QCOMPARE(inputOf<QLineEdit>(*view, QStringLiteral("city"))->text(), QStringLiteral("Goa"));
        QVERIFY(inputOf<Switch>(*view, QStringLiteral("veg"))->isChecked());

        // A notification that redraws the card (here: it stops taking input).
        CardData settled = card;
        settled.interactive = false;
        // Setting the card again may replace its inputs, so each check below finds them afresh.
        view->setCard(settled);
        QCOMPARE(inputOf<QLineEdit>(*view, QStringLiteral("city"))->text(), QStringLiteral("Goa"));
        QVERIFY(!inputOf<QLineEdit>(*view, QStringLiteral("city"))->isEnabled());

        // A cleared field stays empty: the default is not brought back.
        view->setCard(card);
        // Clearing leaves an empty text in the memory, which counts as an answer and keeps "Pune"
        // out of the next view.
        clearByKeys(inputOf<QLineEdit>(*view, QStringLiteral("city")));
        delete view;
        view = new CardView(*state, card);
        QVERIFY(host.hold(view, QSize(560, 400)));
        QCOMPARE(inputOf<QLineEdit>(*view, QStringLiteral("city"))->text(), QString());
    }

    // A theme switch while the user fills the form keeps the form as it stands: the messages it
    // shows, the field being typed and the caret in it.
    void themeSwitchKeepsTheFormAsItStands() {
        const QString key = uniqueKey();
        const CardData card = formCard(key, parsed(R"([{"name": "city", "label": "City", "required": true},
                                                       {"name": "notes", "label": "Notes"}])"));
        ViewHost host;
        auto* view = new CardView(*state, card);
        QVERIFY(host.hold(view, QSize(560, 400)));
        // Submitting with the required city empty puts up the message that has to survive the
        // theme switch.
        submitOf(*view)->click();
        QCOMPARE(errorOf(*view, QStringLiteral("city")), QStringLiteral("Required"));
        // A QPointer turns null when its widget is destroyed, so the later comparison shows that
        // the very same input is still there and not a new one with the same text.
        const QPointer<QLineEdit> notes = inputOf<QLineEdit>(*view, QStringLiteral("notes"));
        QVERIFY(notes);
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("sea view"));
        // The text is eight characters long, so a caret at 3 differs from both ends, where a
        // refilled field would be likely to put it.
        notes->setCursorPosition(3);

        KeltoThemeX::apply(buildTheme(Brightness::Dark, QStringLiteral("default"), false));
        // A failing check returns early; the guard puts the light theme back even then, so later
        // tests don't run under the dark one.
        const auto light = qScopeGuard(
            [] { KeltoThemeX::apply(buildTheme(Brightness::Light, QStringLiteral("default"), false)); });
        // Carries out pending deleteLater() calls now. If the switch had replaced the form, the
        // old input would be destroyed here and the checks below would notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(errorOf(*view, QStringLiteral("city")), QStringLiteral("Required"));
        QVERIFY(inputOf<QLineEdit>(*view, QStringLiteral("city"))->property("invalid").toBool());
        // Compares the pointers, not the contents.
        QCOMPARE(inputOf<QLineEdit>(*view, QStringLiteral("notes")), notes.data());
        QVERIFY(notes->hasFocus());
        QCOMPARE(notes->text(), QStringLiteral("sea view"));
        QCOMPARE(notes->cursorPosition(), 3);
    }

    void sentAsTheUsersMessage() {
        // The reply stream is left open, so the run does not finish while the test looks at the
        // card.
        FakeReply open = FakeReply::sse({{QByteArray(), 0}});
        open.keepOpen = true;
        bed.service->route("POST", kStream, open);
        Thread thread;
        thread.id = QStringLiteral("t1");
        // Sets the current thread before the view is built, so the message goes to an existing
        // conversation.
        StateSetup::currentThread(*state) = thread;
        const QString key = uniqueKey();
        const CardData card = formCard(key, parsed(R"([{"name": "city", "label": "City", "required": true},
                                                       {"name": "veg", "label": "Veg", "type": "toggle"}])"));
        ViewHost host;
        auto* view = new CardView(*state, card);
        QVERIFY(host.hold(view, QSize(560, 400)));
        QTest::keyClicks(inputOf<QWidget>(*view, QStringLiteral("city")), QStringLiteral("Goa"));
        QTest::mouseClick(submitOf(*view), Qt::LeftButton);
        // The request leaves some time after the click, so its arrival is waited for before its
        // body is read.
        QTRY_COMPARE(bed.service->count("POST", kStream), 1);
        QCOMPARE(bed.service->requestsTo("POST", kStream).first().json()["input"],
                 Json("Trip\n- City: Goa\n- Veg: No"));
        // The conversation holds the same text that went to the service. The untouched toggle
        // appears in it as "No".
        QCOMPARE(state->messages().first()->text(), QStringLiteral("Trip\n- City: Goa\n- Veg: No"));
        // The form turns to its answers while the stream is still open, so a hand-over counts as
        // done before the run has ended.
        QTRY_VERIFY(answered(*view));
        QCOMPARE(answeredRows(*view), (QList<QPair<QString, QString>>{{"City", "Goa"}, {"Veg", "No"}}));

        // Drawn again, even as the newest card, the form stays answered.
        delete view;
        // The card data is unchanged and still interactive; the mark in the memory is what makes
        // the new view open as answered.
        view = new CardView(*state, card);
        QVERIFY(host.hold(view, QSize(560, 400)));
        QVERIFY(answered(*view));
        QVERIFY(!submitOf(*view));
    }

    // Forms without an id or a title share the key "form".
    void formsWithoutKeyShareAnswers() {
        const Json payload = parsed(R"({"fields": [{"name": "a", "label": "A"}]})");
        Outbox first;
        Outbox second;
        // With no key passed and no id or title in the payload, the card falls back to "form" for
        // the memory and to "Form" as the first line of the message.
        FormCard one(payload, true, first.answering(true), std::nullopt);
        QTest::keyClicks(inputOf<QWidget>(one, QStringLiteral("a")), QStringLiteral("x"));
        submitOf(one)->click();
        QCOMPARE(first.texts, QStringList{QStringLiteral("Form\n- A: x")});
        // The first card completed within its click, so the shared entry is already marked and
        // this card opens as answered. Its own outbox is not used.
        FormCard three(payload, true, second.holding(), std::nullopt);
        QVERIFY(answered(three));
        QCOMPARE(answeredRows(three), (QList<QPair<QString, QString>>{{"A", "x"}}));
        // Keys from uniqueKey() contain a dash and a number, so they cannot collide with this
        // shared entry.
        QVERIFY(formMemory()[QStringLiteral("form")].submitted);
    }
};

// Creates the application object and runs the slots. The moc output is included below because a
// class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestFormCard)
#include "tst_form_card.moc"
