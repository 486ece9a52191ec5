/*
 * Registers gallery pictures of the conversation's cards: one for each card in the fixture file,
 * then charts, a long list and a map without a full position, written out here. Each entry keeps
 * its card data by value and builds the view only when its builder is called. The views share one
 * AppState, made on first use together with the routes for the map and the absent photo. Fixture
 * cards have their picture addresses swapped for local ones just before they are drawn.
 */
#include "Gallery.h"

#include "api/Endpoints.h"
#include "screens/cards/CardView.h"
#include "state/AppState.h"
#include "support/FakeService.h"

#include <QFile>
#include <cmath>

namespace {

// The cards read the service address from a state; the gallery's service answers the map picture
// with a fixture map, so the map card shows its real look.
AppState& galleryState() {
    // Runs once, at the first call, so the routes are added once however many cards are built. The
    // state has no owner and is never deleted, so the reference stays valid for views that outlive
    // a builder.
    static AppState* state = [] {
        auto* made = new AppState;
        made->api()->setBaseUrl(gallery::service().baseUrl());
        QFile map(QStringLiteral(GALLERY_FIXTURES "/pictures/map.png"));
        // qFatal ends the program, so a missing fixture cannot pass as a map card without its map.
        if (!map.open(QIODevice::ReadOnly)) qFatal("the gallery has no fixture map");
        gallery::service().route("GET", endpoints::mapStatic(),
                                 FakeReply::text(map.readAll(), 200, "image/png"));
        // The files card names a photo the service does not have: its row shows the stand-in.
        gallery::service().route("GET", QStringLiteral("/files/photo.jpg"),
                                 FakeReply::json(Json{{"detail", "Not Found"}}, 404));
        return made;
    }();
    return *state;
}

// The fixture cards name pictures at addresses that never answer; the gallery serves a fixture
// picture in their place, so pictures are drawn and not their placeholders.
void servePictures(Json& value) {
    // An address must match the whole string; one inside a longer text is left alone.
    static const std::pair<const char*, const char*> pictures[] = {
        {"https://example.org/k1-small.jpg", "kitchen-shelves-small.jpg"},
        {"https://example.org/k1.jpg", "kitchen-shelves.jpg"},
        {"https://example.org/k2.jpg", "tiled-wall.jpg"},
        {"https://example.org/c.jpg", "city.jpg"},
        {"https://example.org/glide.jpg", "shoe.jpg"},
    };
    if (value.is_string()) {
        for (const auto& [address, file] : pictures)
            if (value.get<std::string>() == address)
                value = gallery::fixturePicture(QString::fromLatin1(file)).toStdString();
        return;
    }
    // Walks arrays and objects alike, at any depth, and changes the strings in place. For objects
    // the loop visits the values, so keys are never replaced.
    if (value.is_structured())
        for (Json& inner : value)
            servePictures(inner);
}

Json fixtureCards() {
    // If the file cannot be opened the list is empty, and `registerCards` goes straight on to the
    // charts.
    QFile file(QStringLiteral(GALLERY_FIXTURES "/cards.json"));
    return file.open(QIODevice::ReadOnly) ? json::parse(file.readAll()) : Json::array();
}

// A card as wide as the conversation column, as tall as its content needs there.
QWidget* cardAt(const CardData& card, int width) {
    auto* view = new CardView(galleryState(), card);
    view->setFixedWidth(width);
    // heightForWidth means something only for a widget that supports it; Qt's default returns -1,
    // hence the size hint for the others.
    view->setFixedHeight(view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height());
    return view;
}

} // namespace

namespace gallery {

// Declared early because `registerCards` calls it before its definition further down.
void registerCharts();
void registerHtmlCards();

void addCard(const QString& name, const CardData& card, int width) {
    // The card is captured by value because the builder may run after the caller's temporary
    // CardData is gone.
    add(name, [card, width] { return cardAt(card, width); });
}

void registerCards() {
    for (const Json& card : fixtureCards()) {
        const QString kind = json::text(card, "kind");
        // The kind also names the entry, so the fixture file needs a different kind for each card
        // to keep the names apart. A card may lack an id but must have a payload.
        const CardData data{kind, card["payload"], json::optText(card, "id"), true};
        add(QStringLiteral("cards/") + kind, [data] {
            // Works on a copy, because the captured data is const inside the lambda and has to
            // stay unchanged for another build.
            CardData served = data;
            servePictures(served.payload);
            galleryState(); // made in test mode, before the page preview's frame
            // `served` is captured by reference, so the inner builder must be called before this
            // lambda returns.
            if (served.kind == QLatin1String("html"))
                return withWebView([&served] { return cardAt(served, 560); });
            return cardAt(served, 560);
        });
    }
    registerCharts();
    registerHtmlCards();
}

void registerCharts() {
    // Last week's series has a null on Friday and stops at six values against seven labels, so it
    // shows both a gap and a short series.
    addCard(QStringLiteral("cards/chart-line"),
            CardData{QStringLiteral("chart"),
                     json::parse(std::string_view(R"({"title": "Visitors", "type": "line",
                         "labels": ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"],
                         "series": [{"name": "This week", "values": [1200, 1850, 1400, 2300, 2100, 3400, 2900]},
                                    {"name": "Last week", "values": [900, 1300, 1500, 1700, null, 2600]}]})")),
                     std::nullopt, true});
    // The only series has no name, and one value has a fraction. The values add up to 46500.5, of
    // which Rent is about 54 percent.
    addCard(QStringLiteral("cards/chart-pie"),
            CardData{QStringLiteral("chart"),
                     json::parse(std::string_view(R"({"title": "Where it went", "type": "pie", "unit": "₹",
                         "labels": ["Rent", "Food", "Travel", "Other"],
                         "series": [{"values": [25000, 12500.5, 6000, 3000]}]})")),
                     std::nullopt, true});
    // No type is given, so the card's own default applies. The signs are mixed within both series,
    // which puts zero inside the range of values.
    addCard(QStringLiteral("cards/chart-negative-bars"),
            CardData{QStringLiteral("chart"),
                     json::parse(std::string_view(R"({"title": "Net flow", "labels": ["Q1", "Q2", "Q3", "Q4"],
                         "series": [{"name": "Cash", "values": [120000, -45000, 80000, -150000]},
                                    {"name": "Credit", "values": [30000, 60000, -20000, 10000]}]})")),
                     std::nullopt, true});
    // Here zero lies above every value instead of between them.
    addCard(QStringLiteral("cards/chart-all-negative-bars"),
            CardData{QStringLiteral("chart"),
                     json::parse(
                         std::string_view(R"({"title": "Losses", "unit": "₹", "labels": ["Jan", "Feb", "Mar"],
                         "series": [{"name": "Net", "values": [-4000, -9000, -2000]}]})")),
                     std::nullopt, true});
    // The same case for a line, with a fraction as its last value.
    addCard(QStringLiteral("cards/chart-negative-line"),
            CardData{QStringLiteral("chart"),
                     json::parse(std::string_view(R"({"title": "Night temperature", "type": "line",
                         "labels": ["Mon", "Tue", "Wed", "Thu", "Fri"],
                         "series": [{"name": "Low", "values": [-4, -9, -2, -6, -7.5]}]})")),
                     std::nullopt, true});
    // Thousands of points and more series than the legend lists.
    Json series = Json::array();
    // 15 series of 4000 values make 60000 points, and no labels are given.
    for (int s = 0; s < 15; ++s) {
        Json values = Json::array();
        // Each value is a sine wave around 1000 with a height of 800, plus a remainder from 0 to
        // 299 as jitter, so all lie between 200 and 2099. The wave gets longer with s, which keeps
        // the lines apart. For s = 1, i = 0 it is 1000 + 0 + 104729 % 300 = 1029. Nothing is
        // random, so the picture is the same on each run.
        for (int i = 0; i < 4000; ++i)
            values.push_back(1000 + 800 * std::sin(i / (40.0 + s * 7)) + (i * 7919 + s * 104729) % 300);
        series.push_back(Json{{"name", "Sensor " + std::to_string(s + 1)}, {"values", values}});
    }
    addCard(QStringLiteral("cards/chart-dense"),
            CardData{QStringLiteral("chart"),
                     Json{{"title", "Readings 📈"}, {"type", "line"}, {"series", series}}, std::nullopt,
                     true});
    Json items = Json::array();
    // Every fifth title is long, from Result 1 and Result 6 up to Result 56, so one- and two-line
    // rows are mixed.
    for (int i = 0; i < 57; ++i)
        items.push_back(Json{
            {"title", "Result " + std::to_string(i + 1) +
                          (i % 5 == 0 ? " — a longer title that wraps onto a second line in the card" : "")},
            {"url", "https://example.com/r/" + std::to_string(i + 1)}});
    addCard(QStringLiteral("cards/list-cut"),
            CardData{QStringLiteral("list"), Json{{"title", "Search results"}, {"items", items}},
                     std::nullopt, true});
    // Has a latitude but no longitude, so there is no point to put on a map.
    addCard(QStringLiteral("cards/map-no-place"),
            CardData{QStringLiteral("map"),
                     json::parse(std::string_view(R"({"title": "Somewhere", "lat": 12.5})")), std::nullopt,
                     true});
}

} // namespace gallery
