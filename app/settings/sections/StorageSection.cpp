/*
 * Builds the storage page of the settings, which shows how much of the quota is used and lets
 * stored files be deleted by group. Figures are loaded asynchronously and the page content is
 * built anew from them; until there are figures a loading box stands in its place. A tap on a
 * group's row opens a dialog that works on its own copy of that group's items. A reload callback
 * travels from the view through the row into the dialog, so that a confirmed deletion also
 * refreshes the totals and rows behind it.
 */
#include "SettingsSections.h"

#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/blocks/SettingsTexts.h"
#include "settings/sections/AccountDialogs.h"
#include "settings/sections/AccountKit.h"
#include "state/AccountDataCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The share of the quota in use, never less than a sliver and never more than full. Without a
// quota anything stored fills the bar.
double fractionUsed(const StorageFigures& storage) {
    // Handled first because the division below needs a quota above zero.
    if (storage.quotaBytes <= 0) return storage.usedBytes > 0 ? 1.0 : 0.01;
    // The division is done in double so that a partly used quota gives a fraction: 5 of 20 gives
    // 0.25, 0 of 20 is raised to 0.01, and 30 of 20 is cut to 1.0.
    return std::clamp(double(storage.usedBytes) / double(storage.quotaBytes), 0.01, 1.0);
}

// Matches the exact title that `content` passes to `group`; with any other title the items count
// as files. Zero takes the plural, as in "0 images".
QString countNoun(const QString& title, qint64 count) {
    const bool one = count == 1;
    if (title == QLatin1String("Images")) return one ? QStringLiteral("image") : QStringLiteral("images");
    return one ? QStringLiteral("file") : QStringLiteral("files");
}

// `_files`: the items of one group, each with a delete button that acts at once. A deletion that
// the service confirms takes the item out and fetches the figures behind the dialog again; a
// refused one leaves everything as it was.
class FilesDialog : public QDialog {
public:
    // The size of the list area, not of the dialog: with side margins of 24 each the dialog comes
    // to 608 wide. Inside this class these names hide QWidget's `width()` and `height()`.
    static constexpr int width = 560;
    static constexpr int height = 380;

    FilesDialog(AppState& state, const QString& title, QList<StoredFile> items, std::function<void()> reload,
                QWidget* parent)
        : QDialog(parent)
        , m_state(state)
        , m_title(title)
        , m_items(std::move(items))
        , m_reload(std::move(reload)) {
        setObjectName(QStringLiteral("filesDialog"));
        setWindowTitle(title);
        setModal(true);
        auto* heading = new ui::PlainLabel(title, this);
        heading->setObjectName(QStringLiteral("filesTitle"));
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        // The title is lowered to fit into the sentence: "Images" gives "No images yet".
        m_empty = new SEmpty(QStringLiteral("No ") + title.toLower() + QStringLiteral(" yet"), this);
        m_empty->setObjectName(QStringLiteral("filesEmpty"));
        const ui::ScrollPage list = ui::scrollPage(QStringLiteral("filesScroll"), this);
        m_scroll = list.scroll;
        list.column->setContentsMargins(0, 0, 8, 0);
        list.column->setSpacing(0);
        // Takes the place of the null-built member now that the column exists; it has to happen
        // before `showItems` syncs rows into it.
        m_fileRows = KeyedRows(list.column);
        auto* area = new QWidget(this);
        // The fixed area holds both the empty note and the list, so the dialog keeps its size when
        // the last item goes and one replaces the other.
        area->setFixedSize(width, height);
        auto* areaCol = new QVBoxLayout(area);
        areaCol->setContentsMargins(0, 0, 0, 0);
        areaCol->addWidget(m_empty, 0, Qt::AlignTop);
        areaCol->addWidget(m_scroll, 1);
        m_done = ui::dialogButton(QStringLiteral("filesDone"), QStringLiteral("Done"),
                                  ui::DialogRole::primary, this);
        connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        // The dialog takes its size from its contents and can't be resized by hand.
        column->setSizeConstraint(QLayout::SetFixedSize);
        column->addWidget(heading);
        column->addWidget(area);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_done);
        column->addLayout(buttons);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        // Comes last because it needs the row keeper, the empty note and the scroll area to be
        // set.
        showItems();
    }

private:
    // The dialog's items only ever leave it, so the rows are made once and the gone ones dropped.
    void showItems() {
        // The pointers lead into `m_items`, so they hold only while that list is unchanged. The
        // map is local and is used just by the row maker below, within this call.
        QHash<QString, const StoredFile*> byId;
        QStringList ids;
        for (const StoredFile& file : std::as_const(m_items)) {
            byId.insert(file.id, &file);
            ids << file.id;
        }
        const bool images = m_title == QLatin1String("Images");
        m_fileRows.sync(ids, [&](const QString& id) {
            const StoredFile& file = *byId.value(id);
            auto* icon = new ui::PlainLabel;
            icon->setObjectName(QStringLiteral("fileIcon"));
            icon->setFixedSize(24, 24);
            // The glyph's name stays on the label so that `restyle` can draw the icon again in
            // another theme's colour.
            icon->setProperty("glyph", images ? QStringLiteral("image") : QStringLiteral("description"));
            auto* bin = new IconButton(QStringLiteral("fileDelete"), QStringLiteral("delete_outline"),
                                       QStringLiteral("Delete"), nullptr,
                                       [](const KeltoTokens& t) { return t.danger; });
            // The id is captured by value, since the click comes long after this call has
            // returned.
            connect(bin, &QToolButton::clicked, this, [this, id] { remove(id); });
            auto* row = new SRow({.title = file.name,
                                  .subtitle = settings::bytesText(file.size) + QStringLiteral(" · ") +
                                              settings::agoText(file.createdAt),
                                  .leading = icon,
                                  .trailing = bin,
                                  .divider = true});
            row->setObjectName(QStringLiteral("file_") + id);
            row->setAccessibleName(file.name);
            return row;
        });
        m_empty->setVisible(m_items.isEmpty());
        m_scroll->setVisible(!m_items.isEmpty());
        // Rows made above have icons without a picture until this call draws them.
        restyle();
    }

    // The reply keeps its own copy of the id, so it doesn't depend on the row whose button started
    // the deletion, which `showItems` drops. The item leaves `m_items` first, because the rows and
    // the empty note are both worked out from that list.
    void remove(const QString& id) {
        accountdata::deleteStoredFile(m_state, id, this, [this, id](accountdata::Failure failure) {
            if (failure) return;
            m_items.removeIf([&id](const StoredFile& file) { return file.id == id; });
            showItems();
            if (m_reload) m_reload();
        });
    }

    // Finds the icons by object name, so a row's icon must keep the name "fileIcon" to be
    // coloured. The pixmap is drawn for the screen's pixel ratio.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        for (QLabel* icon : findChildren<QLabel*>(QStringLiteral("fileIcon")))
            icon->setPixmap(
                ui::iconPixmap(icon->property("glyph").toString(), t.textSecondary, 22, devicePixelRatioF()));
    }

    AppState& m_state;
    // Also decides the icon of the rows: "Images" gets the image glyph, any other title the
    // document one.
    QString m_title;
    QList<StoredFile> m_items;
    // May be empty; it is called only after a confirmed deletion.
    std::function<void()> m_reload;
    SEmpty* m_empty;
    QScrollArea* m_scroll;
    // Null until the constructor has made the list's column.
    KeyedRows m_fileRows{nullptr};
    QPushButton* m_done;
};

// Keeps no figures itself: the loader supplies them, and each set is turned into a new content
// widget.
class StorageView : public SectionView {
public:
    explicit StorageView(AppState& state)
        : SectionView(state, {}) {
        setObjectName(QStringLiteral("storageSection"));
        column()->addWidget(new SHeader(QStringLiteral("Storage"), std::nullopt, this));
        auto* figures = new Loader<StorageFigures>([this](QObject* context, auto done) {
            accountdata::loadStorage(this->state(), context, std::move(done));
        });
        column()->addWidget(account::loadedView<StorageFigures>(
            figures,
            [this, figures](const std::optional<StorageFigures>& data) -> QWidget* {
                if (!data) return account::loadingBox();
                return content(*data, [figures] { figures->reload(); });
            },
            this));
    }

private:
    // Reads `storage` only while building; what a later tap needs is copied into the rows, so the
    // widget doesn't depend on the reference afterwards.
    QWidget* content(const StorageFigures& storage, std::function<void()> reload) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addSpacing(16);
        auto* total =
            new ui::PlainLabel(settings::bytesText(double(storage.usedBytes)) + QStringLiteral(" of ") +
                               settings::bytesText(double(storage.quotaBytes)) + QStringLiteral(" used"));
        total->setObjectName(QStringLiteral("storageTotal"));
        total->setFont(ui::textFont(17, QFont::DemiBold));
        total->setTextFormat(Qt::PlainText);
        // Run once now for the first colour and again through `followTheme`; it is tied to the
        // label whose pointer it holds.
        const auto ink = [total] { ui::setTextColor(total, KeltoThemeX::tokens().text); };
        ink();
        ui::followTheme(total, ink);
        col->addWidget(total);
        col->addSpacing(10);
        auto* meter = new account::Meter(fractionUsed(storage), 10, 6);
        meter->setObjectName(QStringLiteral("storageMeter"));
        col->addWidget(meter);
        col->addWidget(new SSubHeader(QStringLiteral("Manage storage"),
                                      QStringLiteral("Manage your library to free up storage")));
        col->addWidget(group(QStringLiteral("Files"), storage.files, reload));
        col->addWidget(group(QStringLiteral("Images"), storage.images, reload));
        return box;
    }

    // The title serves as row label, dialog title, object name suffix and key for the noun, so
    // changing its text changes all four. Three images give a subtitle ending in "3 images".
    SRow* group(const QString& title, const StorageFigures::Group& figures, std::function<void()> reload) {
        // The tap holds a copy of the items as they were when the row was built; after a reload
        // the new row carries the new list. The guard is checked before `this` is used, in case
        // the view is gone by then.
        auto* row = new SRow(
            {.title = title,
             .subtitle = settings::bytesText(figures.bytes) + QStringLiteral(" · ") +
                         QString::number(figures.count) + QLatin1Char(' ') + countNoun(title, figures.count),
             .tap =
                 [guard = QPointer<QWidget>(this), this, title, items = figures.items, reload] {
                     // The dialog belongs to the section, not to the loader's content, which a
                     // reload replaces while the dialog is open.
                     if (guard) ui::openDialog(makeFilesDialog(state(), title, items, reload, this));
                 },
             .divider = true});
        row->setObjectName(QStringLiteral("storage") + title);
        return row;
    }
};

} // namespace

// `FilesDialog` is local to this file, so other code gets one through here. The dialog is returned
// unopened, and `items` is copied into it, so the caller's list isn't changed by deletions.
QDialog* makeFilesDialog(AppState& state, const QString& title, const QList<StoredFile>& items,
                         std::function<void()> reload, QWidget* parent) {
    return new FilesDialog(state, title, items, std::move(reload), parent);
}

// The view is made only when the function in the last field is called with a state, so building
// the list of sections loads no figures.
SettingsSection storageSection() {
    return {QStringLiteral("storage"), QStringLiteral("Storage"), QStringLiteral("folder_open"),
            QStringLiteral("files images uploads quota"),
            [](AppState& state) -> QWidget* { return new StorageView(state); }};
}
