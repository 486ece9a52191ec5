#include "Gallery.h"

namespace gallery {

// The preview card at its smallest frame height, under a title too long for one line.
void registerHtmlCards() {
    addCard(
        QStringLiteral("cards/html-short"),
        CardData{
            QStringLiteral("html"),
            json::parse(std::string_view(
                R"({"title": "Quarterly budget sheet for the Porto office with every line item and its owner",
                             "height": 50, "html": "<table><tr><td>Rent</td><td>1200</td></tr></table>"})")),
            std::nullopt, true});
}

} // namespace gallery
