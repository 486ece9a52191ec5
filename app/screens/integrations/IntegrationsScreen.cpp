/*
 * Shows a searchable catalogue of apps and carries out the choices made on its tiles. load()
 * passes the search text and the category to the loader; the loader's changed signal runs
 * present(), which draws the page from the held catalogue, m_tab, m_actionsOff and m_busy. The
 * All/Connected segment only filters the items already held, so it needs no load. connectApp() and
 * disconnectApp() set m_busy before their call and clear it when their work is over, with a
 * present() after each change. The build functions have to run before restyle() and present(),
 * because buildHeader() creates m_clear and buildPages() fills the stack.
 */
#include "IntegrationsScreen.h"

#include "AppGrid.h"
#include "AppTile.h"
#include "state/AppState.h"
#include "state/IntegrationCalls.h"
#include "state/ServiceAddress.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/DropBox.h"
#include "ui/EmptyState.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/MoreLine.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/SegmentedControl.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#ifndef MORVIK_APP_CATALOGUE_URL
// A build can define this macro beforehand. It has to be a string literal, because requestAppUrl()
// passes it to QStringLiteral.
#define MORVIK_APP_CATALOGUE_URL ""
#endif

namespace {

// Indexes into m_pages. buildPages() inserts the pages in this same order, because insertWidget()
// appends when the index lies beyond the end: a page inserted too early would sit at a lower index
// than its name says.
enum Page { ringPage, emptyPage, gridPage, failedPage };

// Sets no colour: restyle() gives the labels made here the muted colour, so a further label needs
// its own line there.
QLabel* mutedCentred(const QString& name, QWidget* parent) {
    auto* label = new ui::PlainLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ui::textFont(14));
    label->setContentsMargins(32, 0, 32, 0);
    return label;
}

// The one-pixel line under the filters.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
    }

protected:
    // The colour is read at each paint, so after a theme change restyle() only has to ask for an
    // update.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().border); }
};

} // namespace

// Any `segment` other than "connected" counts as "all". The initialisers depend on the order in
// which the header declares the members: m_tab before m_segment, and m_body and m_pages before the
// widgets parented to them.
IntegrationsScreen::IntegrationsScreen(AppState& state, const QString& search, const QString& segment,
                                       const QString& category, QWidget* parent)
    : PageFrame(QStringLiteral("Integrations"), parent)
    , m_state(state)
    , m_binding(new ViewBinding(this, [this] { refresh(); }))
    , m_category(category)
    , m_tab(segment == QLatin1String("connected") ? segment : QStringLiteral("all"))
    , m_body(new QStackedWidget(this))
    , m_notConfigured(mutedCentred(QStringLiteral("notConfigured"), m_body))
    , m_appsTitle(new ui::PlainLabel(QStringLiteral("Apps"), this))
    , m_total(new ui::PlainLabel(this))
    , m_search(new QLineEdit(this))
    , m_segment(new SegmentedControl({{0, QStringLiteral("All")}, {1, QStringLiteral("Connected")}},
                                     m_tab == QLatin1String("connected") ? 1 : 0, this))
    , m_categories(new DropBox(this))
    , m_requestApp(new QPushButton(QStringLiteral("Request app"), this))
    , m_divider(new Divider(this))
    , m_pages(new QStackedWidget(this))
    , m_empty(mutedCentred(QStringLiteral("appsEmpty"), m_pages))
    , m_failed(new EmptyState(QString()))
    , m_grid(new AppGrid([&state](const QString& logo) { return service::url(state, logo); }, m_pages))
    , m_loader(new Loader<IntegrationCatalogue>(
          [this](QObject* context, Loader<IntegrationCatalogue>::Done done) {
              // The search text and the category are read when a load runs, not when the loader is
              // built, so each reload asks with the values as they then stand.
              integrations::loadCatalogue(
                  m_state, m_search->text(), m_category, context,
                  [this, done = std::move(done)](ApiResult<std::optional<IntegrationCatalogue>> result) {
                      if (!result.ok()) return done(result.error());
                      // A reply that is no map keeps the catalogue shown.
                      done(result.value() ? std::move(*result.value()) : catalogue());
                  });
          },
          this)) {
    setObjectName(QStringLiteral("integrationsScreen"));
    auto* refreshButton = new IconButton(QStringLiteral("refreshButton"), QStringLiteral("refresh"),
                                         QStringLiteral("Refresh"), this);
    actions()->addWidget(refreshButton);
    connect(refreshButton, &QToolButton::clicked, this, [this] { load(); });

    m_notConfigured->setText(
        QStringLiteral("Integrations are not configured on this server (COMPOSIO_API_KEY)."));

    auto* content = new QWidget(m_body);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);
    column->addLayout(buildHeader(search));
    column->addLayout(buildFilters());
    column->addWidget(m_divider);
    buildPages();
    column->addWidget(m_pages, 1);

    m_body->setObjectName(QStringLiteral("integrationsBody"));
    // Index 0 is the catalogue and index 1 the "not configured" text; present() chooses between
    // them by these numbers.
    m_body->addWidget(content);
    m_body->addWidget(m_notConfigured);
    body()->addWidget(m_body, 1);

    // Connected only now, after the opening search and the first category entry are in place.
    // Setting those emits the same signals as a user's input and would start loads beside the one
    // at the end of the constructor.
    connectControls();

    m_binding->followChanges(&m_state, &AppState::changed, AppState::Change::preferences);
    ui::followTheme(this, &IntegrationsScreen::restyle);
    // Gives refresh() a set to compare with from the first change of preferences on.
    m_actionsOff = integrations::actionsOff(m_state);
    m_clear->setVisible(!search.isEmpty());
    restyle();
    // An older search that answers late does not replace the newer one.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        // The failure is announced even when an older catalogue stays in view, because present()
        // shows the failed page only if there has been no record at all.
        if (m_loader->status().failed()) ui::pageNotice(this, m_loader->status().error);
        present();
    });
    // An idle loader counts as loading(), so the ring stands here before the first request is
    // made.
    present();
    load();
}

// The title with the count of apps, and the search field.
QHBoxLayout* IntegrationsScreen::buildHeader(const QString& search) {
    m_appsTitle->setObjectName(QStringLiteral("appsTitle"));
    m_appsTitle->setFont(ui::textFont(26, QFont::Bold));
    m_total->setObjectName(QStringLiteral("appsTotal"));
    m_total->setFont(ui::textFont(18));
    m_search->setObjectName(QStringLiteral("integrationSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setText(search);
    m_search->setMinimumHeight(36);
    // The field's first action. restyle() relies on this one being present, and on the search icon
    // coming after it.
    m_clear = new QAction(m_search);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_search->addAction(m_clear, QLineEdit::TrailingPosition);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(AppGrid::sideMargin, 0, AppGrid::sideMargin, 0);
    header->setSpacing(8);
    header->addWidget(m_appsTitle, 0, Qt::AlignVCenter);
    header->addWidget(m_total, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_search, 0, Qt::AlignVCenter);
    return header;
}

// All or connected, the category, and the request for a missing app.
QHBoxLayout* IntegrationsScreen::buildFilters() {
    m_segment->setObjectName(QStringLiteral("segment"));
    m_categories->setObjectName(QStringLiteral("categoryMenu"));
    m_categories->setFrame(false);
    m_categories->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Entry 0 carries an empty value, so choosing it empties m_category. present() keeps this
    // entry and replaces only those after it.
    m_categories->addItem(QStringLiteral("All categories"), QString());
    m_requestApp->setObjectName(QStringLiteral("requestApp"));
    m_requestApp->setAutoDefault(false);
    m_requestApp->setCursor(Qt::PointingHandCursor);
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(AppGrid::sideMargin, 0, AppGrid::sideMargin, 0);
    filters->setSpacing(0);
    filters->addWidget(m_segment, 0, Qt::AlignVCenter);
    filters->addSpacing(12);
    filters->addWidget(m_categories, 0, Qt::AlignVCenter);
    filters->addStretch(1);
    filters->addWidget(m_requestApp, 0, Qt::AlignVCenter);
    return filters;
}

// The ring while loading, the empty text, the grid of apps and a failed load's own text.
void IntegrationsScreen::buildPages() {
    auto* ringHolder = new QWidget(m_pages);
    auto* ringBox = new QGridLayout(ringHolder);
    ringBox->addWidget(new BusyRing(28, ringHolder), 0, 0, Qt::AlignCenter);
    m_pages->setObjectName(QStringLiteral("integrationPages"));
    m_pages->insertWidget(ringPage, ringHolder);
    m_pages->insertWidget(emptyPage, m_empty);
    m_pages->insertWidget(gridPage, m_grid);
    auto* failedHolder = new QWidget(m_pages);
    auto* failedBox = new QVBoxLayout(failedHolder);
    failedBox->setContentsMargins(24, 24, 24, 24);
    m_failed->setObjectName(QStringLiteral("appsFailed"));
    // m_failed was built without a parent; the layout makes failedHolder its parent, which from
    // then on deletes it.
    failedBox->addWidget(m_failed);
    failedBox->addStretch(1);
    m_pages->insertWidget(failedPage, failedHolder);
}

// What the search, the filters, the request button and the grid do.
void IntegrationsScreen::connectControls() {
    // Each change of the text restarts the timer, so a run of keys causes one load. With 350 ms,
    // keys at 0, 200 and 400 ms load once, at 750 ms.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(searchDelayMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { load(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        m_debounce.start();
    });
    connect(m_clear, &QAction::triggered, this, [this] {
        // clear() emits textChanged, which starts the timer. Stopping it afterwards keeps this
        // click from loading twice, once now and once when the delay is over.
        m_search->clear();
        m_debounce.stop();
        load();
    });
    // Value 1 is "Connected", as in the pairs given to the segment in the constructor.
    connect(m_segment, &SegmentedControl::picked, this, [this](int value) {
        m_segment->setCurrent(value);
        m_tab = value == 1 ? QStringLiteral("connected") : QStringLiteral("all");
        present();
    });
    connect(m_categories, &QComboBox::currentIndexChanged, this, [this](int index) {
        // present() changes this menu too, and its changes are not choices: without the flag they
        // would start a load, whose end runs present() again. A combo box reports -1 when nothing
        // is selected.
        if (m_fillingCategories || index < 0) return;
        m_category = m_categories->itemData(index).toString();
        load();
    });
    connect(m_requestApp, &QPushButton::clicked, this, [this] { m_state.openUrl(requestAppUrl()); });
    connect(m_grid, &AppGrid::picked, this, &IntegrationsScreen::onPicked);
}

IntegrationsScreen::~IntegrationsScreen() {
    // A search typed just before the page closed must not load for a page that is gone.
    m_debounce.stop();
}

QString IntegrationsScreen::search() const {
    return m_search->text();
}

QString IntegrationsScreen::segment() const {
    return m_tab;
}

// Picks by the first limit the width stays under: 819 gives one column, a narrow search field and
// no request button, 820 to 1279 give two columns, and 1280 gives three.
IntegrationsScreen::Layout IntegrationsScreen::layoutFor(int windowWidth) {
    if (windowWidth < 820) return {1, 180, false};
    if (windowWidth < 1280) return {2, 320, true};
    return {3, 320, true};
}

QString IntegrationsScreen::requestAppUrl() {
    return QStringLiteral(MORVIK_APP_CATALOGUE_URL);
}

// Callers can read fields without asking whether a record exists, because a shared default
// catalogue stands in until there is one. The reference otherwise leads into the loader's record,
// so do not keep it across a load; appOf() returns a copy for that reason.
const IntegrationCatalogue& IntegrationsScreen::catalogue() const {
    static const IntegrationCatalogue none;
    return m_loader->record() ? *m_loader->record() : none;
}

// `then` goes on to the loader's reloadThen(); disconnectApp() passes the step that ends its busy
// state.
void IntegrationsScreen::load(std::function<void()> then) {
    m_loader->reloadThen(std::move(then));
}

// Redraws only if the set of apps with their actions off has changed, so other preferences cost
// nothing. When one change leads here twice, the second call finds equal sets and returns.
void IntegrationsScreen::refresh() {
    QSet<QString> actionsOff = integrations::actionsOff(m_state);
    if (actionsOff == m_actionsOff) return;
    m_actionsOff = std::move(actionsOff);
    present();
}

// Draws the page from the held state and changes none of it but the widgets, so it can follow any
// change. The count, the segment and the category menu are brought up to date even while a load
// runs.
void IntegrationsScreen::present() {
    const IntegrationCatalogue& shownCatalogue = catalogue();
    const bool searching = loading();
    m_body->setCurrentIndex(shownCatalogue.enabled ? 0 : 1);
    const bool connectedOnly = m_tab == QLatin1String("connected");
    QList<IntegrationApp> shown;
    shown.reserve(shownCatalogue.items.size());
    for (const IntegrationApp& app : shownCatalogue.items)
        if (!connectedOnly || app.connected) shown.append(app);
    // The count says how many apps the filter lets through: the catalogue's total, or the connected
    // ones on their own.
    const qint64 count = connectedOnly ? shown.size() : shownCatalogue.total;
    // A failed load with no catalogue ever shown: the failure takes the catalogue's place.
    const std::optional<QString> failure = m_loader->status().failed() && !m_loader->record()
                                               ? std::optional<QString>(m_loader->status().error)
                                               : std::nullopt;
    // If the total is 240 and 3 of the items held are connected, this reads (240) under All and
    // (3) under Connected. It is blank while loading and when the first load failed, as there is
    // no count to give.
    m_total->setText(searching || failure ? QString()
                                          : QLatin1Char('(') + QString::number(count) + QLatin1Char(')'));
    // The pill counts the catalogue's own `connected` list, not the items shown, so it need not
    // match the number beside the title.
    const QString connectedLabel = shownCatalogue.connected.isEmpty()
                                       ? QStringLiteral("Connected")
                                       : QStringLiteral("Connected (") +
                                             QString::number(shownCatalogue.connected.size()) +
                                             QLatin1Char(')');
    // A new text can change the pill's width, which the layout learns only through
    // updateGeometry(). An equal text skips both.
    if (QAbstractButton* pill = m_segment->pill(1); pill && pill->text() != connectedLabel) {
        pill->setText(connectedLabel);
        m_segment->updateGeometry();
    }

    // The menu lists the first categories, as a menu lists the first entries of any list.
    const QStringList listed = shownCatalogue.categories.mid(0, ui::shownEntries);
    QStringList shownCategories;
    // Starts at 1 to leave "All categories" out of the comparison, as `listed` does not contain
    // it.
    for (int i = 1; i < m_categories->count(); ++i)
        shownCategories << m_categories->itemText(i);
    // The menu is one entry ahead of the list: a category at position 1 of `listed` is entry 2.
    // One that is not listed gives -1 and so entry 0.
    const qsizetype at = listed.indexOf(m_category);
    const int wanted = at >= 0 ? int(at) + 1 : 0;
    if (shownCategories != listed || m_categories->currentIndex() != wanted) {
        // The flag has to stay up through the removing, the adding and the final
        // setCurrentIndex(), since each of them can emit currentIndexChanged.
        m_fillingCategories = true;
        if (shownCategories != listed) {
            while (m_categories->count() > 1)
                m_categories->removeItem(1);
            for (const QString& name : listed)
                m_categories->addItem(name, name);
        }
        m_categories->setCurrentIndex(wanted);
        m_fillingCategories = false;
    }

    // The grid keeps its old tiles behind the ring; the present() at the end of the load fills it.
    if (searching) {
        m_pages->setCurrentIndex(ringPage);
        return;
    }
    m_grid->setApps(shown, m_actionsOff, m_busy);
    // Asked before the empty list, because without a record `shown` is empty too and the page
    // would claim that no apps match.
    if (failure) {
        m_failed->setText(*failure);
        m_pages->setCurrentIndex(failedPage);
    } else if (shown.isEmpty()) {
        m_empty->setText(connectedOnly ? QStringLiteral("Nothing connected yet.")
                                       : QStringLiteral("No apps match."));
        m_pages->setCurrentIndex(emptyPage);
    } else {
        m_pages->setCurrentIndex(gridPage);
    }
}

// Goes by the width of the whole window, not of this page. Until the page is placed in a window,
// window() is the page itself, which is why showEvent() asks again.
void IntegrationsScreen::applyLayout() {
    const Layout layout = layoutFor(window()->width());
    m_search->setFixedWidth(layout.searchWidth);
    m_requestApp->setVisible(layout.requestApp);
    m_grid->setColumns(layout.columns);
}

void IntegrationsScreen::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    applyLayout();
}

void IntegrationsScreen::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    applyLayout();
}

void IntegrationsScreen::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_appsTitle, t.text);
    ui::setTextColor(m_total, t.textMuted);
    ui::setTextColor(m_notConfigured, t.textMuted);
    ui::setTextColor(m_empty, t.textMuted);
    m_divider->update();
    m_clear->setIcon(ui::icon(QStringLiteral("close"), t.textMuted, 18));
    // The first call finds only m_clear and adds the search icon; later calls find two actions and
    // recolour the last. An action added after the icon would be recoloured in its place.
    if (m_search->actions().size() < 2)
        m_search->addAction(ui::icon(QStringLiteral("search"), t.textMuted, 18), QLineEdit::LeadingPosition);
    else
        m_search->actions().last()->setIcon(ui::icon(QStringLiteral("search"), t.textMuted, 18));
    m_requestApp->setIcon(ui::icon(QStringLiteral("open_in_new"), t.textSecondary, 16));
    m_requestApp->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 18px;"
                       " padding: 0 14px; min-height: 34px; color: %2; background: transparent; }")
            .arg(t.border.name(), t.text.name()));
}

std::optional<IntegrationApp> IntegrationsScreen::appOf(const QString& slug) const {
    for (const IntegrationApp& app : catalogue().items)
        if (app.slug == slug) return app;
    return std::nullopt;
}

// Works on a copy of the app, and drops a pick whose slug is not in the current catalogue.
// "off:abc" disconnects the account "abc", since mid(4) cuts the prefix, while "disconnect" names
// no account. What is left, "connect" and "add", falls through to connectApp().
void IntegrationsScreen::onPicked(const QString& slug, const QString& value) {
    const std::optional<IntegrationApp> app = appOf(slug);
    if (!app) return;
    if (value == QLatin1String("disconnect")) return disconnectApp(*app, std::nullopt);
    if (value.startsWith(QLatin1String("off:"))) return disconnectApp(*app, value.mid(4));
    if (value == QLatin1String("actions")) return toggleActions(slug);
    connectApp(*app);
}

// The callback holds its own copy of the app, because the caller's is gone by the time the link
// arrives. The busy state ends once the link is opened or has failed, not when the sign-in is
// complete: watchConnection() is given the reload for that.
void IntegrationsScreen::connectApp(const IntegrationApp& app) {
    m_busy = app.slug;
    present();
    integrations::connect(m_state, app.slug, this, [this, app](integrations::ConnectLink link) {
        if (!link.failure.isEmpty()) {
            ui::pageNotice(this, link.failure);
        } else if (!m_state.openUrl(link.url)) {
            ui::pageNotice(this, QStringLiteral("Exception: The connection link could not be opened"));
        } else {
            const QString name = app.shownName();
            ui::pageNotice(this, QStringLiteral("Finish signing in to ") + name +
                                     QStringLiteral(" in the new tab \u2014 this page updates by itself."));
            m_state.watchConnection(app.slug, name, ui::whileShown(this, [this] { load(); }));
        }
        m_busy.reset();
        present();
    });
}

void IntegrationsScreen::disconnectApp(const IntegrationApp& app, const std::optional<QString>& accountId) {
    m_busy = app.slug;
    present();
    integrations::disconnect(m_state, app.slug, accountId, this, [this](integrations::Failure failure) {
        // Shared by both outcomes. A failure ends the busy state at once, while success passes
        // this on to load().
        auto idle = [this] {
            m_busy.reset();
            present();
        };
        if (failure) {
            ui::pageNotice(this, failure->text());
            return idle();
        }
        // Connectors first, then the catalogue, then idle, so the tile stays busy until the page
        // has been asked for anew.
        m_state.loadConnectors(ui::whileShown(this, [this, idle] { load(idle); }));
    });
}

// Leaves m_actionsOff alone: refresh() has to find the stored set different from it, or it would
// not redraw.
void IntegrationsScreen::toggleActions(const QString& slug) {
    m_state.setPref(integrations::actionsOffKey, integrations::toggled(m_actionsOff, slug),
                    ui::whileShown(this, [this](bool) { refresh(); }));
}
