#include "LabelText.h"

namespace ui {

QString literalLabel(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString shownLabel(const QString& label) {
    QString out = label;
    return out.replace(QLatin1String("&&"), QLatin1String("&"));
}

} // namespace ui
