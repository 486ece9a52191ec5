#include "CardParts.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace cards {

namespace {

void setColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The one place where card markdown is turned into a widget.
QWidget* mdView(const QString& markdown, bool inert, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("markdown"));
    label->setTextFormat(Qt::MarkdownText);
    label->setWordWrap(true);
    label->setFont(cardFont(14.5));
    setColor(label, KeltoThemeX::tokens().text);
    if (inert) {
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->setOpenExternalLinks(false);
    }
    label->setText(markdown);
    return label;
}

} // namespace

std::optional<QString> optText(const Json& map, std::string_view key) {
    return json::optValueText(map, key);
}

QString textOr(const Json& map, std::string_view key, const QString& fallback) {
    return optText(map, key).value_or(fallback);
}

const Json& listAt(const Json& map, std::string_view key) {
    static const Json empty = Json::array();
    const Json* value = json::find(map, key);
    return value && value->is_array() ? *value : empty;
}

std::vector<Json> mapsAt(const Json& map, std::string_view key) {
    std::vector<Json> maps;
    for (const Json& entry : listAt(map, key))
        if (entry.is_object()) maps.push_back(entry);
    return maps;
}

QFont cardFont(qreal px, QFont::Weight weight) {
    return ui::textFont(qRound(px), weight);
}

QLabel* textLabel(const QString& text, qreal px, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(cardFont(px, weight));
    setColor(label, color);
    return label;
}

QLabel* exactLabel(const QString& text, qreal px, QFont::Weight weight, const QColor& color,
                   QWidget* parent) {
    QLabel* label = textLabel(text, px, weight, color, parent);
    label->setFont(ui::textFont(px, weight));
    return label;
}

void paintSurface(QWidget* widget, qreal radius) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KeltoThemeX::tokens().surfaceAlt);
    painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
}

QLabel* iconLabel(const QString& name, const QColor& color, int px, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("iconName", name);
    label->setFixedSize(px, px);
    label->setPixmap(ui::iconPixmap(name, color, px, label->devicePixelRatioF()));
    return label;
}

QWidget* kv(const QString& label, const std::optional<QString>& value, bool wide, QWidget* parent) {
    if (!value || value->isEmpty()) return nullptr;
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("kv"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(0);
    QLabel* name = textLabel(label, 13, QFont::Normal, tokens.textMuted, row);
    name->setObjectName(QStringLiteral("kvLabel"));
    name->setFixedWidth(wide ? 150 : 90);
    QLabel* text = textLabel(*value, 14, wide ? QFont::Medium : QFont::Normal, tokens.text, row);
    text->setObjectName(QStringLiteral("kvValue"));
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

void clearLater(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

QWidget* md(const QString& markdown, QWidget* parent) {
    return mdView(markdown, true, parent);
}

} // namespace cards
