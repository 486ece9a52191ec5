#include "Gallery.h"

#include "screens/conversation/cards/CardView.h"
#include "state/AppState.h"

#include <QFile>

namespace {

// The cards read the service address from a state; the gallery's points nowhere, so pictures
// show their placeholders.
AppState& galleryState() {
    static AppState* state = [] {
        auto* made = new AppState;
        made->api->setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
        return made;
    }();
    return *state;
}

Json fixtureCards() {
    QFile file(QStringLiteral(GALLERY_FIXTURES "/cards.json"));
    return file.open(QIODevice::ReadOnly) ? json::parse(file.readAll()) : Json::array();
}

// A card as wide as the conversation column, as tall as its content needs there.
QWidget* cardAt(const CardData& card, int width) {
    auto* view = new CardView(galleryState(), card);
    view->setFixedWidth(width);
    view->setFixedHeight(view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height());
    return view;
}

} // namespace

namespace gallery {

void addCard(const QString& name, const CardData& card, int width) {
    add(name, [card, width] { return cardAt(card, width); });
}

void registerCards() {
    for (const Json& card : fixtureCards()) {
        const QString kind = json::text(card, "kind");
        addCard(QStringLiteral("cards/") + kind,
                CardData{kind, card["payload"], json::optText(card, "id"), true}, 560);
    }
}

} // namespace gallery
