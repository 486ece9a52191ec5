#pragma once

#include "theme/KeltoThemeX.h"

#include <QWidget>
#include <utility>

namespace ui {

// The one way a view follows the theme: `restyle` runs on every theme change while `receiver`
// lives (a member function of it, a lambda, or any callable connect takes). Views read their
// colours from the tokens when they paint or restyle, so nothing else is needed.
template <typename Receiver, typename Restyle> void followTheme(Receiver* receiver, Restyle&& restyle) {
    QObject::connect(KeltoThemeX::instance(), &KeltoThemeX::changed, receiver,
                     std::forward<Restyle>(restyle));
}

// For a widget that paints from the tokens: it repaints on every theme change.
inline void followTheme(QWidget* widget) {
    QObject::connect(KeltoThemeX::instance(), &KeltoThemeX::changed, widget, qOverload<>(&QWidget::update));
}

} // namespace ui
