/*
 * Helpers shared by the cards: some read JSON maps and put up with missing or mistyped entries,
 * others make labels, icons and rows in the card style. The overloads that take a fixed colour
 * apply it once; those that take a tone build on them and then hand the tone on for theme changes.
 * capLists shortens long lists and counts what it dropped, a number that moreText can put into
 * words.
 */
#include "CardParts.h"

#include "screens/CardMarkdown.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace cards {

namespace {

// Starts from the widget's own palette so that its other roles are kept.
void setColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

std::optional<QString> optText(const Json& map, std::string_view key) {
    return json::optValueText(map, key);
}

QString textOr(const Json& map, std::string_view key, const QString& fallback) {
    return optText(map, key).value_or(fallback);
}

// The result refers into `map` or to one shared empty list, so the map must outlive its use and
// must not be a temporary.
const Json& listAt(const Json& map, std::string_view key) {
    static const Json empty = Json::array();
    const Json* value = json::find(map, key);
    return value && value->is_array() ? *value : empty;
}

// Copies the entries, so the result does not depend on the map; entries that are not maps are
// skipped.
std::vector<Json> mapsAt(const Json& map, std::string_view key) {
    std::vector<Json> maps;
    for (const Json& entry : listAt(map, key))
        if (entry.is_object()) maps.push_back(entry);
    return maps;
}

namespace {

// `limit` applies to this value if it is a list, and `nested` to everything below it. With both at
// 2, [[1,2,3],[4],[5]] becomes [[1,2],[4]] and adds 2 to `hidden`: the 3 and the last list.
Json capped(const Json& value, int limit, int nested, qsizetype& hidden) {
    if (value.is_array()) {
        Json out = Json::array();
        const std::size_t kept = std::min(value.size(), std::size_t(limit));
        for (std::size_t i = 0; i < kept; ++i)
            out.push_back(capped(value[i], nested, nested, hidden));
        // Adds to the caller's count without resetting it, so the caller chooses the starting
        // value. Whatever lies inside a dropped entry is not counted separately.
        hidden += qsizetype(value.size() - kept);
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = capped(it.value(), nested, nested, hidden);
        return out;
    }
    return value;
}

} // namespace

Json capLists(const Json& value, int top, int nested, qsizetype& hidden) {
    // The map's own lists are the top level.
    if (!value.is_object()) return capped(value, top, nested, hidden);
    // Handled here because capped would already apply `nested` to a map's values; this way a list
    // directly under the map is cut at `top`.
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
        out[it.key()] = capped(it.value(), top, nested, hidden);
    return out;
}

QString moreText(qsizetype hidden) {
    return QStringLiteral("\u2026 %1 more").arg(hidden);
}

// Rounds to whole pixels, so 12.5 becomes 13; exactLabel is there for sizes that must keep their
// fraction.
QFont cardFont(qreal px, QFont::Weight weight) {
    return ui::textFont(qRound(px), weight);
}

QLabel* textLabel(const QString& text, qreal px, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(cardFont(px, weight));
    setColor(label, color);
    return label;
}

QLabel* textLabel(const QString& text, qreal px, QFont::Weight weight, ui::Tone ink, QWidget* parent) {
    QLabel* label = textLabel(text, px, weight, ink(KeltoThemeX::tokens()), parent);
    // The tone is moved only after it has been called for the first colour.
    ui::themedTextColor(label, std::move(ink));
    return label;
}

QLabel* exactLabel(const QString& text, qreal px, QFont::Weight weight, const QColor& color,
                   QWidget* parent) {
    QLabel* label = textLabel(text, px, weight, color, parent);
    // Replaces the rounded font that textLabel has just set.
    label->setFont(ui::textFont(px, weight));
    return label;
}

QLabel* exactLabel(const QString& text, qreal px, QFont::Weight weight, ui::Tone ink, QWidget* parent) {
    QLabel* label = exactLabel(text, px, weight, ink(KeltoThemeX::tokens()), parent);
    ui::themedTextColor(label, std::move(ink));
    return label;
}

// To be called from the widget's own paintEvent, the only place where Qt lets a painter draw on a
// widget.
void paintSurface(QWidget* widget, qreal radius) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KeltoThemeX::tokens().surfaceAlt);
    painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
}

QLabel* iconLabel(const QString& name, const QColor& color, int px, QWidget* parent) {
    auto* label = new ui::PlainLabel(parent);
    label->setProperty("iconName", name);
    label->setFixedSize(px, px);
    // `px` is the size on screen; the device pixel ratio is read once, when the label is made.
    label->setPixmap(ui::iconPixmap(name, color, px, label->devicePixelRatioF()));
    return label;
}

QLabel* iconLabel(const QString& name, ui::Tone ink, int px, QWidget* parent) {
    QLabel* label = iconLabel(name, ink(KeltoThemeX::tokens()), px, parent);
    ui::themedIcon(label, name, std::move(ink), px);
    return label;
}

// Gives null for a missing or empty value, so callers must check before adding the row to a
// layout.
QWidget* kv(const QString& label, const std::optional<QString>& value, bool wide, QWidget* parent) {
    if (!value || value->isEmpty()) return nullptr;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("kv"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(0);
    QLabel* name = textLabel(label, 13, QFont::Normal, ui::ink(&KeltoTokens::textMuted), row);
    name->setObjectName(QStringLiteral("kvLabel"));
    name->setFixedWidth(wide ? 150 : 90);
    QLabel* text =
        textLabel(*value, 14, wide ? QFont::Medium : QFont::Normal, ui::ink(&KeltoTokens::text), row);
    text->setObjectName(QStringLiteral("kvValue"));
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QWidget* md(AppState& state, const QString& markdown, QWidget* parent) {
    // The markdown view turns pictures into their alternative text and never reads a resource;
    // links are shown but do nothing.
    return cardmarkdown::make(state, markdown, parent);
}

} // namespace cards
