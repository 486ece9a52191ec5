#include "Themed.h"

#include "Icons.h"
#include "TextColor.h"
#include "ThemeFollow.h"
#include "theme/KeltoThemeX.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

namespace {

// Runs `apply` now and on every theme change while `owner` lives. One follower per owner and
// purpose: a second call drops the first, so an old look never comes back after a switch.
void follow(QObject* owner, const char* purpose, std::function<void()> apply) {
    const QString name = QLatin1String("ui_themed_") + QLatin1String(purpose);
    if (QObject* old = owner->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) delete old;
    auto* follower = new QObject(owner);
    follower->setObjectName(name);
    apply();
    ui::followTheme(follower, std::move(apply));
}

} // namespace

namespace ui {

void themedTextColor(QWidget* widget, Tone ink) {
    follow(widget, "text",
           [widget, ink = std::move(ink)] { setTextColor(widget, ink(KeltoThemeX::tokens())); });
}

void themedIcon(QLabel* label, const QString& name, Tone ink, int px) {
    follow(label, "icon", [label, name, ink = std::move(ink), px] {
        label->setPixmap(iconPixmap(name, ink(KeltoThemeX::tokens()), px, label->devicePixelRatioF()));
    });
}

void themedIcon(QAbstractButton* button, const QString& name, Tone ink, int px) {
    follow(button, "icon", [button, name, ink = std::move(ink), px] {
        button->setIcon(icon(name, ink(KeltoThemeX::tokens()), px));
    });
}

void themedIcon(QAction* action, const QString& name, Tone ink, int px) {
    follow(action, "icon", [action, name, ink = std::move(ink), px] {
        action->setIcon(icon(name, ink(KeltoThemeX::tokens()), px));
    });
}

} // namespace ui
