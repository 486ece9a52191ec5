#include "HelpPage.h"

#include "base/TextCaps.h"

namespace {

// A help article runs to some screens of text; some hundred is past any real one.
constexpr qsizetype pageChars = 200000;

} // namespace

std::optional<HelpPage> HelpPage::read(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const Json* markdown = json::find(answer, "markdown");
    if (!markdown || !markdown->is_string()) return std::nullopt;
    const Json* title = json::find(answer, "title");
    return HelpPage{caps::fromUtf8(markdown->get_ref<const std::string&>(), pageChars),
                    title && title->is_string()
                        ? std::optional(caps::fromUtf8(title->get_ref<const std::string&>(), caps::line))
                        : std::nullopt};
}
