#pragma once

#include "base/Json.h"

#include <QString>
#include <QUrl>
#include <vector>

class AppState;
class QWidget;

// Card bodies that lead elsewhere: result rows, products, a place on a map and files. Pictures load
// straight from their addresses without the service's authorization; links open only as web pages.
namespace cards {

// Opens `link` in the browser when it is an http or https address; anything else opens nothing.
void openWebLink(AppState& state, const QString& link);

// One result row of a list or news card.
QWidget* listItem(AppState& state, const Json& entry, QWidget* parent);
// The sideways-scrolling row of product tiles.
QWidget* products(AppState& state, const std::vector<Json>& entries, QWidget* parent);
// A place on a map with its picture, label and the two map buttons; only the label without a
// position.
QWidget* mapCard(AppState& state, const Json& payload, QWidget* parent);
// One file row.
QWidget* fileTile(AppState& state, const Json& entry, QWidget* parent);
// The file rows of a "files" card, divided by lines.
QWidget* fileList(AppState& state, const std::vector<Json>& entries, QWidget* parent);

// Where a map card's position is, when it has one.
struct MapPlace {
    QString lat; // both as real numbers with a decimal point ("77.0")
    QString lon;
    int zoom = 11;
};
std::optional<MapPlace> mapPlace(const Json& payload);
// The map picture: the payload's own "image", else the service's static map of the place
// (`mapService` is the address of the service's map pictures).
QUrl mapPictureUrl(const QString& mapService, const Json& payload, const MapPlace& place);
// The two public map pages of the place.
QUrl searchMapUrl(const MapPlace& place);
QUrl openMapUrl(const MapPlace& place);

// The icon of a file kind word.
QString fileKindIcon(const QString& kind);
// The small line under a file's name.
QString fileMeta(const Json& entry);

} // namespace cards
