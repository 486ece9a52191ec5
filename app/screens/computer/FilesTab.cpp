/*
 * Lets the user browse the agent's workspace folder and edit one text file at a time. A loader
 * lists the current folder and its answer fills the rows; a tap on a row opens a folder, reads a
 * text file into the editor or sends another file to the chat. Actions that would replace the
 * editor's text on the user's demand first pass a guard that asks about unsaved edits. The opened
 * file, the dirty flag and the edit counter tie reading, typing and saving together. Depending on
 * the width, the listing and the editor stand side by side or take turns.
 */
#include "ComputerTabs.h"

#include "state/AppState.h"
#include "state/ComputerCalls.h"
#include "state/Loader.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// Pixels the listing keeps when both panes are in view. At a tab width of 760 the editor gets 439,
// after the divider's 1 pixel.
constexpr int listingWidth = 320;

// Sets no colour; restyle does that, so that the text follows the theme.
QLabel* mutedText(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ui::textFont(14));
    label->setContentsMargins(24, 0, 24, 0);
    return label;
}

// Leaves the text colour to restyle and restyleCrumb.
QPushButton* flatButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(ui::textFont(13.5, QFont::Medium));
    return button;
}

// The Files tab: the listing of a folder and the editor of one text file.
class Files : public QWidget {
public:
    // The initialisers run in the order the members are declared, which puts parents before their
    // children: m_listing must exist before m_pathBar takes it as parent. Keep that order when
    // adding a widget.
    Files(AppState& state, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_loader(new Loader<QList<FileEntry>>(
              [this](QObject* context, Loader<QList<FileEntry>>::Done done) {
                  // Reads m_folder each time the loader calls it, so one loader serves all folders
                  // and load just changes the member first.
                  computer::listFiles(m_state, m_folder, context, std::move(done));
              },
              this))
        , m_listing(new QWidget(this))
        , m_pathBar(new QWidget(m_listing))
        , m_newFile(IconButton::plain(QStringLiteral("newFileButton"), QStringLiteral("New file"), m_listing))
        , m_refresh(IconButton::plain(QStringLiteral("refreshButton"), QStringLiteral("Refresh"), m_listing))
        , m_listingPages(new QStackedWidget(m_listing))
        , m_listEmpty(mutedText(QStringLiteral("filesEmpty"),
                                QStringLiteral("Empty. Files the agent writes here stay across sessions."),
                                m_listingPages))
        , m_list(new RowListView(new RowListModel(this), m_listingPages))
        , m_divider(new QWidget(this))
        , m_editorPane(new QWidget(this))
        , m_back(flatButton(QStringLiteral("filesBack"), QStringLiteral("Files"), m_editorPane))
        , m_editorPages(new QStackedWidget(m_editorPane))
        , m_editorEmpty(mutedText(QStringLiteral("editorEmpty"),
                                  QStringLiteral("Open a text file to edit it."), m_editorPages))
        , m_path(new ui::PlainLabel(m_editorPages))
        , m_save(new QPushButton(QStringLiteral("Save"), m_editorPages))
        , m_editor(new QPlainTextEdit(m_editorPages)) {
        setObjectName(QStringLiteral("filesTab"));
        m_listing->setObjectName(QStringLiteral("listingPane"));
        m_pathBar->setObjectName(QStringLiteral("pathBar"));
        // The layout disregards the bar's own width, so a deep path does not push the listing
        // wider.
        m_pathBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* pathLayout = new QHBoxLayout(m_pathBar);
        pathLayout->setContentsMargins(0, 0, 0, 0);
        pathLayout->setSpacing(0);
        pathLayout->addStretch(1);
        m_crumbs = std::make_unique<KeyedRows>(pathLayout);
        // Guarded before the name is even asked for, because the new file opens in the editor and
        // replaces its text.
        connect(m_newFile, &QToolButton::clicked, this, [this] { guarded([this] { askNewFile(); }); });
        // Needs no guard: listing again leaves the editor's text alone.
        connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });

        m_listingPages->setObjectName(QStringLiteral("listingPages"));
        auto* ringPage = new QWidget(m_listingPages);
        auto* ringBox = new QGridLayout(ringPage);
        ringBox->addWidget(new BusyRing(28, ringPage), 0, 0, Qt::AlignCenter);
        // The ring must stay the first page, as showEntries picks it by index 0.
        m_listingPages->addWidget(ringPage);
        m_listingPages->addWidget(m_listEmpty);
        m_listingPages->addWidget(m_list);
        m_list->setObjectName(QStringLiteral("fileList"));
        connect(m_list, &RowListView::rowActivated, this, &Files::tap);
        connect(m_list, &RowListView::controlUsed, this,
                [this](const QString& key, const QString&, const QPoint& anchor) { entryMenu(key, anchor); });

        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(8, 6, 8, 6);
        bar->setSpacing(4);
        bar->addWidget(m_pathBar, 1);
        bar->addWidget(m_newFile);
        bar->addWidget(m_refresh);
        auto* listingLayout = new QVBoxLayout(m_listing);
        listingLayout->setContentsMargins(0, 0, 0, 0);
        listingLayout->setSpacing(0);
        listingLayout->addLayout(bar);
        listingLayout->addWidget(m_listingPages, 1);

        m_divider->setObjectName(QStringLiteral("paneDivider"));
        m_divider->setFixedWidth(1);
        m_divider->setAutoFillBackground(true);

        m_editorPane->setObjectName(QStringLiteral("editorPane"));
        m_back->setAccessibleName(QStringLiteral("Files"));
        connect(m_back, &QPushButton::clicked, this, [this] { guarded([this] { closeFile(); }); });
        m_editorPages->setObjectName(QStringLiteral("editorPages"));
        auto* editorPage = new QWidget(m_editorPages);
        m_path->setObjectName(QStringLiteral("editorPath"));
        m_path->setTextFormat(Qt::PlainText);
        m_path->setFont(ui::monoFont(13));
        m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_save->setObjectName(QStringLiteral("saveButton"));
        m_save->setAutoDefault(false);
        m_save->setCursor(Qt::PointingHandCursor);
        connect(m_save, &QPushButton::clicked, this, &Files::save);
        m_editor->setObjectName(QStringLiteral("fileEditor"));
        m_editor->setFont(ui::monoFont(13));
        m_editor->setAccessibleName(QStringLiteral("File contents"));
        // The Tab key types a tab into the file instead of moving the focus.
        m_editor->setTabChangesFocus(false);
        // This signal also comes when the code fills or clears the editor; m_filling tells those
        // changes from typing.
        connect(m_editor, &QPlainTextEdit::textChanged, this, &Files::edited);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(10);
        header->addWidget(m_path, 1);
        header->addWidget(m_save);
        auto* editorLayout = new QVBoxLayout(editorPage);
        editorLayout->setContentsMargins(16, 10, 16, 16);
        editorLayout->setSpacing(10);
        editorLayout->addLayout(header);
        editorLayout->addWidget(m_editor, 1);
        // The order matters: showEditor picks index 0 for the hint and 1 for the editor.
        m_editorPages->addWidget(m_editorEmpty);
        m_editorPages->addWidget(editorPage);
        auto* paneLayout = new QVBoxLayout(m_editorPane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        paneLayout->setSpacing(0);
        paneLayout->addWidget(m_back, 0, Qt::AlignLeft);
        paneLayout->addWidget(m_editorPages, 1);

        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_listing);
        layout->addWidget(m_divider);
        layout->addWidget(m_editorPane, 1);

        // Needs m_crumbs to exist, as restyle walks its keys. Crumbs made later get their colours
        // in makeCrumb.
        ui::followTheme(this, &Files::restyle);
        restyle();
        syncPathBar();
        showEditor();
        // The latest listing asked for is the one shown.
        connect(m_loader, &LoaderBase::changed, this, [this] {
            // A status that is not ready changes no page, so the ring or the former rows stay in
            // view meanwhile.
            if (m_loader->status().ready()) showEntries();
        });
        // Starts after the connection is made, so the first answer finds a listener.
        load();
    }

    // On true the caller goes on by itself and `proceed` is not run; on false the dialog runs it
    // if the user agrees. Agreeing does not clear m_dirty: the action does that when it replaces
    // the text, so a read that fails leaves the edits and the Save button as they were.
    bool mayLeave(std::function<void()> proceed) {
        if (!m_dirty) return true;
        askToDrop(std::move(proceed));
        return false;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    // Runs `action` at once, or once the user agreed to drop the unsaved edits.
    void guarded(std::function<void()> action) {
        // The action runs at most once, here or from the dialog. mayLeave gets a copy, so the
        // original can still be called.
        if (mayLeave(action)) action();
    }

    void askToDrop(std::function<void()> proceed) {
        ui::confirmDialog(
            this, QStringLiteral("Discard changes?"),
            QStringLiteral("Your changes to ") + (m_opened ? m_opened->path : QString()) +
                QStringLiteral(" are not saved. Discard them?"),
            [proceed = std::move(proceed)](bool yes) {
                // Any other answer just drops the action, and the edits stay.
                if (yes) proceed();
            },
            QStringLiteral("Discard"));
    }

    // Lists `folder` (or the current one); `then` runs after the listing arrived.
    void load(const std::optional<QString>& folder = std::nullopt, std::function<void()> then = {}) {
        // No folder means the current one, while an empty text means the root: in "docs", load()
        // lists "docs" again and load(QString()) goes up to the workspace. The path bar changes at
        // once, before the listing arrives.
        if (folder && *folder != m_folder) {
            m_folder = *folder;
            syncPathBar();
        }
        m_loader->reloadThen(std::move(then));
    }

    // One crumb per folder on the way down, keyed by the folder it lists: the crumbs of the folders
    // that stay are kept (the press of one of them may be what changes the folder).
    void syncPathBar() {
        // "docs/api" gives the names "docs" and "api" and the targets "", "docs" and "docs/api".
        // The empty folder is handled apart, because splitting an empty text yields one empty name
        // and so a blank crumb.
        const QStringList names = m_folder.isEmpty() ? QStringList() : m_folder.split(QLatin1Char('/'));
        QStringList targets{QString()};
        for (int i = 0; i < names.size(); ++i)
            targets << names.mid(0, i + 1).join(QLatin1Char('/'));
        // The targets differ from one another, so the position of one in the list is its depth.
        m_crumbs->sync(targets, [&](const QString& target) {
            return makeCrumb(target, int(targets.indexOf(target)), names);
        });
    }

    // The root's button, or a slash and the button of the folder at `depth` (1 for the first).
    QWidget* makeCrumb(const QString& target, int depth, const QStringList& names) {
        auto* crumb = new QWidget(m_pathBar);
        auto* line = new QHBoxLayout(crumb);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        if (depth > 0) {
            auto* slash = new ui::PlainLabel(QStringLiteral("/"), crumb);
            slash->setFont(ui::textFont(13.5));
            line->addWidget(slash);
        }
        // Depth 1 is the first folder, hence the step back by one: in "docs/api" the button for
        // "docs" is "pathPart0" and reads names[0].
        QPushButton* button =
            depth == 0 ? flatButton(QStringLiteral("pathRoot"), QStringLiteral("workspace"), crumb)
                       : flatButton(QStringLiteral("pathPart%1").arg(depth - 1), names.at(depth - 1), crumb);
        // Changing the folder keeps the opened file and its edits, so there is no guard here.
        connect(button, &QPushButton::clicked, this, [this, target] { load(target); });
        line->addWidget(button);
        restyleCrumb(crumb);
        return crumb;
    }

    static void restyleCrumb(QWidget* crumb) {
        const KeltoTokens& t = KeltoThemeX::tokens();
        // The root's crumb has no slash, so the label may be missing.
        if (auto* slash = crumb->findChild<QLabel*>()) ui::setTextColor(slash, t.textMuted);
        if (auto* button = crumb->findChild<QPushButton*>()) ui::setTextColor(button, t.accent);
    }

    // Rebuilds the rows from the loader's record and the opened path. Runs after a listing arrives
    // and also after a file is opened or closed, since the marked row depends on m_opened.
    void showEntries() {
        const std::optional<QList<FileEntry>>& entries = m_loader->record();
        // Without a listing so far, the ring is shown.
        if (!entries) return m_listingPages->setCurrentIndex(0);
        const auto key = [](const FileEntry& entry, int i) {
            // An entry without a path gets a key from its position, such as "~2", so that several
            // of them do not share the empty key.
            return entry.path.isEmpty() ? QStringLiteral("~%1").arg(i) : entry.path;
        };
        const std::optional<QString> opened = m_opened ? std::optional(m_opened->path) : std::nullopt;
        m_list->rowModel()->setItems(*entries, key, [key, opened](const FileEntry& entry, int i) {
            ui::ListRow row;
            row.key = key(entry, i);
            // The position in the record, which entryOf reads back to find the entry of a row.
            row.ref = QString::number(i);
            row.icon = entry.dir    ? QStringLiteral("folder")
                       : entry.text ? QStringLiteral("description")
                                    : QStringLiteral("insert_drive_file");
            row.iconInk = ui::Ink::secondary;
            row.title = entry.name;
            // The test is for a known size, not for its value: an empty file still reads "0
            // bytes".
            if (!entry.dir && entry.size)
                row.subtitle = QString::number(*entry.size) + QStringLiteral(" bytes");
            row.controls.append({QStringLiteral("menu"), ui::RowControl::Kind::icon, QStringLiteral("More"),
                                 ui::Ink::muted, QStringLiteral("more_vert"), QStringLiteral("More")});
            row.selected = opened && entry.path == *opened;
            return row;
        });
        m_listingPages->setCurrentWidget(entries->isEmpty() ? static_cast<QWidget*>(m_listEmpty) : m_list);
    }

    // Goes from the key to the row, and from the row's ref to the entry in the loader's record.
    // Gives null for an unknown key, a missing record or a position outside it. The pointer leads
    // into that record, so callers copy what they need later instead of keeping it.
    const FileEntry* entryOf(const QString& key) const {
        const ui::ListRow* row = m_list->rowModel()->find(key);
        const std::optional<QList<FileEntry>>& entries = m_loader->record();
        if (!row || !entries) return nullptr;
        const int at = row->ref.toInt();
        return at >= 0 && at < entries->size() ? &entries->at(at) : nullptr;
    }

    // A folder is listed, a text file opens once unsaved edits are settled, and another kind of
    // file goes to the chat.
    void tap(const QString& key) {
        const FileEntry* entry = entryOf(key);
        if (!entry) return;
        if (entry->dir) return load(entry->path);
        // The path is copied into the action, because the question may delay it until after
        // another listing has replaced the entry.
        if (entry->text) return guarded([this, path = entry->path] { openFile(path); });
        sendToChat(entry->path);
    }

    void entryMenu(const QString& key, const QPoint& anchor) {
        const FileEntry* entry = entryOf(key);
        if (!entry) return;
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("fileMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // popup returns at once and the listing may be replaced while the menu is open, so the
        // actions work on a copy.
        const FileEntry picked = *entry;
        // A folder can be deleted but not sent.
        if (!picked.dir)
            connect(menu->addAction(QStringLiteral("Send to chat")), &QAction::triggered, this,
                    [this, path = picked.path] { sendToChat(path); });
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
                [this, picked] { remove(picked); });
        menu->popup(anchor);
    }

    // The file opened before stays in the editor until the answer is there. A failed read shows a
    // notice and changes nothing else, so unsaved edits survive it.
    void openFile(const QString& path) {
        computer::readFile(m_state, path, this, [this](ApiResult<FileRecord> result) {
            if (!result.ok()) return ui::pageNotice(this, result.error().text());
            m_opened = result.value();
            // Without the flag, filling the editor would count as typing and the fresh file would
            // start out unsaved.
            m_filling = true;
            m_editor->setPlainText(m_opened->content);
            m_filling = false;
            m_opened->content.clear(); // the editor holds it
            setDirty(false);
            showEditor();
            // Moves the mark to the row of the file just opened.
            showEntries();
        });
    }

    // Drops the text without asking; the back button goes through guarded first. Clearing m_opened
    // before showEditor is what brings the hint page, or the listing in the narrow form.
    void closeFile() {
        m_opened.reset();
        m_filling = true;
        m_editor->clear();
        m_filling = false;
        setDirty(false);
        showEditor();
        showEntries();
    }

    // Counts each change the user makes, even when the text is already unsaved, because save
    // compares the counts.
    void edited() {
        if (m_filling) return;
        ++m_edits;
        setDirty(true);
    }

    // The one place that changes m_dirty, so Save is enabled exactly while there are unsaved
    // edits.
    void setDirty(bool dirty) {
        m_dirty = dirty;
        m_save->setEnabled(dirty);
        restyleSave();
    }

    void save() {
        if (!m_opened) return;
        const QString path = m_opened->path;
        // If the count is 7 here and the user types once more before the answer, 8 differs from 7
        // and the text stays unsaved. The path is compared as well, so the answer for one file
        // does not mark another as saved.
        const quint64 editsAtSave = m_edits;
        computer::writeFile(m_state, path, m_editor->toPlainText(), this,
                            [this, path, editsAtSave](computer::Failure failure) {
                                // The dirty flag is untouched on failure, so Save can be pressed
                                // again.
                                if (failure) return ui::pageNotice(this, failure->text());
                                // An edit made while the save travelled stays unsaved.
                                if (m_opened && m_opened->path == path && m_edits == editsAtSave)
                                    setDirty(false);
                                // Lists the folder again, as the saved file's size may have
                                // changed.
                                load();
                            });
    }

    void askNewFile() {
        auto* dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("newFileDialog"));
        dialog->setWindowTitle(QStringLiteral("New file"));
        auto* heading = new ui::PlainLabel(QStringLiteral("New file"), dialog);
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        auto* field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("newFileField"));
        field->setPlaceholderText(QStringLiteral("notes.md or scripts/run.py"));
        field->setFont(ui::textFont(14));
        auto* cancel = ui::dialogButton(QStringLiteral("newFileCancel"), QStringLiteral("Cancel"),
                                        ui::DialogRole::cancel, dialog);
        auto* create = ui::dialogButton(QStringLiteral("newFileCreate"), QStringLiteral("Create"),
                                        ui::DialogRole::primary, dialog);
        // Carries the name from the Create button to the result handler, which gets just a number.
        // Both closures share the text, so it does not matter whether the field still exists by
        // then.
        auto name = std::make_shared<QString>();
        connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        connect(create, &QPushButton::clicked, dialog, [dialog, field, name] {
            *name = field->text().trimmed();
            dialog->accept();
        });
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(24, 22, 24, 20);
        layout->setSpacing(14);
        layout->addWidget(heading);
        layout->addWidget(field);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel);
        buttons->addWidget(create);
        layout->addLayout(buttons);
        dialog->setMinimumWidth(400);
        field->setFocus();
        ui::openDialog(dialog, [this, name](int result) {
            // Surrounding blanks are already trimmed, so a name made of blanks is empty here and
            // creates nothing.
            if (result == QDialog::Accepted && !name->isEmpty()) createFile(*name);
        });
    }

    void createFile(const QString& name) {
        // The name may contain folders: "scripts/run.py" entered in "docs" becomes
        // "docs/scripts/run.py". At the root there is no folder to put in front, and so no leading
        // slash.
        const QString path = m_folder.isEmpty() ? name : m_folder + QLatin1Char('/') + name;
        const std::optional<QList<FileEntry>>& entries = m_loader->record();
        // Entries carry their path from the workspace root, as m_folder does, so whole paths are
        // compared.
        const bool exists = entries && std::any_of(entries->cbegin(), entries->cend(),
                                                   [&path](const FileEntry& e) { return e.path == path; });
        if (!exists) return writeNewFile(path);
        ui::confirmDialog(
            this, QStringLiteral("Replace file?"),
            name + QStringLiteral(" already exists here. Replace it with an empty file?"),
            [this, path](bool yes) {
                if (yes) writeNewFile(path);
            },
            QStringLiteral("Replace"));
    }

    void writeNewFile(const QString& path) {
        // An empty text creates the file, or empties the one the user agreed to replace.
        computer::writeFile(m_state, path, QString(), this, [this, path](computer::Failure failure) {
            if (failure) return ui::pageNotice(this, failure->text());
            // Opens the file after the new listing has arrived, so that its row exists when
            // openFile marks it. If the write fails, nothing is listed or opened.
            load(std::nullopt, [this, path] { openFile(path); });
        });
    }

    // Takes the entry by reference, but the closure keeps its own copy, as the record may change
    // before the answer comes.
    void remove(const FileEntry& entry) {
        computer::deleteFile(m_state, entry.path, this, [this, entry](computer::Failure failure) {
            if (failure) return ui::pageNotice(this, failure->text());
            // Closes the editor when its file is gone, either itself or with a folder above it.
            // The added slash keeps names with a common start apart: deleting "notes" closes
            // "notes/a.md" but not "notes2/a.md".
            if (m_opened && (m_opened->path == entry.path ||
                             (entry.dir && m_opened->path.startsWith(entry.path + QLatin1Char('/')))))
                closeFile();
            load();
        });
    }

    void sendToChat(const QString& path) {
        // Without a current thread the export gets no thread id.
        const std::optional<Thread>& thread = m_state.currentThread();
        computer::exportFile(m_state, path, thread ? std::optional(thread->id) : std::nullopt, this,
                             [this](ApiResult<QString> result) {
                                 // Both outcomes end in a notice: the returned text on success,
                                 // the error's text otherwise.
                                 ui::pageNotice(this, result.ok() ? result.value() : result.error().text());
                             });
    }

    // Must follow each change of m_opened, since the page, the path and, in the narrow form, the
    // visible pane all depend on it.
    void showEditor() {
        m_editorPages->setCurrentIndex(m_opened ? 1 : 0);
        if (m_opened) m_path->setText(m_opened->path);
        arrange();
    }

    // From 760 pixels on both panes show. Below that one shows at a time: the listing until a file
    // is opened, then the editor with its back button. Runs on each resize and from showEditor.
    void arrange() {
        const bool wide = width() >= computer::sideBySideWidth;
        if (wide) {
            m_listing->setFixedWidth(listingWidth);
        } else {
            // setFixedWidth set both limits, so both are lifted here; otherwise the listing would
            // stay 320 pixels wide in the narrow form.
            m_listing->setMinimumWidth(0);
            m_listing->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        m_listing->setVisible(wide || !m_opened);
        m_divider->setVisible(wide);
        m_editorPane->setVisible(wide || m_opened);
        m_back->setVisible(!wide && m_opened);
    }

    // Runs on a theme change and again whenever setDirty switches the button.
    void restyleSave() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::fillButton(m_save, t.accent, t.bg);
    }

    // Icons are drawn in a given colour, so a new theme needs new ones. Runs once from the
    // constructor and then on each theme change.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        m_newFile->setIcon(ui::icon(QStringLiteral("note_add"), t.text, 20));
        m_refresh->setIcon(ui::icon(QStringLiteral("refresh"), t.text, 20));
        m_back->setIcon(ui::icon(QStringLiteral("arrow_back"), t.accent, 18));
        ui::setTextColor(m_back, t.accent);
        ui::tint(m_divider, QPalette::Window, t.border);
        ui::setTextColor(m_listEmpty, t.textMuted);
        ui::setTextColor(m_editorEmpty, t.textMuted);
        ui::setTextColor(m_path, t.text);
        restyleSave();
        // Covers the crumbs that exist now, each found by the folder it leads to.
        for (const QString& target : m_crumbs->keys())
            restyleCrumb(m_crumbs->row(target));
    }

    AppState& m_state;
    // Path from the workspace root with "/" between the names and none in front; empty for the
    // root.
    QString m_folder;
    Loader<QList<FileEntry>>* m_loader;
    // Empty while no file is open. Its content is cleared after reading, so the current text must
    // be taken from m_editor.
    std::optional<FileRecord> m_opened;
    // True while the editor holds edits that are not saved. Change it through setDirty, which
    // keeps the button in step.
    bool m_dirty = false;
    // True while code, not the user, changes the editor's text.
    bool m_filling = false;
    // Grows with each edit by the user and is not reset when another file opens; save compares two
    // readings of it.
    quint64 m_edits = 0;

    QWidget* m_listing;
    QWidget* m_pathBar;
    // Made in the constructor's body, once the layout of the path bar exists.
    std::unique_ptr<KeyedRows> m_crumbs;
    QToolButton* m_newFile;
    QToolButton* m_refresh;
    QStackedWidget* m_listingPages;
    QLabel* m_listEmpty;
    RowListView* m_list;
    QWidget* m_divider;
    QWidget* m_editorPane;
    QPushButton* m_back;
    QStackedWidget* m_editorPages;
    QLabel* m_editorEmpty;
    QLabel* m_path;
    QPushButton* m_save;
    QPlainTextEdit* m_editor;
};

} // namespace

namespace computer {

QWidget* makeFiles(AppState& state, QWidget* parent) {
    return new Files(state, parent);
}

bool mayLeaveFiles(QWidget* files, std::function<void()> proceed) {
    // A null page or another widget fails the cast and may be left at once. Files has no Q_OBJECT
    // macro, so qobject_cast is not an option.
    auto* tab = dynamic_cast<Files*>(files);
    return !tab || tab->mayLeave(std::move(proceed));
}

} // namespace computer
