#include "HelpPage.h"

std::optional<HelpPage> HelpPage::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const Json* markdown = json::find(answer, "markdown");
    if (!markdown || !markdown->is_string()) return std::nullopt;
    const Json* title = json::find(answer, "title");
    return HelpPage{json::toQString(markdown->get<std::string>()),
                    title && title->is_string() ? std::optional(json::toQString(title->get<std::string>()))
                                                : std::nullopt};
}
