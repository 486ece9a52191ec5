#include "Gallery.h"

#include "screens/cards/CardView.h"
#include "state/AppState.h"

namespace gallery {

// The preview card at its smallest frame height, under a title too long for one line.
void registerHtmlCards() {
    const CardData card{
        QStringLiteral("html"),
        json::parse(std::string_view(
            R"({"title": "Quarterly budget sheet for the Porto office with every line item and its owner",
                             "height": 50, "html": "<table><tr><td>Rent</td><td>1200</td></tr></table>"})")),
        std::nullopt, true};
    add(QStringLiteral("cards/html-short"), [card] {
        AppState& cards = state(); // made in test mode, before the page preview's frame
        return withWebView([&card, &cards] {
            auto* view = new CardView(cards, card);
            view->setFixedWidth(560);
            view->setFixedHeight(view->hasHeightForWidth() ? view->heightForWidth(560)
                                                           : view->sizeHint().height());
            return view;
        });
    });
}

} // namespace gallery
