#pragma once

#include "base/Json.h"
#include "ui/Themed.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>
#include <string_view>

class AppState;
class QLabel;
class QLayout;
class QWidget;

// Small pieces shared by the card bodies: reading payload values as text, labels in the card
// typography, the label and value row and the markdown body.
namespace cards {

// The text form of the value under `key`; none when the key is missing or null.
std::optional<QString> optText(const Json& map, std::string_view key);
// The text form of the value under `key`, or `fallback` when it is missing or null.
QString textOr(const Json& map, std::string_view key, const QString& fallback = {});
// The list under `key`; an empty list when it is missing or not a list.
const Json& listAt(const Json& map, std::string_view key);
// The entries of the list under `key` that are maps; other entries are left out.
std::vector<Json> mapsAt(const Json& map, std::string_view key);

// A copy of `value` whose lists hold at most `top` entries at the top level and `nested` below
// it; `hidden` counts the entries left out. What a card builds grows with its lists, and a
// service can send any number of entries.
Json capLists(const Json& value, int top, int nested, qsizetype& hidden);
// "… N more", for entries left out of a list.
QString moreText(qsizetype hidden);

// A card font of `px` logical pixels.
QFont cardFont(qreal px, QFont::Weight weight = QFont::Normal);
// A wrapping label in the given size, weight and colour.
QLabel* textLabel(const QString& text, qreal px, QFont::Weight weight, const QColor& color,
                  QWidget* parent = nullptr);
// textLabel at a size that keeps its fraction (12.5 stays 12.5).
QLabel* exactLabel(const QString& text, qreal px, QFont::Weight weight, const QColor& color,
                   QWidget* parent = nullptr);
// The same in a colour of the theme in force, taken again on every theme change.
QLabel* textLabel(const QString& text, qreal px, QFont::Weight weight, ui::Tone ink,
                  QWidget* parent = nullptr);
QLabel* exactLabel(const QString& text, qreal px, QFont::Weight weight, ui::Tone ink,
                   QWidget* parent = nullptr);
// Fills the widget with the secondary surface in a rounded box; for paintEvent.
void paintSurface(QWidget* widget, qreal radius);
// A label that shows the named icon; its "iconName" property tells which.
QLabel* iconLabel(const QString& name, const QColor& color, int px, QWidget* parent = nullptr);
QLabel* iconLabel(const QString& name, ui::Tone ink, int px, QWidget* parent = nullptr);

// The label and value row; nullptr when the value is missing or empty, so that it takes no
// space. `wide` gives the label a 150-pixel column and the value weight 500.
QWidget* kv(const QString& label, const std::optional<QString>& value, bool wide = false,
            QWidget* parent = nullptr);
// Markdown in the card body style: links shown but inert, pictures as their alternative text.
QWidget* md(AppState& state, const QString& markdown, QWidget* parent = nullptr);

} // namespace cards
