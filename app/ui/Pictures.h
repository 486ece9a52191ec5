#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>

// The one way a picture from outside (a logo, an avatar, a map tile, a card's picture, a
// screenshot) becomes pixels. Its header is read before anything is decoded and a picture that
// claims more pixels than a large photo is refused unread; the rest is decoded off the UI thread,
// scaled down to the box it is shown in, by a small pool whose size with the pixel limit bounds
// the memory decoding takes. Decoded pictures are kept in one cache costed by their bytes.
namespace ui::pictures {

// How the picture meets its box: covering it (cropped when drawn), fitting inside it, or cropped
// to its middle square and scaled to the box.
enum class Shape { Cover, Contain, Square };

struct Request {
    QByteArray bytes{};
    // Device pixels the picture is shown in; empty: its own size.
    QSize box{};
    Shape shape = Shape::Cover;
    // Whether vector art (SVG) is drawn at the box's size; otherwise only bitmaps are read.
    bool vector = false;
};

struct Picture {
    QImage image; // null: refused or not a picture
    bool vector = false;
    bool scaled = false; // made smaller than its own size to fit the box
};

// A picture whose header claims more pixels than this is not decoded.
inline constexpr qint64 maxPixels = 32'000'000;
// What one decoder may allocate, in MiB: the largest allowed picture with an alpha channel.
inline constexpr int allocationLimitMiB = 128;
// Pictures decoded at once.
inline constexpr int decoders = 2;
// The decoded pictures kept, in KiB.
inline constexpr int cacheKiB = 96 * 1024;

// Decodes `request` off the UI thread and hands the picture to `done` on the UI thread; nothing
// when `context` is gone by then.
void decode(Request request, QObject* context, std::function<void(Picture)> done);
// The decode itself, on the calling thread; what decode() runs in its pool.
Picture decodeNow(const Request& request);
// Runs `work` in the same pool, for a picture that is decoded another way (the profile picture's
// shrink), then `done` on the UI thread; nothing when `context` is gone by then.
void runDecoder(std::function<void()> work, QObject* context, std::function<void()> done);
// Decodes started and not yet handed over.
int pending();

// The one cache of decoded pictures, by a key each place makes of its address and box.
const Picture* cached(const QString& key);
void keep(const QString& key, const Picture& picture);
void clearCache();

// What one decode did: whether it ran on the UI thread, the size its header claimed, whether the
// size check refused it and the size it was decoded at. Tests watch decodes through it; the watch is called
// on the decoding thread.
struct Note {
    bool uiThread = false;
    QSize claimed;
    bool refused = false;
    QSize decoded;
};
void setWatch(std::function<void(const Note&)> watch);

} // namespace ui::pictures
