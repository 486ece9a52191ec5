/*
 * Builds the settings page for plugins: the permission mode, links to the app pages, the Zapier
 * connection and the user's own MCP servers. Data arrives by two paths that meet in refresh():
 * profile, preferences and categories are read from AppState into a PluginsViewState, while the
 * servers come from a Loader whose record goes to showServers(). Dialogs and buttons don't change
 * the rows themselves; they write a preference or call the service, and the rows follow from a
 * later refresh(). After a server was added or removed the loader has to be reloaded, because it
 * is what holds the server list.
 */
#include "SettingsSections.h"

#include "settings/SettingsPages.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/blocks/TextFields.h"
#include "state/Loader.h"
#include "state/PluginCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/FormDialog.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/MoreLine.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RowText.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/Tint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#ifndef MORVIK_ZAPIER_HOST
// A build may define another host. It has to be a string literal, since refresh() wraps it in
// QStringLiteral. Here it is display text: connectZapier() is passed the token, not the host.
#define MORVIK_ZAPIER_HOST "mcp.zapier.com"
#endif

namespace {

constexpr QRgb managementColor = 0xFF0F766E;
constexpr int tileSide = 40;

// The id is what gets stored as the preference; title and description have been through rowText()
// and are for display.
struct PermissionMode {
    QString id;
    QString title;
    QString description;
};

// The modes a dialog offers: a handful; past the first few dozen none are shown.
QList<PermissionMode> modesOf(const AppState& state) {
    QList<PermissionMode> out;
    // A catalogue without the key, or with something other than an array there, gives an empty
    // list. Entries that are not objects are skipped and take up no place in the limit; an entry
    // with a missing field stays, with an empty string for it.
    if (const Json* list = json::find(state.catalogue(), "permission_modes"); list && list->is_array())
        for (const Json& map : *list)
            if (map.is_object() && out.size() < ui::shownEntries)
                out.append({json::optAnyText(map, "id").value_or(QString()),
                            ui::rowText(json::textOrNone(map, "title").value_or(QString()), 2),
                            ui::rowText(json::textOrNone(map, "description").value_or(QString()), 4)});
    return out;
}

// The title of the stored mode, or "Allow low-risk actions" when no listed mode has its id.
QString labelOfMode(const QList<PermissionMode>& modes, const QString& current) {
    for (const PermissionMode& mode : modes)
        if (mode.id == current) return mode.title;
    return QStringLiteral("Allow low-risk actions");
}

// Adds up over all categories: 2 connected in one and 1 in another give 3. A connector is counted
// once for each category that lists it.
int connectedCount(const AppState& state) {
    int count = 0;
    for (const CategoryInfo& category : state.categories())
        for (const ConnectorInfo& connector : category.connectors)
            count += connector.connected ? 1 : 0;
    return count;
}

// The square before an app row's title: the icon on the tile's colour, or on surfaceAlt.
class TileIcon : public QWidget {
public:
    TileIcon(const QString& icon, std::optional<QColor> color, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_icon(icon)
        , m_color(color) {
        setFixedSize(tileSide, tileSide);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.border, 1));
        p.setBrush(m_color.value_or(t.surfaceAlt));
        // A one-pixel pen is centred on its path, so the rectangle is drawn in by half a pixel: at
        // 40 pixels wide the outline runs from 0.5 to 39.5 and covers whole pixels instead of
        // being cut at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const int px = 20;
        // White on a coloured tile, the theme's text colour on the plain one. The pixel ratio goes
        // along so that the glyph is sharp on scaled screens.
        const QPixmap glyph =
            ui::iconPixmap(m_icon, m_color ? QColor(Qt::white) : t.text, px, devicePixelRatioF());
        p.drawPixmap(QPoint((width() - px) / 2, (height() - px) / 2), glyph);
    }

private:
    QString m_icon;
    std::optional<QColor> m_color;
};

// "Permissions": one radio entry per mode; choosing one closes the dialog with its id.
class ModeDialog : public QDialog {
public:
    ModeDialog(const QList<PermissionMode>& modes, const QString& current, QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("modeDialog"));
        setWindowTitle(QStringLiteral("Permissions"));
        setModal(true);
        // A fixed width, as the other dialogs have, so the wrapped descriptions give the dialog its
        // whole height before it is placed.
        setFixedWidth(440);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 20);
        column->setSpacing(4);
        auto* heading = new ui::PlainLabel(QStringLiteral("Permissions"), this);
        heading->setFont(ui::textFont(18, QFont::DemiBold));
        column->addWidget(heading);
        column->addSpacing(10);
        for (const PermissionMode& mode : modes) {
            auto* radio = new QRadioButton(mode.title, this);
            radio->setObjectName(QStringLiteral("mode_") + mode.id);
            radio->setFont(ui::textFont(15));
            // If the stored id matches no mode, nothing is checked, although labelOfMode() still
            // gives the page its fallback text. setChecked() doesn't emit clicked, so the preset
            // cannot count as a choice.
            radio->setChecked(mode.id == current);
            // Qt clicks an auto-exclusive radio button when an arrow key moves to it from the
            // checked one, and here a click is the final choice. Without exclusivity the arrows
            // just move the focus.
            radio->setAutoExclusive(false);
            // The id is captured by value because `mode` belongs to a list that pickMode() passes
            // as a temporary. m_chosen is set before accept(), as the handler of the closed dialog
            // reads it.
            connect(radio, &QRadioButton::clicked, this, [this, id = mode.id] {
                m_chosen = id;
                accept();
            });
            column->addWidget(radio);
            if (!mode.description.isEmpty()) {
                auto* description = new ui::PlainLabel(mode.description, this);
                description->setFont(ui::textFont(13));
                description->setWordWrap(true);
                description->setContentsMargins(26, 0, 0, 8);
                ui::themedTextColor(description, ui::ink(&KeltoTokens::textSecondary));
                column->addWidget(description);
            }
        }
    }

    const QString& chosen() const { return m_chosen; }

private:
    QString m_chosen;
};

// What the upper rows show, taken in one reading so that refresh() can tell by a single comparison
// whether they need new texts. It holds the mode's label, not its id, so a renamed mode counts as
// a change too. The servers are not part of it.
struct PluginsViewState {
    QString modeLabel;
    int connected = 0;
    bool zapier = false;

    static PluginsViewState read(const AppState& state) {
        // Without a loaded profile me() is empty and Zapier counts as not connected.
        return {labelOfMode(modesOf(state), state.pref(prefs::permissionMode)), connectedCount(state),
                state.me() && state.me()->zapierConnected};
    }
    bool operator==(const PluginsViewState&) const = default;
};

// The page itself. The constructor lays out the fixed rows once; refresh() then fills in what
// varies, and showServers() looks after the server rows.
class PluginsView : public SectionView {
public:
    explicit PluginsView(AppState& state)
        : SectionView(state, {AppState::Change::preferences, AppState::Change::profile,
                              AppState::Change::categories}) {
        setObjectName(QStringLiteral("pluginsSection"));
        column()->addWidget(
            new SHeader(QStringLiteral("Plugins"), QStringLiteral("Manage plugins you've installed"), this));

        auto* mode = new QWidget;
        auto* modeLine = new QHBoxLayout(mode);
        modeLine->setContentsMargins(0, 0, 0, 0);
        modeLine->setSpacing(4);
        m_mode = new ui::PlainLabel(mode);
        m_mode->setObjectName(QStringLiteral("pluginsModeLabel"));
        m_mode->setFont(ui::textFont(14));
        modeLine->addWidget(m_mode);
        m_modeChevron = new ui::PlainLabel(mode);
        m_modeChevron->setFixedSize(20, 20);
        modeLine->addWidget(m_modeChevron);
        auto* permissions =
            new SRow({.title = QStringLiteral("Permissions"),
                      .subtitle = QStringLiteral(
                          "Choose when Morvik AI should ask for permission when using plugins."),
                      .trailing = mode,
                      .tap = [this] { pickMode(); },
                      .divider = true},
                     this);
        permissions->setObjectName(QStringLiteral("pluginsPermissions"));
        column()->addWidget(permissions);
        // The constructor's parameter hides the accessor of the same name, so the page lambdas
        // write this->state() and need not capture the parameter.
        auto* standing =
            new SRow({.title = QStringLiteral("Standing permissions"),
                      .subtitle = QStringLiteral(
                          "Actions you allowed for a chat, 24 hours or always. Zavezive skips them "
                          "whenever a turn read suspicious text."),
                      .tap = [this] { push(settingsPage(this->state(), SettingsPage::StandingPermissions)); },
                      .divider = true},
                     this);
        standing->setObjectName(QStringLiteral("pluginsStanding"));
        column()->addWidget(standing);
        m_management = tile(QStringLiteral("pluginsManagement"), QStringLiteral("extension"),
                            QStringLiteral("Plugin Management"), QColor::fromRgba(managementColor),
                            [this] { push(settingsPage(this->state(), SettingsPage::ConnectedApps)); });
        tile(QStringLiteral("pluginsBrowse"), QStringLiteral("apps"), QStringLiteral("Browse plugins"),
             std::nullopt, [this] { push(settingsPage(this->state(), SettingsPage::AllApps)); })
            ->setSubtitle(QStringLiteral("Gmail, Calendar, Slack, Notion, GitHub and 1,500 more"));
        m_zapierButton = new SButton(QStringLiteral("Connect"), [this] { zapier(); });
        m_zapierButton->setObjectName(QStringLiteral("pluginsZapierButton"));
        // The row's tap is empty: the button is its one control, and refresh() changes that
        // button's label and press action together with the row's subtitle.
        m_zapier = tile(QStringLiteral("pluginsZapier"), QStringLiteral("bolt"), QStringLiteral("Zapier"),
                        std::nullopt, {}, m_zapierButton);

        column()->addWidget(new SSubHeader(
            QStringLiteral("Developer mode"),
            QStringLiteral("Add your own MCP servers. Their tools join the agent next to the catalogue apps; "
                           "writes still follow your permission setting."),
            this));
        m_loading = new SEmpty(QStringLiteral("Loading…"), this);
        m_loading->setObjectName(QStringLiteral("pluginsLoading"));
        column()->addWidget(m_loading);
        m_serversBox = new QWidget(this);
        m_servers = new QVBoxLayout(m_serversBox);
        m_servers->setContentsMargins(0, 0, 0, 0);
        m_servers->setSpacing(0);
        // The member starts out without a layout, so this has to come before the first
        // showServers(), which syncs rows through it.
        m_serverRows = KeyedRows(m_servers);
        m_moreServers = new ui::MoreLine(QStringLiteral("pluginsMoreServers"), QStringLiteral("server"),
                                         QStringLiteral("servers"), m_serversBox);
        m_servers->addWidget(m_moreServers);
        column()->addWidget(m_serversBox);
        auto* add = new SButton(
            QStringLiteral("Add MCP server"), [this] { addMcp(); }, {.icon = QStringLiteral("add")}, this);
        add->setObjectName(QStringLiteral("pluginsAddServer"));
        column()->addSpacing(12);
        column()->addWidget(add, 0, Qt::AlignLeft);

        // follow() precedes reload(), so the view is already attached when the load starts, and
        // refresh() comes last, when each widget it touches exists.
        follow(m_serverList);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        m_serverList->reload();
        refresh();
    }

protected:
    void refresh() override {
        // A failed load leaves the list as it was and only ends "Loading…".
        m_loading->setVisible(m_serverList->status().loading() && !m_serverList->record());
        // Must stand before the early return below, because PluginsViewState knows nothing of
        // servers. The lists are compared by content, so a reload that brings the same servers
        // leaves the rows alone.
        if (m_serverList->record() && m_shownServers != m_serverList->record()) {
            m_shownServers = m_serverList->record();
            showServers(*m_shownServers);
        }
        const PluginsViewState now = PluginsViewState::read(state());
        // m_shown is empty on the first call, so the texts are set then in any case; later, a
        // change that alters none of the three values ends here.
        if (m_shown && *m_shown == now) return;
        m_shown = now;
        m_mode->setText(now.modeLabel);
        m_management->setSubtitle(now.connected
                                      ? QString::number(now.connected) + QStringLiteral(" connected")
                                      : QStringLiteral("No apps connected yet"));
        if (now.zapier) {
            m_zapier->setSubtitle(QStringLiteral("Connected: your Zaps are available as tools"));
            m_zapierButton->setLabel(QStringLiteral("Disconnect"));
            // Label and action change as a pair; otherwise the button would read "Disconnect" and
            // still open the token dialog.
            m_zapierButton->setPress([this] { disconnectZapier(); });
        } else {
            m_zapier->setSubtitle(QStringLiteral("Paste a connection token from ") +
                                  QStringLiteral(MORVIK_ZAPIER_HOST));
            m_zapierButton->setLabel(QStringLiteral("Connect"));
            m_zapierButton->setPress([this] { zapier(); });
        }
    }

private:
    // `tile`: an app row led by its icon's square.
    SRow* tile(const QString& name, const QString& icon, const QString& title, std::optional<QColor> color,
               std::function<void()> tap, QWidget* trailing = nullptr) {
        // The subtitle starts empty and the row is returned so that the caller can set one: once
        // for browsing, and from refresh() for the management and Zapier rows.
        auto* row = new SRow({.title = title,
                              .subtitle = QString(),
                              .leading = new TileIcon(icon, color),
                              .trailing = trailing,
                              .tap = std::move(tap),
                              .divider = true},
                             this);
        row->setObjectName(name);
        column()->addWidget(row);
        return row;
    }

    void push(QWidget* page) { pushOverSettings(this, page); }

    void showServers(const QList<McpServer>& servers) {
        // Points into `servers` rather than copying. The pointers are good while this call runs,
        // so nothing that outlives it may keep them.
        QHash<QString, const McpServer*> byId;
        QStringList ids;
        // A row each for the first few dozen; the rest are counted.
        qsizetype more = 0;
        for (const McpServer& server : servers) {
            // The first entry with an id wins. This test comes before the limit, so a repeat of a
            // row already shown is not counted as a further server.
            if (byId.contains(server.id)) continue;
            // With three distinct servers beyond ui::shownEntries, `more` ends at 3; with none
            // beyond it stays 0, which is passed on too so that an old count is replaced.
            if (ids.size() == ui::shownEntries) {
                ++more;
                continue;
            }
            byId.insert(server.id, &server);
            ids << server.id;
        }
        m_moreServers->setMore(more);
        const auto subtitle = [](const McpServer& server) {
            const QString url = ui::rowText(server.url);
            return server.hasToken ? url + QStringLiteral(" · bearer token") : url;
        };
        // Rows are matched by server id: the first function makes the row for a new id, the second
        // brings an existing one up to date. Title and subtitle are all that needs it, since the
        // button and the object name depend on the id alone.
        m_serverRows.sync(
            ids,
            [&](const QString& id) {
                const McpServer& server = *byId.value(id);
                // Captures the id, not `server`, because the map's pointers are no longer valid by
                // the time of a click.
                auto* remove = new SButton(QStringLiteral("Remove"), [this, id] { removeServer(id); });
                remove->setObjectName(QStringLiteral("serverRemove"));
                // The same square as the app rows above, so the section reads as one list.
                auto* icon = new TileIcon(QStringLiteral("dns"), std::nullopt);
                icon->setObjectName(QStringLiteral("serverIcon"));
                auto* row = new SRow({.title = ui::rowText(server.name, 2),
                                      .subtitle = subtitle(server),
                                      .leading = icon,
                                      .trailing = remove,
                                      .divider = true},
                                     m_serversBox);
                row->setObjectName(QStringLiteral("server_") + id);
                return row;
            },
            [&](SRow* row, const QString& id) {
                const McpServer& server = *byId.value(id);
                row->setTitle(ui::rowText(server.name, 2));
                row->setSubtitle(subtitle(server));
            });
    }

    void removeServer(const QString& id) {
        // The row is not taken out here. Success reloads the list, and the row goes when the new
        // record lacks the id; on failure the list stays as it is and the error is shown.
        plugins::removeServer(state(), id, this, [this](plugins::Failure failure) {
            if (failure) return ui::toast(this, ui::errText(*failure));
            m_serverList->reload();
        });
    }

    // `_pickMode`
    void pickMode() {
        // Choosing a mode only writes the preference; the label on the page is set by refresh()
        // from the stored value. A dismissed dialog writes nothing.
        auto* dialog = new ModeDialog(modesOf(state()), state().pref(prefs::permissionMode), this);
        ui::openDialog(dialog, [this, dialog](int result) {
            if (result != QDialog::Accepted) return;
            state().setPref(prefs::permissionMode, dialog->chosen());
        });
    }

    // `_zapier`
    void zapier() {
        auto* dialog = new FormDialog(QStringLiteral("zapierDialog"), QStringLiteral("Connect Zapier"),
                                      QStringLiteral("Connect"), 400, this);
        QLineEdit* token = settings::secretField(QStringLiteral("zapierToken"), QString(), dialog);
        dialog->addField(QStringLiteral("Connection token"), token);
        ui::openDialog(dialog, [this, token](int result) {
            // A token of blanks only counts as none, and like a cancelled dialog it sends nothing.
            const QString text = token->text().trimmed();
            if (result != QDialog::Accepted || text.isEmpty()) return;
            // Success needs no step here, as refresh() takes the connected state from the profile.
            plugins::connectZapier(state(), text, this, [this](plugins::Failure failure) {
                if (failure) ui::toast(this, ui::errText(*failure));
            });
        });
    }

    void disconnectZapier() {
        plugins::disconnectZapier(state(), this, [this](plugins::Failure failure) {
            if (failure) ui::toast(this, ui::errText(*failure));
        });
    }

    // `_addMcp`
    void addMcp() {
        auto* dialog = new FormDialog(QStringLiteral("mcpDialog"), QStringLiteral("Add MCP server"),
                                      QStringLiteral("Add"), 440, this);
        QLineEdit* name =
            settings::lineField(QStringLiteral("mcpName"), QStringLiteral("My CRM"), 32767, dialog);
        QLineEdit* url =
            settings::lineField(QStringLiteral("mcpUrl"), QStringLiteral("https://…/mcp"), 32767, dialog);
        QLineEdit* token = settings::secretField(QStringLiteral("mcpToken"), QString(), dialog);
        dialog->addField(QStringLiteral("Name"), name);
        dialog->addField(QStringLiteral("Streamable HTTP URL"), url);
        dialog->addField(QStringLiteral("Bearer token (optional)"), token);
        ui::openDialog(dialog, [this, name, url, token](int result) {
            if (result != QDialog::Accepted) return;
            const QString secret = token->text().trimmed();
            // Name and address lose their outer blanks. An empty token goes as nullopt, so that a
            // server without a token is told apart from one with an empty token.
            plugins::addServer(state(), name->text().trimmed(), url->text().trimmed(),
                               secret.isEmpty() ? std::nullopt : std::optional<QString>(secret), this,
                               [this](plugins::Failure failure) {
                                   if (failure) return ui::toast(this, ui::errText(*failure));
                                   m_serverList->reload();
                               });
        });
    }

    // The chevron is a pixmap already painted in a theme colour, so a new theme needs a new
    // pixmap. The constructor runs this once for the first colours.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_mode, t.text);
        m_modeChevron->setPixmap(
            ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, 20, devicePixelRatioF()));
        for (QLabel* icon : m_serversBox->findChildren<QLabel*>(QStringLiteral("serverIcon")))
            icon->setPixmap(ui::iconPixmap(QStringLiteral("dns"), t.textSecondary, 22, devicePixelRatioF()));
    }

    QLabel* m_mode;
    QLabel* m_modeChevron;
    SRow* m_management;
    SRow* m_zapier;
    SButton* m_zapierButton;
    SEmpty* m_loading;
    QWidget* m_serversBox;
    QVBoxLayout* m_servers;
    KeyedRows m_serverRows{nullptr};
    ui::MoreLine* m_moreServers;
    std::optional<PluginsViewState> m_shown;
    // Made by its initialiser, so it exists before the constructor body follows and reloads it.
    // The lambda calls state() when a load runs, not when the loader is made.
    Loader<QList<McpServer>>* const m_serverList = new Loader<QList<McpServer>>(
        [this](QObject* context, auto done) { plugins::loadServers(state(), context, std::move(done)); },
        this);
    std::optional<QList<McpServer>> m_shownServers;
};

} // namespace

SettingsSection pluginsSection() {
    return {QStringLiteral("plugins"), QStringLiteral("Plugins"), QStringLiteral("extension"),
            QStringLiteral("integrations connected apps permissions developer mode mcp zapier browse"),
            [](AppState& state) -> QWidget* { return new PluginsView(state); }};
}
