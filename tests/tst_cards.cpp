/*
 * Checks that JSON card payloads turn into the right widgets, rows, texts, colours and requests.
 * Payloads come from a shared fixture file or from inline JSON. Most tests build a CardView on the
 * test bed's state, then find child widgets by object name and compare their text, properties or
 * palette. Others call the parsing and layout functions directly, without a widget. The bed, the
 * state and the global theme are shared by the tests, so the state is made before a test and
 * cleanup puts back the light theme afterwards.
 */
#include "screens/cards/CardView.h"
#include "screens/cards/Choices.h"
#include "screens/cards/Report.h"
#include "screens/cards/Stats.h"
#include "screens/cards/TextCards.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/RichTextBlock.h"
#include "support/StateSetup.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/NoticeHost.h"
#include "ui/WrapLayout.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

using Rows = QList<QPair<QString, QString>>;
// Lets Json be the type of a test data column, which QTest::addColumn and QFETCH need. Rows is
// built from Qt containers and strings, so it needs no such line.
Q_DECLARE_METATYPE(Json)

namespace {

// Serves both as the route to answer and as the key for counting requests. The star takes the
// place of the thread id, so a post for thread t1 is counted under it.
const QString kStream = QStringLiteral("/api/threads/*/runs/stream");

// The realistic payloads of every kind, shared with the gallery.
const Json& fixtureCards() {
    // Read and parsed once, on the first call, then kept for the whole run. The folder comes from
    // the environment, so the variable must be set before any test asks for a fixture.
    static const Json cards = [] {
        QFile file(qEnvironmentVariable("MORVIK_SOURCE_DIR") + QStringLiteral("/tests/fixtures/cards.json"));
        // A file that can't be opened gives an empty list, so the tests fail on their own checks
        // instead of on parsing empty text.
        return file.open(QIODevice::ReadOnly) ? json::parse(file.readAll()) : Json::array();
    }();
    return cards;
}

// Takes the first fixture of the kind. An unknown kind doesn't fail here: it gives an empty
// payload without an id, so callers have to notice a lacking fixture themselves, as
// dispatchAndHeader does through the title.
CardData fixtureCard(const QString& kind) {
    for (const Json& card : fixtureCards()) {
        if (json::text(card, "kind") == kind)
            return CardData{kind, card["payload"], json::optText(card, "id"), true};
    }
    return CardData{kind, Json::object(), std::nullopt, true};
}

// Builds a card from an inline payload. It has no id, and it is interactive unless the caller says
// otherwise.
CardData cardOf(const char* kind, const Json& payload, bool interactive = true) {
    return CardData{QString::fromLatin1(kind), payload, std::nullopt, interactive};
}

Json parsed(const char* text) {
    return json::parse(std::string_view(text));
}

// Turns the standard pairs of the parsing functions into the Qt type of the expected column, so
// QCOMPARE can compare them and print both. Order and duplicates are kept, so both count in the
// comparison.
Rows rowsOf(const std::vector<std::pair<QString, QString>>& pairs) {
    Rows rows;
    for (const auto& [label, value] : pairs)
        rows << qMakePair(label, value);
    return rows;
}

// Searches direct children only and knows the body by its cardBody property, whatever the widget's
// class. Gives null when there is no such child, so a test that isn't sure of a body must check
// first.
QWidget* bodyOf(const CardView& view) {
    for (QWidget* child : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property("cardBody").isValid()) return child;
    return nullptr;
}

// Collects texts at any depth, in the order of the widget tree. Comparing the result with a list
// of one text therefore also proves that there is exactly one such label, and an empty list proves
// that there is none.
QStringList textsOf(const QWidget& root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// Reads the drawn label and value rows back as pairs, so drawn rows can be compared with the same
// expected data as parsed ones. Each kv row must hold both a kvLabel and a kvValue, as neither
// lookup is checked.
Rows kvRowsOf(const QWidget& root) {
    Rows rows;
    for (const QWidget* row : root.findChildren<QWidget*>(QStringLiteral("kv")))
        rows << qMakePair(row->findChild<QLabel*>(QStringLiteral("kvLabel"))->text(),
                          row->findChild<QLabel*>(QStringLiteral("kvValue"))->text());
    return rows;
}

// Reads the colour from the label's palette, so it sees a colour set there and needs no painting.
QColor colorOf(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// Finds buttons through their common base class, so a test doesn't depend on which kind of button
// a card uses.
QList<QAbstractButton*> buttonsOf(const QWidget& root, const QString& name) {
    return root.findChildren<QAbstractButton*>(name);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner named with _data once for
// every row that partner adds. The cleanup slot runs after each row too, so rows don't pass state
// on to each other.
class TestCards : public TestCase {
    Q_OBJECT

    StateTestBed bed;
    // Valid from initEach until cleanup. The tests hand it to their cards by reference, and those
    // cards are local or owned by a local window, so they are gone before cleanup runs.
    AppState* state = nullptr;

    void initEach() override {
        // On failure QVERIFY returns from this function at once, so no state is made from a bed
        // that hasn't started.
        QVERIFY(bed.start());
        state = bed.makeState();
    }

private Q_SLOTS:
    // The pointer is cleared before the bed stops, so it never outlasts the bed. The theme is
    // global, and a test that switches it to dark would otherwise change the colours that later
    // tests see.
    void cleanup() {
        state = nullptr;
        bed.stop();
        KeltoThemeX::apply(buildTheme(Brightness::Light, QString(), false));
    }

    // Looks for each kind separately and names the lacking one in the failure message. Kinds
    // beyond these are allowed: the fixtures also hold weather_outlook, which stands for an
    // unknown kind in other tests.
    void fixtureHoldsEveryKind() {
        QStringList kinds;
        for (const Json& card : fixtureCards())
            kinds << json::text(card, "kind");
        for (const char* kind :
             {"progress",    "form",           "html",   "facts",    "comparison", "checklist",
              "list",        "news",           "chart",  "products", "choices",    "gallery",
              "map",         "stats",          "report", "file",     "files",      "summary",
              "email_draft", "secret_request", "event"})
            QVERIFY2(kinds.contains(QLatin1String(kind)), kind);
    }

    // The body column is the expected cardBody property and header tells whether the shared title
    // row is drawn. An empty icon means that no icon label is expected. For rows without a header
    // the icon is not checked at all.
    void dispatchAndHeader_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("icon");
        QTest::newRow("facts") << "facts"
                               << "facts" << true << "fact_check_outlined";
        QTest::newRow("comparison") << "comparison"
                                    << "comparison" << true << "table_chart_outlined";
        QTest::newRow("checklist") << "checklist"
                                   << "checklist" << true << "checklist_rtl";
        QTest::newRow("summary") << "summary"
                                 << "summary" << true << "notes";
        QTest::newRow("email draft") << "email_draft"
                                     << "email_draft" << true << "mail_outline";
        QTest::newRow("event") << "event"
                               << "event" << true << "event";
        QTest::newRow("stats") << "stats"
                               << "stats" << true << "insights_outlined";
        QTest::newRow("choices draw their own top") << "choices"
                                                    << "choices" << false << "";
        QTest::newRow("report draws its own header") << "report"
                                                     << "report" << false << "";
        QTest::newRow("progress has no header") << "progress"
                                                << "progress" << false << "";
        QTest::newRow("html has no header") << "html"
                                            << "html" << false << "";
        QTest::newRow("list") << "list"
                              << "list" << true << "list_alt";
        QTest::newRow("news draws the list body") << "news"
                                                  << "news" << true << "newspaper";
        QTest::newRow("chart") << "chart"
                               << "chart" << true << "bar_chart_rounded";
        QTest::newRow("products") << "products"
                                  << "products" << true << "shopping_bag_outlined";
        QTest::newRow("gallery") << "gallery"
                                 << "gallery" << true << "photo_library_outlined";
        QTest::newRow("map") << "map"
                             << "map" << true << "map_outlined";
        QTest::newRow("file") << "file"
                              << "file" << true << "attach_file";
        QTest::newRow("files") << "files"
                               << "files" << true << "folder_open_outlined";
        QTest::newRow("form icon") << "form"
                                   << "form" << true << "edit_note_outlined";
        QTest::newRow("secret request: header without icon") << "secret_request"
                                                             << "secret_request" << true << "";
        // The fixture has a payload for this kind but the card view has no body of its own for it,
        // so the fallback body is drawn. The title still gets a header, without an icon.
        QTest::newRow("unknown kind") << "weather_outlook"
                                      << "fallback" << true << "";
    }
    void dispatchAndHeader() {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        QFETCH(bool, header);
        QFETCH(QString, icon);
        const CardData card = fixtureCard(kind);
        // Fails early when the fixture is lacking, because fixtureCard then gives an empty
        // payload. It also shows that a card without a header lacks it because of its kind and not
        // for want of a title.
        QVERIFY(!json::absent(card.payload, "title"));
        CardView view(*state, card);
        QVERIFY(bodyOf(view));
        QCOMPARE(bodyOf(view)->property("cardBody").toString(), body);
        auto* headerRow = view.findChild<QWidget*>(QStringLiteral("cardHeader"));
        QCOMPARE(headerRow != nullptr, header);
        // Title and icon live inside the header row, so there is nothing more to look at without
        // one.
        if (!header) return;
        QCOMPARE(headerRow->findChild<QLabel*>(QStringLiteral("cardTitle"))->text(),
                 json::text(card.payload, "title"));
        auto* iconLabel = headerRow->findChild<QLabel*>(QStringLiteral("cardIcon"));
        // A header without an icon label counts as an empty icon name, which is what the secret
        // request and the unknown kind expect.
        QCOMPARE(iconLabel ? iconLabel->property("iconName").toString() : QString(), icon);
    }

    void kindIsMatchedExactly_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("capitalised") << "Facts";
        QTest::newRow("padded") << " facts";
        QTest::newRow("empty") << "";
    }
    // Keeps the valid facts payload and changes only the kind, so the fallback body can only come
    // from the name. Neither case nor spaces are evened out: both "Facts" and " facts" are unknown
    // kinds.
    void kindIsMatchedExactly() {
        QFETCH(QString, kind);
        CardData card = fixtureCard(QStringLiteral("facts"));
        card.kind = kind;
        CardView view(*state, card);
        QCOMPARE(bodyOf(view)->property("cardBody").toString(), QStringLiteral("fallback"));
        QVERIFY(!view.findChild<QLabel*>(QStringLiteral("cardIcon")));
    }

    // A missing title and a null one both mean no header. An empty text is still a title and gives
    // a header with an empty label, and the number 2024 is shown as the text "2024".
    void headerNeedsATitle_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("title");
        QTest::newRow("no title") << parsed(R"({"body": "x"})") << false << "";
        QTest::newRow("null title") << parsed(R"({"title": null})") << false << "";
        QTest::newRow("empty title still heads") << parsed(R"({"title": ""})") << true << "";
        QTest::newRow("number title") << parsed(R"({"title": 2024})") << true << "2024";
    }
    void headerNeedsATitle() {
        QFETCH(Json, payload);
        QFETCH(bool, header);
        QFETCH(QString, title);
        CardView view(*state, cardOf("summary", payload));
        auto* label = view.findChild<QLabel*>(QStringLiteral("cardTitle"));
        QCOMPARE(label != nullptr, header);
        if (label) QCOMPARE(label->text(), title);
    }

    // The title gives no row, as the header shows it. Underscores in a key become spaces, so
    // high_temp is labelled "high temp", and the entries of a list go on separate lines of one
    // value.
    void fallbackRows_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("underscores, numbers and word lists")
            << parsed(R"({"title": "T", "high_temp": 31, "notes": ["sunny", "windy"]})")
            << Rows{{"high temp", "31"}, {"notes", "sunny\nwindy"}};
        QTest::newRow("empty and null values give no row")
            << parsed(R"({"a": "", "b": null, "c": [], "d": "x"})") << Rows{{"d", "x"}};
        // An inner list is joined with a colon and the outer one with line breaks, so ["wind", "12
        // km/h"] becomes the line "wind: 12 km/h". The number 0.0 keeps its decimal and doesn't
        // count as empty.
        QTest::newRow("lists inside a list are joined")
            << parsed(R"({"pairs": [["wind", "12 km/h"], ["rain", 0.0]], "flags": [true, 2.5]})")
            << Rows{{"pairs", "wind: 12 km/h\nrain: 0.0"}, {"flags", "true\n2.5"}};
        // Rows follow the order of the payload, not the alphabet, so zeta comes before id. The
        // leading underscore of _meta also turns into a space, which is not trimmed away.
        QTest::newRow("id shows, order kept, maps as text")
            << parsed(R"({"zeta": 1, "id": "c7", "_meta": {"a": 1}})")
            << Rows{{"zeta", "1"}, {"id", "c7"}, {" meta", "{a: 1}"}};
    }
    void fallbackRows() {
        QFETCH(Json, payload);
        QFETCH(Rows, rows);
        QCOMPARE(rowsOf(CardView::fallbackRows(payload)), rows);
    }

    void unknownKindDrawsItsRows() {
        CardView view(*state, fixtureCard(QStringLiteral("weather_outlook")));
        const Rows rows = kvRowsOf(view);
        QCOMPARE(
            rows,
            (Rows{{"high temp", "31"}, {"notes", "sunny\nwindy"}, {"pairs", "wind: 12 km/h\nrain: 0.0"}}));
        // The fallback body has a narrower label column than the facts body, which uses 150.
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("kvLabel"))->width(), 90);
    }

    // A row is either a list of label and value or a map with those two keys. Numbers become plain
    // text without grouping, so 545000 stays "545000".
    void factsPairs_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("lists and maps")
            << parsed(R"({"rows": [["Population", 545000], {"label": "Currency", "value": "Euro"}]})")
            << Rows{{"Population", "545000"}, {"Currency", "Euro"}};
        QTest::newRow("key stands in for label")
            << parsed(R"({"rows": [{"key": "Zone", "value": "WET"}]})") << Rows{{"Zone", "WET"}};
        // A lone label still makes a row, whereas an empty list has no label to show and is
        // dropped, as the next case checks.
        QTest::newRow("one-element list has an empty value")
            << parsed(R"({"rows": [["Founded"]]})") << Rows{{"Founded", ""}};
        QTest::newRow("empty list, text and number rows skipped")
            << parsed(R"({"rows": [[], "loose", 4, null]})") << Rows{};
        // A value of the wrong type gives no rows rather than an error.
        QTest::newRow("rows not a list") << parsed(R"({"rows": {"a": 1}})") << Rows{};
    }
    void factsPairs() {
        QFETCH(Json, payload);
        QFETCH(Rows, rows);
        QCOMPARE(rowsOf(cards::factsPairs(payload)), rows);
    }

    void factsBodyShowsWideRowsAndFooter() {
        CardView view(*state, fixtureCard(QStringLiteral("facts")));
        QCOMPARE(kvRowsOf(view),
                 (Rows{{"Population", "545000"}, {"Currency", "Euro"}, {"Time zone", "WET"}}));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("kvLabel"))->width(), 150);
        QCOMPARE(textsOf(view, QStringLiteral("factsFooter")), QStringList{"Figures from 2023"});

        // A null footer counts as no footer, so no empty label is left under the rows.
        CardView bare(*state, cardOf("facts", parsed(R"({"rows": [], "footer": null})")));
        QVERIFY(!bare.findChild<QLabel*>(QStringLiteral("factsFooter")));
    }

    // Every resulting row has as many cells as there are columns: short rows are filled with empty
    // texts and long ones are cut. A highlight of -1 means that no row is highlighted.
    void comparisonTable_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("highlight");
        QTest::newRow("short list row padded, long one cut")
            << parsed(R"({"columns": ["A", "B"], "rows": [["1"], ["x", "y", "z"]]})")
            << QList<QStringList>{{"1", ""}, {"x", "y"}} << -1;
        // Headings become text before they serve as keys, so the number 2 finds the value under
        // "2". Cells follow the order of the columns, not that of the map, and keys without a
        // column, such as "other", are left out.
        QTest::newRow("map rows by heading")
            << parsed(R"({"columns": ["Model", 2], "rows": [{"2": 15, "Model": "Zen", "other": 1}]})")
            << QList<QStringList>{{"Zen", "15"}} << -1;
        QTest::newRow("highlight 1") << parsed(
                                            R"({"columns": ["A"], "rows": [["a"], ["b"]], "highlight": 1})")
                                     << QList<QStringList>{{"a"}, {"b"}} << 1;
        // Fractions are cut off towards zero, so 1.7 picks row 1 and not row 2.
        QTest::newRow("highlight 1.7 is row 1")
            << parsed(R"({"columns": ["A"], "rows": [["a"], ["b"]], "highlight": 1.7})")
            << QList<QStringList>{{"a"}, {"b"}} << 1;
        // With a single row only index 0 exists, so 1 is out of range and becomes -1.
        QTest::newRow("highlight past the rows")
            << parsed(R"({"columns": ["A"], "rows": [["a"]], "highlight": 1})") << QList<QStringList>{{"a"}}
            << -1;
        // The fraction is cut before the range is checked: -0.5 becomes 0, which is a valid row.
        QTest::newRow("negative highlight")
            << parsed(R"({"columns": ["A"], "rows": [["a"]], "highlight": -0.5})")
            << QList<QStringList>{{"a"}} << 0;
        QTest::newRow("text highlight ignored")
            << parsed(R"({"columns": ["A"], "rows": [["a"]], "highlight": "0"})") << QList<QStringList>{{"a"}}
            << -1;
        // A row that is neither a list nor a map keeps its place with empty cells, so the indexes
        // of later rows, and with them the highlight, don't shift.
        QTest::newRow("other rows give empty cells")
            << parsed(R"({"columns": ["A"], "rows": ["loose"]})") << QList<QStringList>{{""}} << -1;
    }
    void comparisonTable() {
        QFETCH(Json, payload);
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, highlight);
        const cards::ComparisonTable table = cards::comparisonTable(payload);
        QCOMPARE(table.rows, rows);
        QCOMPARE(table.highlight, highlight);
    }

    void comparisonBodyTintsOnlyTheHighlightedRow() {
        CardView view(*state, fixtureCard(QStringLiteral("comparison")));
        auto* table = view.findChild<QTableWidget*>(QStringLiteral("comparisonTable"));
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Battery"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Zen 14"));
        // The empty cell still has an item, so a cell without a value can be read like the others.
        QCOMPARE(table->item(1, 1)->text(), QString());
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("15 h"));
        // The expected tint is the accent colour at a tenth of its opacity. The alpha has to be
        // set in the same way as in the table, since the colours are compared exactly.
        QColor tint = KeltoThemeX::tokens().accent;
        tint.setAlphaF(0.10f);
        for (int row = 0; row < table->rowCount(); ++row) {
            const QBrush background = table->item(row, 0)->background();
            // The other rows must have no brush at all, not merely a transparent one. Only the
            // first cell of each row is looked at.
            QCOMPARE(background.style() != Qt::NoBrush, row == 1);
            if (row == 1) QCOMPARE(background.color(), tint);
        }
        // Wide tables may scroll sideways inside the card, but a vertical bar is never shown.
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    // Only the JSON value true marks an item as done. The text "true" and the number 1 leave it
    // open. An item that is not a map is shown as its own text, and a null note gives no label.
    void checklistMarksOnlyTrueAsDone_data() {
        QTest::addColumn<Json>("item");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("note");
        QTest::newRow("true") << parsed(R"({"text": "Book", "done": true})") << true << "Book"
                              << QStringList{};
        QTest::newRow("text true") << parsed(R"({"text": "Gym", "done": "true", "note": "Letter"})") << false
                                   << "Gym" << QStringList{"Letter"};
        QTest::newRow("one") << parsed(R"({"title": "T", "done": 1})") << false << "T" << QStringList{};
        QTest::newRow("text wins over title")
            << parsed(R"({"text": "A", "title": "B", "note": null})") << false << "A" << QStringList{};
        QTest::newRow("plain text") << Json("Forward the mail") << false << "Forward the mail"
                                    << QStringList{};
        QTest::newRow("number") << Json(7) << false << "7" << QStringList{};
    }
    void checklistMarksOnlyTrueAsDone() {
        QFETCH(Json, item);
        QFETCH(bool, done);
        QFETCH(QString, text);
        QFETCH(QStringList, note);
        // The payload holds just this one item, so the first checkItem found is the one under
        // test.
        CardView view(*state, cardOf("checklist", Json{{"items", Json::array({item})}}));
        auto* row = view.findChild<QWidget*>(QStringLiteral("checkItem"));
        QVERIFY(row);
        QCOMPARE(row->property("done").toBool(), done);
        auto* icon = row->findChild<QLabel*>(QStringLiteral("checkIcon"));
        QCOMPARE(icon->property("iconName").toString(),
                 done ? QStringLiteral("check_circle") : QStringLiteral("radio_button_off"));
        QCOMPARE(textsOf(*row, QStringLiteral("checkText")), QStringList{text});
        QCOMPARE(textsOf(*row, QStringLiteral("checkNote")), note);
    }

    // A missing, null or empty value leaves out its whole row, so no label stands beside an empty
    // value. Attendees may be a list, which is joined with commas, or a ready text.
    void eventRows_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("start stands in for when, attendees joined")
            << parsed(R"({"start": "10:00", "location": "Room 2", "attendees": ["Ana", "Ben"]})")
            << Rows{{"When", "10:00"}, {"Where", "Room 2"}, {"With", "Ana, Ben"}};
        QTest::newRow("when wins over start, attendees as text")
            << parsed(R"({"when": "Friday", "start": "10:00", "attendees": "the team"})")
            << Rows{{"When", "Friday"}, {"With", "the team"}};
        QTest::newRow("null when falls back to start")
            << parsed(R"({"when": null, "start": "9:00"})") << Rows{{"When", "9:00"}};
        QTest::newRow("empty values left out")
            << parsed(R"({"when": "", "location": "", "attendees": []})") << Rows{};
    }
    void eventRows() {
        QFETCH(Json, payload);
        QFETCH(Rows, rows);
        CardView view(*state, cardOf("event", payload));
        QCOMPARE(kvRowsOf(view), rows);
    }

    // The empty subject gives no row, so only the recipient is listed above the body.
    void emailDraftShowsTextAsIs() {
        CardView view(*state, cardOf("email_draft", parsed(R"({"to": "dana@example.org", "subject": "",
                                                              "body": "Hi <b>Dana</b> & co\nBest"})")));
        QCOMPARE(kvRowsOf(view), (Rows{{"To", "dana@example.org"}}));
        auto* body = view.findChild<QLabel*>(QStringLiteral("emailBody"));
        QVERIFY(body);
        // The label's text is read as HTML and turned back into plain text. That gives the
        // original only if the tags and the ampersand were escaped and the line break was made a
        // real break: unescaped, <b> would vanish, and HTML would fold the bare newline into a
        // space.
        QTextDocument document;
        document.setHtml(body->text());
        QCOMPARE(document.toPlainText(), QStringLiteral("Hi <b>Dana</b> & co\nBest"));
        QVERIFY(view.findChild<QFrame*>(QStringLiteral("emailDivider")));
    }

    void markdownBodiesAreInert() {
        CardView view(*state, fixtureCard(QStringLiteral("summary")));
        auto* body = view.findChild<MarkdownView*>(QStringLiteral("markdown"));
        QVERIFY(body);
        // The link must reach the markdown view in its source form, so nothing before the view has
        // rewritten it.
        QVERIFY(body->markdown().contains(QStringLiteral("[the plan](https://example.org/plan)")));
        // Card markdown goes through the markdown view only, never a label reading markdown.
        for (const QLabel* label : view.findChildren<QLabel*>())
            QVERIFY(label->textFormat() != Qt::MarkdownText);
    }

    // A heading in a card body is never set larger than the card's own title.
    void cardHeadingsStayUnderTheTitle() {
        // Three heading levels and one plain paragraph, each of which becomes a block of its own.
        const Json payload = {{"title", "Call notes"},
                              {"body", "# First\n\n## Second\n\n### Third\n\nPlain words"}};
        CardView view(*state, cardOf("summary", payload));
        const auto* title = view.findChild<QLabel*>(QStringLiteral("cardTitle"));
        QVERIFY(title);
        // Takes the size of the font in use, in pixels, so it can be compared whether the title's
        // font was set in points or in pixels.
        const qreal titlePx = QFontInfo(title->font()).pixelSize();
        const QList<RichTextBlock*> blocks =
            view.findChildren<RichTextBlock*>(QStringLiteral("markdownBlock"));
        QCOMPARE(blocks.size(), 4);
        // Stops before the fourth block, which is the plain paragraph and has no heading weight.
        for (int i = 0; i < 3; ++i) {
            const QTextCharFormat format = blocks[i]->document().begin().begin().fragment().charFormat();
            QVERIFY(format.fontWeight() >= QFont::DemiBold);
            // The font as drawn: a heading tag's own size step must not enlarge it again.
            const qreal pt = format.font().pointSizeF();
            // Points become pixels at 96 dots per inch, so 12 pt counts as 16 px. Half a pixel is
            // allowed for rounding, as the title's size is a whole number.
            QVERIFY2(pt * 96.0 / 72.0 <= titlePx + 0.5,
                     qPrintable(QStringLiteral("heading %1 is %2 pt").arg(i).arg(pt)));
        }
    }

    // The fall column tells which colour the delta gets: the danger tone for a drop, the success
    // tone otherwise. Without a delta it has no effect.
    void statsTiles_data() {
        QTest::addColumn<Json>("figure");
        QTest::addColumn<QStringList>("texts"); // label, value, then delta and hint when shown
        QTest::addColumn<bool>("fall");
        QTest::newRow("negative number") << parsed(R"({"label": "Refunds", "value": 3, "delta": -3})")
                                         << QStringList{"Refunds", "3", "-3"} << true;
        // A number is shown as written, so 3 gets no plus sign, although it still counts as a
        // rise.
        QTest::newRow("positive number, no sign added")
            << parsed(R"({"label": "Orders", "value": 87, "delta": 3, "hint": "weekly"})")
            << QStringList{"Orders", "87", "3", "weekly"} << false;
        QTest::newRow("percent text") << parsed(R"({"label": "Revenue", "value": 4200.0, "delta": "+12%"})")
                                      << QStringList{"Revenue", "4200.0", "+12%"} << false;
        QTest::newRow("only label and value")
            << parsed(R"({"label": "Open", "value": "38"})") << QStringList{"Open", "38"} << false;
        // Label and value are drawn even when they are empty, whereas a missing delta or hint gets
        // no label.
        QTest::newRow("missing fields are empty") << parsed(R"({})") << QStringList{"", ""} << false;
    }
    void statsTiles() {
        QFETCH(Json, figure);
        QFETCH(QStringList, texts);
        QFETCH(bool, fall);
        // The second entry is not a map and must be skipped, so exactly one tile is expected.
        CardView view(*state, cardOf("stats", Json{{"stats", Json::array({figure, "not a figure"})}}));
        QCOMPARE(view.findChildren<QWidget*>(QStringLiteral("statTile")).size(), 1);
        // Joined in the order of the texts column. An optional label that isn't drawn adds
        // nothing, so the lists differ in length if one appears unasked.
        QStringList shown =
            textsOf(view, QStringLiteral("statLabel")) + textsOf(view, QStringLiteral("statValue")) +
            textsOf(view, QStringLiteral("statDelta")) + textsOf(view, QStringLiteral("statHint"));
        QCOMPARE(shown, texts);
        if (auto* delta = view.findChild<QLabel*>(QStringLiteral("statDelta"))) {
            // The state colour's text shade, which reads on the card.
            const KeltoTokens& t = KeltoThemeX::tokens();
            QCOMPARE(colorOf(delta), contrast::textTone(t, fall ? t.danger : t.success));
        }
    }

    // The label is what the button shows and the second column is what gets sent. Without a value
    // the label is sent, and a plain text serves as both. The number 2 is sent as the text "2".
    void choicesShowOptions_data() {
        QTest::addColumn<Json>("option");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain text") << Json("Yes") << "Yes"
                                    << "Yes";
        QTest::newRow("value sent") << parsed(R"({"label": "Tomorrow", "value": "2025-01-02"})") << "Tomorrow"
                                    << "2025-01-02";
        QTest::newRow("label sent without value") << parsed(R"({"label": "Next week"})") << "Next week"
                                                  << "Next week";
        QTest::newRow("number value") << parsed(R"({"label": "Two", "value": 2})") << "Two"
                                      << "2";
    }
    void choicesShowOptions() {
        QFETCH(Json, option);
        QFETCH(QString, label);
        QFETCH(QString, sent);
        const Choices::Option parsedOption = Choices::optionOf(option);
        QCOMPARE(parsedOption.label, label);
        QCOMPARE(parsedOption.value, sent);
    }

    void choicePressSendsItsValue() {
        // The reply is kept open, so the run doesn't end while the card's answered state is being
        // checked.
        FakeReply open = FakeReply::sse({{QByteArray(), 0}});
        open.keepOpen = true;
        bed.service->route("POST", kStream, open);
        // The pick is posted as a run of the current thread, so there has to be one.
        Thread thread;
        thread.id = QStringLiteral("t1");
        StateSetup::currentThread(*state) = thread;
        // A window without a layout, so that the card's new size hints stay inside it.
        QWidget window;
        window.resize(500, 300);
        // The window owns the card and deletes it, so the reference stays valid for the whole
        // test.
        auto& view = *new CardView(*state, fixtureCard(QStringLiteral("choices")), &window);
        view.setGeometry(0, 0, 500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(textsOf(view, QStringLiteral("choicesQuestion")), QStringList{"When should I book it?"});
        const auto buttons = buttonsOf(view, QStringLiteral("choiceButton"));
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("Tomorrow"));
        QVERIFY(!view.findChild<QLabel*>(QStringLiteral("choicesAnswered")));

        // The message row turns the card inert as soon as the pick is sent, within the click.
        connect(buttons.at(1), &QAbstractButton::clicked, &view, [&view] {
            // This runs while the pressed button is still emitting clicked. A body replaced here
            // must therefore be deleted later and not at once, or the button would go away under
            // its own signal.
            CardData answered = view.card();
            answered.interactive = false;
            view.setCard(answered);
        });
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        // The request goes out through the event loop, so the count is polled until it arrives.
        QTRY_COMPARE(bed.service->count("POST", kStream), 1);
        // The option's value is sent, not the label "Tomorrow" that the button shows.
        QCOMPARE(bed.service->requestsTo("POST", kStream).first().json()["input"], Json("2025-01-02"));

        // The buttons are looked up again because setCard may have replaced them, and the earlier
        // pointers must not be used any more. A count of three also shows that no old buttons are
        // left beside the new ones.
        const auto inert = buttonsOf(view, QStringLiteral("choiceButton"));
        QCOMPARE(inert.size(), 3);
        for (QAbstractButton* button : inert)
            QVERIFY(!button->isEnabled());
        QCOMPARE(textsOf(view, QStringLiteral("choicesAnswered")), QStringList{"Answered"});
        QTest::mouseClick(inert.at(0), Qt::LeftButton);
        // Gives an unwanted second request time to arrive, since a count taken straight after the
        // click would miss it.
        QTest::qWait(50);
        QCOMPARE(bed.service->count("POST", kStream), 1);
    }

    // An empty collapsed text means that no button is expected, as a single section has nothing to
    // hide. The number on the button counts all sections, including the first one, which is
    // already visible.
    void reportSectionsToggle_data() {
        QTest::addColumn<int>("sections");
        QTest::addColumn<QString>("collapsed");
        QTest::newRow("one section, no button") << 1 << "";
        QTest::newRow("two sections") << 2 << "Read the full report (2 sections)";
        QTest::newRow("three sections") << 3 << "Read the full report (3 sections)";
    }
    void reportSectionsToggle() {
        QFETCH(int, sections);
        QFETCH(QString, collapsed);
        Json list = Json::array();
        for (int i = 0; i < sections; ++i)
            list.push_back(Json{{"heading", "H" + std::to_string(i + 1)}, {"body", "B"}});
        CardView view(*state, cardOf("report", Json{{"sections", list}}));
        // The payload has no title, so the default one is shown. Collapsed, the card shows only
        // the first section.
        QCOMPARE(textsOf(view, QStringLiteral("reportTitle")), QStringList{"Report"});
        QCOMPARE(textsOf(view, QStringLiteral("reportHeading")), QStringList{"H1"});
        auto* toggle = view.findChild<QToolButton*>(QStringLiteral("reportToggle"));
        QCOMPARE(toggle != nullptr, !collapsed.isEmpty());
        if (!toggle) return;
        QCOMPARE(toggle->text(), collapsed);
        QCOMPARE(toggle->property("iconName").toString(), QStringLiteral("expand_more"));

        QTest::mouseClick(toggle, Qt::LeftButton);
        // The open card shows every section, and the same button now offers the way back.
        QCOMPARE(textsOf(view, QStringLiteral("reportHeading")).size(), sections);
        QCOMPARE(toggle->text(), QStringLiteral("Show less"));
        QCOMPARE(toggle->property("iconName").toString(), QStringLiteral("expand_less"));

        // Another version of the card in the same place stays expanded.
        list.push_back(Json{{"heading", "New"}});
        // With two sections at the start, the longer list now shows three headings without another
        // click, so the open state belongs to the card view and not to one payload.
        view.setCard(cardOf("report", Json{{"sections", list}}));
        QCOMPARE(textsOf(view, QStringLiteral("reportHeading")).size(), sections + 1);
        // Looked up again rather than through toggle, since the new payload may have brought a new
        // button.
        QCOMPARE(view.findChild<QToolButton*>(QStringLiteral("reportToggle"))->text(),
                 QStringLiteral("Show less"));

        QTest::mouseClick(view.findChild<QToolButton*>(QStringLiteral("reportToggle")), Qt::LeftButton);
        QCOMPARE(textsOf(view, QStringLiteral("reportHeading")), QStringList{"H1"});
    }

    // The copied text starts with the title as a heading, followed directly by the subtitle and
    // one list line per figure. A blank line comes before each section and between its heading and
    // body, and the delta stands in brackets only when there is one.
    void reportMarkdown_data() {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("everything")
            << parsed(R"({"title": "Scan", "subtitle": "Porto", "stats": [{"label": "Total", "value": 4200,
                          "delta": "+12%"}, {"label": "Open", "value": 38}],
                          "sections": [{"heading": "One", "body": "**a**"}, {"heading": "Two", "body": "b"}]})")
            << "# Scan\nPorto\n- **Total**: 4200 (+12%)\n- **Open**: 38\n\n## One\n\n**a**\n\n## Two\n\nb";
        QTest::newRow("no subtitle or figures")
            << parsed(R"({"title": "T", "sections": [{"heading": "H", "body": "x"}]})") << "# T\n\n## H\n\nx";
        // An empty figure or section still gives its frame with nothing filled in: "- ****: " and
        // "## ". The entry "loose" is not a map and is skipped.
        QTest::newRow("defaults and missing fields")
            << parsed(R"({"stats": [{}], "sections": [{}, "loose"]})") << "# Report\n- ****: \n\n## \n\n";
        // Numbers keep their form: 1.0 does not become 1, and a negative delta brings its own
        // sign. Without sections the text ends after the last figure, with no line break.
        QTest::newRow("numbers as text")
            << parsed(R"({"title": 7, "stats": [{"label": "Rate", "value": 1.0, "delta": -0.5}]})")
            << "# 7\n- **Rate**: 1.0 (-0.5)";
    }
    void reportMarkdown() {
        QFETCH(Json, payload);
        QFETCH(QString, markdown);
        // Owns both the notice host and the card. They share this window so that the card's notice
        // appears on this host.
        QWidget window;
        auto* host = new NoticeHost(&window);
        qint64 now = 0;
        // The host reads the time from now, so the test moves the clock by setting a variable
        // instead of waiting.
        host->setTimeSource([&now] { return now; });
        auto* view = new CardView(*state, cardOf("report", payload), &window);
        QSignalSpy shown(host, &NoticeHost::noticeShown);
        // Empties the clipboard, which outlives the rows, so a text copied earlier can't pass for
        // this one.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("reportCopy")), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), markdown);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Report copied"));
        // It stays for one second, not for the two of other notices.
        now = 999;
        // Makes the host look at the changed time at once. At 999 ms the notice is still up and at
        // 1001 ms it is gone. The exact limit of 1000 is left open.
        host->checkTime();
        QCOMPARE(host->shownText(), QStringLiteral("Report copied"));
        now = 1001;
        host->checkTime();
        QCOMPARE(host->shownText(), QString());
    }

    void reportHeaderAndFigures() {
        CardView view(*state, fixtureCard(QStringLiteral("report")));
        QCOMPARE(textsOf(view, QStringLiteral("reportTitle")), QStringList{"Market scan"});
        QCOMPARE(textsOf(view, QStringLiteral("reportSubtitle")), QStringList{"Coffee shops in Porto"});
        // The report's figures use the same label names as the stats card, so statValue finds them
        // here too.
        QCOMPARE(textsOf(view, QStringLiteral("statValue")), (QStringList{"4200", "38"}));
        QCOMPARE(view.findChild<QToolButton*>(QStringLiteral("reportCopy"))->toolTip(),
                 QStringLiteral("Copy as Markdown"));
        // The report has a title in its payload but draws it itself, so the shared header must not
        // show it a second time.
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("cardHeader")));
    }

    void sameCardKeepsItsWidgets() {
        CardView view(*state, fixtureCard(QStringLiteral("facts")));
        // A QPointer turns null when its widget is deleted, which is how both halves of the test
        // tell whether the body was kept.
        QPointer<QWidget> body = bodyOf(view);
        // This is a separately built card with equal content, so the comparison has to go by
        // content.
        view.setCard(fixtureCard(QStringLiteral("facts")));
        // Carries out pending deleteLater calls now. Without it a dropped body would still be
        // alive and would look as if it had been kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(body);
        QCOMPARE(bodyOf(view), body.data());

        CardData changed = fixtureCard(QStringLiteral("facts"));
        // One changed field in the payload, with the same kind, is enough to replace the body.
        changed.payload["footer"] = "Updated";
        view.setCard(changed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!body);
        QCOMPARE(textsOf(view, QStringLiteral("factsFooter")), QStringList{"Updated"});
    }

    void themeChangeRedrawsInItsColours() {
        CardView view(*state, cardOf("stats", parsed(R"({"stats": [{"value": 1, "delta": "-2"}]})")));
        // The card already exists when the theme changes, and no event loop runs before the
        // checks, so the new colours must be in place as soon as apply returns.
        KeltoThemeX::apply(buildTheme(Brightness::Dark, QString(), false));
        const auto deltas = view.findChildren<QLabel*>(QStringLiteral("statDelta"));
        // More than one label would mean that the old body was still there beside the redrawn one.
        QCOMPARE(deltas.size(), 1);
        // The tokens are read after the switch, so this is the dark theme's danger tone.
        const QColor dangerText = contrast::textTone(KeltoThemeX::tokens(), KeltoThemeX::tokens().danger);
        QCOMPARE(colorOf(deltas.first()), dangerText);
        QCOMPARE(Stats::deltaColor(QStringLiteral("-2")), dangerText);
    }

    // Each case lists item sizes, the available width and the expected rectangles, with gaps of 8
    // between items and between rows. In the first case the row is 30 high, so the item of height
    // 20 starts at 5, and the second item starts at 40 + 8 = 48.
    void flowArrangesInWrappingRows_data() {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::newRow("one row, the lower item in its middle")
            << QList<QSize>{{40, 20}, {50, 30}} << 200 << false
            << QList<QRect>{{0, 5, 40, 20}, {48, 0, 50, 30}};
        // The first two items take 60 + 8 + 40 = 108 of 110, so the third starts a new row. That
        // row lies below the tallest item: 30 + 8 = 38.
        QTest::newRow("wraps below the tallest")
            << QList<QSize>{{60, 20}, {40, 30}, {60, 10}} << 110 << false
            << QList<QRect>{{0, 5, 60, 20}, {68, 0, 40, 30}, {0, 38, 60, 10}};
        // 56 + 8 + 56 is exactly 120. No gap is counted after the last item, so both stay on one
        // row.
        QTest::newRow("exact fit stays on the row") << QList<QSize>{{56, 10}, {56, 10}} << 120 << false
                                                    << QList<QRect>{{0, 0, 56, 10}, {64, 0, 56, 10}};
        // The item of width 300 moves to a row of its own and is cut to the full width of 100. Its
        // height stays as it was.
        QTest::newRow("too wide is narrowed") << QList<QSize>{{20, 10}, {300, 10}} << 100 << false
                                              << QList<QRect>{{0, 0, 20, 10}, {0, 18, 100, 10}};
        // The first line is 108 wide, which leaves 12, so it starts at 6. The second line holds
        // one item of 30 and starts at (120 - 30) / 2 = 45.
        QTest::newRow("centred lines, each on its own")
            << QList<QSize>{{60, 20}, {40, 20}, {30, 20}} << 120 << true
            << QList<QRect>{{6, 0, 60, 20}, {74, 0, 40, 20}, {45, 28, 30, 20}};
    }
    void flowArrangesInWrappingRows() {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, width);
        QFETCH(bool, centred);
        QFETCH(QList<QRect>, rects);
        QCOMPARE(WrapLayout::flow(sizes, width, 8, 8, centred), rects);
    }
};

// Provides the main function, which sets up the application object before any test runs. The
// include after it is needed because a class with Q_OBJECT is declared in a source file, so its
// generated code has to be compiled here.
QTEST_MAIN(TestCards)
#include "tst_cards.moc"
