#include "screens/CardMarkdown.h"
#include "ui/PlainLabel.h"

#include <QLabel>

namespace cardmarkdown {

namespace {

// A static inside a function is ready at its first use, so setMaker() may run while another file's
// constants are being initialised.
Maker& current() {
    static Maker maker = nullptr;
    return maker;
}

} // namespace

bool setMaker(Maker maker) {
    current() = maker;
    return true;
}

QWidget* make(AppState& state, const QString& markdown, QWidget* parent) {
    if (Maker maker = current()) return maker(state, markdown, parent);
    auto* label = new ui::PlainLabel(markdown, parent);
    // Without a maker the markdown's marks show literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace cardmarkdown
