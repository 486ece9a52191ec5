#include "ui/InertText.h"

#include "ui/EmojiText.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace ui {

QVariant inertResource(int type) {
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return QVariant::fromValue(blank);
    }
    if (type == QTextDocument::StyleSheetResource) return QString();
    return QByteArray();
}

QVariant InertDocument::loadResource(int type, const QUrl&) {
    return inertResource(type);
}

std::unique_ptr<QTextDocument> styledDocument(const QString& css, const QFont& font, QObject* owner) {
    const auto styled = [&](QObject* parent) {
        auto* doc = new InertDocument(parent);
        doc->setDocumentMargin(0);
        doc->setDefaultFont(font);
        doc->setDefaultStyleSheet(css);
        return doc;
    };
    std::unique_ptr<QTextDocument> made;
    // A document asks its parent for resources only if the parent can answer; a copy owned by any
    // other parent would read files.
    if (owner->metaObject()->indexOfMethod("loadResource(int,QUrl)") < 0) {
        made.reset(styled(owner));
    } else {
        struct Style {
            QString css;
            QString font;
            // Owned by the application, so none outlives the fonts it holds.
            QPointer<QTextDocument> doc;
        };
        static std::vector<Style> kept; // most recently used first
        constexpr size_t keptStyles = 4;
        const QString fontKey = font.key();
        auto style = std::find_if(kept.begin(), kept.end(),
                                  [&](const Style& s) { return s.doc && s.css == css && s.font == fontKey; });
        if (style == kept.end()) {
            if (kept.size() >= keptStyles) {
                delete kept.back().doc;
                kept.pop_back();
            }
            kept.insert(kept.begin(), Style{css, fontKey, styled(QCoreApplication::instance())});
        } else {
            std::rotate(kept.begin(), style, style + 1);
        }
        made.reset(kept.front().doc->clone(owner));
        // A copy takes its style, not its margin: a new text would get the default one.
        made->setDocumentMargin(0);
    }
    made->setUndoRedoEnabled(false);
    colourEmoji(*made);
    return made;
}

QString plainTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace ui
