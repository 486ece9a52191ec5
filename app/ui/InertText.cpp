#include "ui/InertText.h"

#include <QImage>
#include <QVariant>

namespace ui {

QVariant InertDocument::loadResource(int type, const QUrl&) {
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return QVariant::fromValue(blank);
    }
    if (type == QTextDocument::StyleSheetResource) return QString();
    return QByteArray();
}

QString plainTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace ui
