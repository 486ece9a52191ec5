/*
 * Arranges gallery tiles by hand instead of through a layout on the grid itself. The constructor
 * builds one tile per entry, and place() either measures the rows for heightForWidth or also
 * positions them on a resize, so the reported height and the real arrangement come from the same
 * calculation. A click loads the large picture in a hidden NetworkImage and opens the dialog once
 * that load has succeeded or failed.
 */
#include "PictureGrid.h"

#include "CardParts.h"
#include "LinkCards.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/ElidedLabel.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/NetworkImage.h"
#include "ui/PictureDialog.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int kGap = 8;

// The order of the keys is the preference. Tiles ask for "thumbnail" before "image", and open()
// asks the other way round, so either one alone serves both.
QString firstText(const Json& entry, std::string_view first, std::string_view second) {
    QString text = cards::textOr(entry, first);
    return text.isEmpty() ? cards::textOr(entry, second) : text;
}

} // namespace

PictureGrid::PictureGrid(AppState& state, const std::vector<Json>& entries, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("pictureGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    for (const Json& entry : entries) {
        auto* tile = new QWidget(this);
        tile->setObjectName(QStringLiteral("galleryTile"));
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* image = new NetworkImage(tile);
        image->setObjectName(QStringLiteral("galleryPicture"));
        image->setRadius(10);
        image->setPlaceholderIcon(QStringLiteral("broken_image_outlined"), 28);
        image->setCursor(Qt::PointingHandCursor);
        if (const QString thumb = firstText(entry, "thumbnail", "image"); !thumb.isEmpty())
            image->setUrl(QUrl(thumb));
        column->addWidget(image);
        if (const QString title = cards::textOr(entry, "title"); !title.isEmpty()) {
            auto* label = new ElidedLabel(title, 1, cards::cardFont(12), tokens.textSecondary, tile);
            label->setObjectName(QStringLiteral("galleryTitle"));
            column->addWidget(label);
        }
        if (const QString source = cards::textOr(entry, "source"); !source.isEmpty()) {
            auto* label = new ElidedLabel(source, 1, cards::cardFont(11), tokens.textMuted, tile);
            label->setObjectName(QStringLiteral("gallerySource"));
            column->addWidget(label);
        }
        // The handler keeps its own copy of the entry, because `entries` belongs to the caller.
        // The picture is a child of the tile, so the tile still exists when the click arrives.
        connect(image, &NetworkImage::clicked, this, [this, entry, tile] { open(entry, tile); });
        m_tiles << tile;
    }
}

int PictureGrid::columnsFor(int width) {
    return width >= 720 ? 3 : 2;
}

int PictureGrid::tileWidth(int width) {
    const int columns = columnsFor(width);
    // Only the gaps between columns are taken off: a width of 720 gives (720 - 16) / 3 = 234, and
    // 719 gives (719 - 8) / 2 = 355. The division may leave a pixel or two unused at the right.
    return (width - (columns - 1) * kGap) / columns;
}

int PictureGrid::place(int width, bool apply) const {
    const int columns = columnsFor(width);
    // A very small width would give a negative tile width, for example -4 at width 0, so at least
    // 1 is used.
    const int tile = std::max(1, tileWidth(width));
    int y = 0;
    for (int start = 0; start < m_tiles.size(); start += columns) {
        int rowHeight = 0;
        for (int i = start; i < std::min<int>(start + columns, int(m_tiles.size())); ++i) {
            QWidget* item = m_tiles[i];
            auto* picture = item->findChild<NetworkImage*>();
            // Set even when only measuring, since the tile's height below depends on it. The ratio
            // is 4:3 in whole pixels: a 234-pixel tile gets a picture 175 high.
            picture->setFixedHeight(tile * 3 / 4);
            // A layout whose items do not depend on width reports -1 here; the size hint is used
            // then.
            const int h = item->layout()->heightForWidth(tile) > 0 ? item->layout()->heightForWidth(tile)
                                                                   : item->sizeHint().height();
            if (apply) item->setGeometry((i - start) * (tile + kGap), y, tile, h);
            // The tallest tile sets the row's height; shorter ones keep their own height and align
            // at the top.
            rowHeight = std::max(rowHeight, h);
        }
        y += rowHeight + kGap;
    }
    // Takes off the gap added after the last row: rows of 200 and 190 give 208 + 198 - 8 = 398.
    return m_tiles.isEmpty() ? 0 : y - kGap;
}

int PictureGrid::heightForWidth(int width) const {
    return place(width, false);
}

QSize PictureGrid::sizeHint() const {
    return {480, heightForWidth(480)};
}

void PictureGrid::resizeEvent(QResizeEvent*) {
    place(width(), true);
}

void PictureGrid::open(const Json& entry, QWidget* tile) {
    const QString large = firstText(entry, "image", "thumbnail");
    auto* shown = tile->findChild<NetworkImage*>();
    // As a child of the tile, the loader goes away with it, and a pending load then opens nothing.
    // It is created after the tile's own picture, so findChild still meets that picture first.
    auto* loader = new NetworkImage(tile);
    loader->hide();
    // Shared because the lambda is copied into the connection and also called directly below; the
    // copies must see the same flag, or two dialogs could open.
    auto done = std::make_shared<bool>(false);
    const auto show = [this, entry, shown, loader, done] {
        if (*done) return;
        *done = true;
        // If the large picture failed, the one already in the tile is shown instead. With neither,
        // no dialog opens.
        const QImage image =
            loader->status() == NetworkImage::Status::Ready ? loader->image() : shown->image();
        // Deferred, because this can run inside the loader's own statusChanged signal.
        loader->deleteLater();
        if (image.isNull()) return;
        auto* dialog = new PictureDialog(image, window());
        if (QWidget* top = window()) dialog->setGeometry(top->geometry().adjusted(20, 20, -20, -20));
        auto* row = new QHBoxLayout;
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        row->addWidget(
            new ElidedLabel(cards::textOr(entry, "title"), 2, cards::cardFont(13), tokens.text, dialog), 1);
        if (const QString link = cards::textOr(entry, "url"); !link.isEmpty()) {
            auto* button = new IconButton(QStringLiteral("galleryOpen"), QString(),
                                          {.icon = QStringLiteral("open_in_new"),
                                           .ink = ui::accentOf,
                                           .iconSide = 16,
                                           .side = 0,
                                           .text = cards::textOr(entry, "source", QStringLiteral("Open")),
                                           .pointer = false},
                                          dialog);
            connect(button, &QToolButton::clicked, dialog,
                    [this, link] { cards::openWebLink(m_state, link); });
            row->addWidget(button);
        }
        if (auto* column = qobject_cast<QBoxLayout*>(dialog->layout())) column->addLayout(row);
        ui::openDialog(dialog);
    };
    // Connected before setUrl so that a status change during that call is not missed. The check
    // after setUrl covers a loader that has already finished by then.
    connect(loader, &NetworkImage::statusChanged, this, [show](NetworkImage::Status status) {
        if (status == NetworkImage::Status::Ready || status == NetworkImage::Status::Failed) show();
    });
    loader->setUrl(QUrl(large));
    if (loader->status() == NetworkImage::Status::Ready || loader->status() == NetworkImage::Status::Failed)
        show();
}
