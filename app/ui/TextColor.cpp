#include "TextColor.h"

#include "PaletteColors.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>

namespace {

const char* const colorKey = "ui_textColor";

void paint(QWidget* widget, const QColor& color) {
    // A label inside a scroll area's viewport draws with the Text role it inherits from there.
    ui::setPaletteColors(
        widget, {{QPalette::WindowText, color}, {QPalette::Text, color}, {QPalette::ButtonText, color}});
}

// A style sheet's repolish (the widget moved under another parent, a new sheet above it) puts
// back the palette the widget had when it was first polished, which may predate its colour: the
// colour is given again after each.
class ColorKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish) {
            auto* widget = static_cast<QWidget*>(watched);
            const QColor color = widget->property(colorKey).value<QColor>();
            if (color.isValid() && widget->palette().color(QPalette::WindowText) != color)
                paint(widget, color);
        }
        return false;
    }
};

ColorKeeper* keeper() {
    static QPointer<ColorKeeper> one;
    if (!one) one = new ColorKeeper(qApp);
    return one;
}

} // namespace

namespace ui {

void setTextColor(QWidget* widget, const QColor& color) {
    const bool kept = widget->property(colorKey).isValid();
    widget->setProperty(colorKey, color);
    if (!kept) widget->installEventFilter(keeper());
    paint(widget, color);
}

} // namespace ui
