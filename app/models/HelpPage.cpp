#include "HelpPage.h"

std::optional<HelpPage> HelpPage::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    std::optional<QString> markdown = json::optText(answer, "markdown");
    if (!markdown) return std::nullopt;
    return HelpPage{*markdown, json::optText(answer, "title")};
}
