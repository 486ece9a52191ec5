/*
 * Builds the widgets for result rows, product tiles, map cards and file rows from JSON entries.
 * The builders read fields as text and make a LinkArea clickable only when the entry gives an
 * address. Clicks end in openWebLink, which checks the address before passing it to the state. A
 * map payload is first reduced to a MapPlace, from which the static picture address and both map
 * page links are formed. The click handlers keep a reference to the AppState, so it has to outlive
 * the widgets.
 */
#include "LinkCards.h"

#include "CardParts.h"
#include "LinkArea.h"
#include "state/AppState.h"
#include "state/ServiceAddress.h"
#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/NetworkImage.h"
#include "ui/RowText.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace cards {

namespace {

// Hosts of the two public map sites.
constexpr auto kSearchMapHost = "www.google.com";
constexpr auto kOpenMapHost = "www.openstreetmap.org";

QString nonEmpty(const Json& map, std::string_view key) {
    return textOr(map, key);
}

// Keeps the order of `keys` and leaves out empty texts, so joining the result never gives a stray
// separator: source "A", no time and meta "B" join to "A · B".
QStringList joinedParts(const Json& map, std::initializer_list<std::string_view> keys) {
    QStringList parts;
    for (std::string_view key : keys)
        if (QString text = nonEmpty(map, key); !text.isEmpty()) parts << text;
    return parts;
}

ElidedLabel* elided(const QString& text, int lines, qreal px, QFont::Weight weight, const QColor& color,
                    QWidget* parent) {
    return new ElidedLabel(text, lines, cardFont(px, weight), color, parent);
}

// With an empty address no load is started here. Callers that already hold a QUrl pass an empty
// string and call setUrl themselves, and they replace the object name "picture" with their own.
NetworkImage* picture(const QString& address, int radius, const QString& placeholderIcon, int iconPx,
                      QWidget* parent) {
    auto* image = new NetworkImage(parent);
    image->setObjectName(QStringLiteral("picture"));
    image->setRadius(radius);
    image->setFit(NetworkImage::Fit::Cover);
    image->setPlaceholderIcon(placeholderIcon, iconPx);
    if (!address.isEmpty()) image->setUrl(QUrl(address));
    return image;
}

// Keeps a picture at a fixed ratio of the width it is given.
class RatioBox : public QWidget {
public:
    // The child is taken over and placed by resizeEvent rather than by a layout, so it fills the
    // whole box. The height is the width divided by the ratio: at 2.0, a width of 300 asks for a
    // height of 150. The ratio must not be zero.
    RatioBox(QWidget* child, qreal ratio, QWidget* parent)
        : QWidget(parent)
        , m_child(child)
        , m_ratio(ratio) {
        child->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qRound(width / m_ratio); }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }

protected:
    void resizeEvent(QResizeEvent*) override { m_child->setGeometry(rect()); }

private:
    QWidget* m_child;
    qreal m_ratio;
};

// Whether `value` is a number; other values leave the map without a position.
std::optional<double> numberAt(const Json& payload, std::string_view key) {
    const Json* value = json::find(payload, key);
    // A number written as a string does not count, so "52.5" in quotes leaves the card without a
    // position.
    if (!value || !value->is_number()) return std::nullopt;
    const double number = value->get<double>();
    // A NaN would pass through the clamp in mapPlace and make its conversion to int undefined.
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// Takes a double, so a whole number such as 77, which numberAt has already converted, comes out in
// the "77.0" form that MapPlace promises.
QString realText(double value) {
    return json::valueText(Json(value));
}

QToolButton* textButton(const QString& text, const QString& icon, QWidget* parent) {
    return new IconButton(QString(), QString(),
                          {.icon = icon,
                           .ink = ui::accentOf,
                           .iconSide = 16,
                           .side = 0,
                           .text = text,
                           .font = cardFont(13, QFont::Medium)},
                          parent);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("fileDivider"));
    line->setFixedHeight(1);
    // A plain QFrame draws no line of its own; the divider shows only because its background is
    // filled with the Window colour set below. That colour is read once, when the divider is
    // created.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, KeltoThemeX::tokens().border);
    line->setPalette(palette);
    return line;
}

// The 44-pixel square at the start of a file row.
class FileBadge : public QWidget {
public:
    FileBadge(const QString& icon, const QColor& color, bool outlined, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_color(color)
        , m_outlined(outlined) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The alpha is changed on a copy, so the square is a 12 percent tint while the icon keeps
        // the full colour.
        QColor fill = m_color;
        fill.setAlphaF(0.12f);
        p.setBrush(fill);
        p.setPen(m_outlined ? QPen(KeltoThemeX::tokens().border, 1) : Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The 22-pixel icon is centred in the 44-pixel square: (44 - 22) / 2 = 11. The pixmap is
        // made for the screen's pixel ratio so that it stays sharp on scaled displays.
        p.drawPixmap(11, 11, ui::iconPixmap(m_icon, m_color, 22, devicePixelRatioF()));
    }

private:
    QString m_icon;
    QColor m_color;
    bool m_outlined;
};

} // namespace

void openWebLink(AppState& state, const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    state.openUrl(link);
}

// Lays out an optional thumbnail, the text column and, with a link, an open icon. Without an image
// no space is reserved, so the text starts at the left edge. The column has the only stretch,
// which keeps the icon at the right end.
QWidget* listItem(AppState& state, const Json& entry, QWidget* parent) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    const QString link = nonEmpty(entry, "url");
    auto* row = new LinkArea(!link.isEmpty(), 10, parent);
    row->setObjectName(QStringLiteral("listItem"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->setSpacing(12);
    if (const QString image = nonEmpty(entry, "image"); !image.isEmpty()) {
        NetworkImage* thumb = picture(image, 8, QString(), 0, row);
        thumb->setFixedSize(56, 56);
        layout->addWidget(thumb, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // Cut to what an entry can mean to show before it is laid out: a wrapped title breaks a long
    // word anywhere, which costs the square of its length.
    QLabel* title =
        textLabel(ui::rowText(nonEmpty(entry, "title"), 4), 14.5, QFont::Medium, tokens.text, row);
    title->setObjectName(QStringLiteral("listTitle"));
    column->addWidget(title);
    std::optional<QString> second = optText(entry, "subtitle");
    if (!second) second = optText(entry, "summary");
    if (second) {
        ElidedLabel* line = elided(*second, 3, 13, QFont::Normal, tokens.textSecondary, row);
        line->setObjectName(QStringLiteral("listSubtitle"));
        column->addWidget(line);
    }
    if (const QStringList meta = joinedParts(entry, {"source", "time", "meta"}); !meta.isEmpty()) {
        QLabel* line = textLabel(meta.join(QStringLiteral(" · ")), 12, QFont::Normal, tokens.textMuted, row);
        line->setObjectName(QStringLiteral("listMeta"));
        column->addWidget(line);
    }
    layout->addLayout(column, 1);
    if (!link.isEmpty()) {
        QLabel* open = iconLabel(QStringLiteral("open_in_new"), tokens.textMuted, 14, row);
        open->setObjectName(QStringLiteral("openIcon"));
        layout->addWidget(open, 0, Qt::AlignVCenter);
        // The link is copied into the handler, so the entry may go away once the row is built.
        // Using the row as context ends the connection together with it.
        QObject::connect(row, &LinkArea::clicked, row, [&state, link] { openWebLink(state, link); });
    }
    return row;
}

QWidget* products(AppState& state, const std::vector<Json>& entries, QWidget* parent) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("products"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(250);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the strip grow to the viewport's width, where the stretch at its end takes the spare
    // room and the tiles stay at the left. Three tiles need 3 * 180 + 2 * 10 = 560 pixels; in a
    // narrower viewport the strip keeps that width and scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget at the end hands it to the scroll area, which then owns
    // it.
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const Json& entry : entries) {
        const QString link = nonEmpty(entry, "url");
        auto* tile = new LinkArea(!link.isEmpty(), 12, strip);
        tile->setObjectName(QStringLiteral("productTile"));
        tile->setFixedWidth(180);
        tile->setOutlined(true);
        auto* frame = new QVBoxLayout(tile);
        // The one-pixel margin keeps the picture off the tile's border. The picture's corner
        // radius of 11 is the tile's 12 less that pixel, so the curves run parallel.
        frame->setContentsMargins(1, 1, 1, 1);
        frame->setSpacing(0);
        NetworkImage* image =
            picture(nonEmpty(entry, "image"), 11, QStringLiteral("shopping_bag_outlined"), 28, tile);
        image->setFixedHeight(120);
        frame->addWidget(image);
        auto* text = new QVBoxLayout;
        text->setContentsMargins(10, 10, 10, 10);
        text->setSpacing(0);
        ElidedLabel* title = elided(nonEmpty(entry, "title"), 2, 13, QFont::Medium, tokens.text, tile);
        title->setObjectName(QStringLiteral("productTitle"));
        text->addWidget(title);
        text->addSpacing(4);
        auto* priceRow = new QHBoxLayout;
        priceRow->setSpacing(4);
        QLabel* price = textLabel(nonEmpty(entry, "price"), 14, QFont::Bold, tokens.text, tile);
        price->setObjectName(QStringLiteral("productPrice"));
        price->setWordWrap(false);
        // The stretch gives the price the spare width, which pushes the star and the rating to the
        // right edge.
        priceRow->addWidget(price, 1);
        if (const auto rating = optText(entry, "rating")) {
            priceRow->addWidget(iconLabel(QStringLiteral("star_rounded"), tokens.warning, 14, tile));
            QLabel* stars = textLabel(*rating, 12, QFont::Normal, tokens.textSecondary, tile);
            stars->setObjectName(QStringLiteral("productRating"));
            stars->setWordWrap(false);
            priceRow->addWidget(stars);
        }
        text->addLayout(priceRow);
        // Unlike the meta line of a list row, this label is added even when both texts are empty.
        ElidedLabel* meta = elided(joinedParts(entry, {"source", "note"}).join(QStringLiteral(" · ")), 1,
                                   11.5, QFont::Normal, tokens.textMuted, tile);
        meta->setObjectName(QStringLiteral("productMeta"));
        text->addWidget(meta);
        text->addStretch(1);
        frame->addLayout(text, 1);
        if (!link.isEmpty())
            QObject::connect(tile, &LinkArea::clicked, tile, [&state, link] { openWebLink(state, link); });
        row->addWidget(tile);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    return scroll;
}

// Both coordinates are required; with only one of them the result is empty and mapCard falls back
// to the bare label. The zoom is optional and stays 11 when it is absent or not a number.
std::optional<MapPlace> mapPlace(const Json& payload) {
    const auto lat = numberAt(payload, "lat");
    const auto lon = numberAt(payload, "lon");
    if (!lat || !lon) return std::nullopt;
    MapPlace place{realText(*lat), realText(*lon), 11};
    if (const auto zoom = numberAt(payload, "zoom"))
        place.zoom = int(std::trunc(std::clamp(*zoom, -1e6, 1e6)));
    return place;
}

// A non-empty "image" string in the payload wins, and the place is then not used. Otherwise the
// query is appended as text, for example "?lat=52.5&lon=13.4&zoom=11", so `mapService` must not
// already carry a query.
QUrl mapPictureUrl(const QString& mapService, const Json& payload, const MapPlace& place) {
    if (const Json* image = json::find(payload, "image"); image && image->is_string()) {
        if (const QString own = json::toQString(image->get<std::string>()); !own.isEmpty()) return QUrl(own);
    }
    return QUrl(mapService + QStringLiteral("?lat=") + place.lat + QStringLiteral("&lon=") + place.lon +
                QStringLiteral("&zoom=") + QString::number(place.zoom));
}

// Passes the coordinates as the search text, giving the query "api=1&query=52.5,13.4" for that
// place. The zoom is not part of this link.
QUrl searchMapUrl(const MapPlace& place) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(kSearchMapHost));
    url.setPath(QStringLiteral("/maps/search/"));
    url.setQuery(QStringLiteral("api=1&query=") + place.lat + u',' + place.lon);
    return url;
}

// The position appears twice: the query sets the marker, and the fragment sets the visible section
// as zoom, latitude and longitude, for example "map=11/52.5/13.4".
QUrl openMapUrl(const MapPlace& place) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(kOpenMapHost));
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("mlat=") + place.lat + QStringLiteral("&mlon=") + place.lon);
    url.setFragment(QStringLiteral("map=") + QString::number(place.zoom) + u'/' + place.lat + u'/' +
                    place.lon);
    return url;
}

QWidget* mapCard(AppState& state, const Json& payload, QWidget* parent) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    const auto place = mapPlace(payload);
    // Without a position there is nothing to draw or link to, so a single text label is returned
    // in place of the whole body.
    if (!place) {
        QLabel* label = textLabel(textOr(payload, "label", QStringLiteral("Unknown place")), 14,
                                  QFont::Normal, tokens.textSecondary, parent);
        label->setObjectName(QStringLiteral("mapLabel"));
        return label;
    }
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QUrl address = mapPictureUrl(service::mapPictures(state), payload, *place);
    NetworkImage* image = picture(QString(), 10, QStringLiteral("map_outlined"), 40, body);
    image->setObjectName(QStringLiteral("mapPicture"));
    image->setUrl(address);
    // RatioBox takes over the picture as its child and keeps it half as high as it is wide.
    layout->addWidget(new RatioBox(image, 2.0, body));
    layout->addSpacing(8);
    ElidedLabel* label =
        elided(nonEmpty(payload, "label"), 2, 12.5, QFont::Normal, tokens.textSecondary, body);
    label->setObjectName(QStringLiteral("mapLabel"));
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    QToolButton* search =
        textButton(QStringLiteral("Google Maps"), QStringLiteral("navigation_outlined"), body);
    search->setObjectName(QStringLiteral("mapSearch"));
    QToolButton* open = textButton(QStringLiteral("OpenStreetMap"), QStringLiteral("public"), body);
    open->setObjectName(QStringLiteral("mapOpen"));
    // The links are turned into fully encoded text because openWebLink parses them again in strict
    // mode. The handlers copy these strings, since `place` ends with this function.
    const QString searchLink = searchMapUrl(*place).toString(QUrl::FullyEncoded);
    const QString openLink = openMapUrl(*place).toString(QUrl::FullyEncoded);
    QObject::connect(search, &QToolButton::clicked, body,
                     [&state, searchLink] { openWebLink(state, searchLink); });
    QObject::connect(open, &QToolButton::clicked, body, [&state, openLink] { openWebLink(state, openLink); });
    buttons->addWidget(search);
    buttons->addWidget(open);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return body;
}

// The comparison is case-sensitive and expects lower-case words; "PDF", an unknown word or an
// empty kind gets the general file icon.
QString fileKindIcon(const QString& kind) {
    if (kind == QLatin1String("pdf")) return QStringLiteral("picture_as_pdf_outlined");
    if (kind == QLatin1String("csv") || kind == QLatin1String("xlsx") || kind == QLatin1String("sheet"))
        return QStringLiteral("table_view_outlined");
    if (kind == QLatin1String("image")) return QStringLiteral("image_outlined");
    if (kind == QLatin1String("doc")) return QStringLiteral("description_outlined");
    return QStringLiteral("insert_drive_file_outlined");
}

// Joins state or kind, size and note. For a file marked "missing", "Not attached" takes the place
// of the kind, while size and note are still shown.
QString fileMeta(const Json& entry) {
    const bool missing = nonEmpty(entry, "status") == QLatin1String("missing");
    QStringList parts;
    parts << (missing ? QStringLiteral("Not attached") : nonEmpty(entry, "kind").toUpper());
    const Json* size = json::find(entry, "size");
    parts << (size ? ui::fileSizeText(*size) : QString());
    parts << nonEmpty(entry, "note");
    // Removes the empty entries added above, so absent values leave no separators: kind "pdf", no
    // size and the note "draft" give "PDF · draft".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

// The status decides the look of the whole row. A file marked "missing" gets no link even if its
// entry has an address, and shows muted colours, an outlined badge and an upload icon. That icon
// is only a sign, with no click handler here. The open icon needs a link, so the two icons never
// appear together.
QWidget* fileTile(AppState& state, const Json& entry, QWidget* parent) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    const bool missing = nonEmpty(entry, "status") == QLatin1String("missing");
    QUrl link;
    if (!missing) {
        const Json* url = json::find(entry, "url");
        // Resolved against the service's base address. An empty result leaves the row unlinked,
        // with the badge and without an open icon.
        link = ui::resolveFileUrl(url ? *url : Json(), QUrl(state.api()->baseUrl()));
    }
    const QString kind = nonEmpty(entry, "kind");
    const QColor color = missing ? tokens.textMuted : tokens.accent;
    auto* row = new LinkArea(!link.isEmpty(), 10, parent);
    row->setObjectName(QStringLiteral("fileTile"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only an image with a usable link shows its own picture; an image without one falls back to
    // the badge with the image icon.
    if (kind == QLatin1String("image") && !link.isEmpty()) {
        NetworkImage* image = picture(QString(), 8, fileKindIcon(kind), 22, row);
        image->setObjectName(QStringLiteral("filePicture"));
        image->setFixedSize(44, 44);
        image->setUrl(link);
        layout->addWidget(image);
    } else {
        auto* badge = new FileBadge(fileKindIcon(kind), color, missing, row);
        badge->setObjectName(QStringLiteral("fileBadge"));
        // FileBadge keeps its icon name private; the dynamic property makes it readable from
        // outside.
        badge->setProperty("iconName", fileKindIcon(kind));
        layout->addWidget(badge);
    }
    layout->addSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    ElidedLabel* name = elided(textOr(entry, "name", QStringLiteral("File")), 1, 14, QFont::Medium,
                               missing ? tokens.textSecondary : tokens.text, row);
    name->setObjectName(QStringLiteral("fileName"));
    column->addWidget(name);
    if (const QString meta = fileMeta(entry); !meta.isEmpty()) {
        QLabel* line = textLabel(meta, 12, QFont::Normal, missing ? tokens.danger : tokens.textMuted, row);
        line->setObjectName(QStringLiteral("fileMeta"));
        column->addWidget(line);
    }
    layout->addLayout(column, 1);
    if (!link.isEmpty()) {
        QLabel* open = iconLabel(QStringLiteral("open_in_new"), tokens.textMuted, 18, row);
        open->setObjectName(QStringLiteral("openIcon"));
        layout->addWidget(open, 0, Qt::AlignVCenter);
        // Encoded for the strict parsing in openWebLink, as with the map links.
        const QString target = link.toString(QUrl::FullyEncoded);
        QObject::connect(row, &LinkArea::clicked, row, [&state, target] { openWebLink(state, target); });
    }
    if (missing) {
        QLabel* upload = iconLabel(QStringLiteral("upload_file_outlined"), tokens.textMuted, 18, row);
        upload->setObjectName(QStringLiteral("uploadIcon"));
        layout->addWidget(upload, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* fileList(AppState& state, const std::vector<Json>& entries, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The line goes before every row but the first, so three files get two dividers. The 6
        // pixels on both sides of a row keep the lines evenly spaced. An empty list gives an empty
        // body.
        if (i > 0) layout->addWidget(divider(body));
        layout->addSpacing(6);
        layout->addWidget(fileTile(state, entries[i], body));
        layout->addSpacing(6);
    }
    return body;
}

} // namespace cards
