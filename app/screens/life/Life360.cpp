/*
 * Shows a person's life areas either as an orbit of hubs and satellites with a panel below, or as
 * a compact column, depending on width and area count. A state or theme change leads to refresh(),
 * which reads a LifeView snapshot into m_shown, syncs the widgets that exist by id, and calls
 * relayout() to build, place or delete a layout. Widgets, geometry and painter are matched by
 * position in m_shown, so syncing has to come before placing. Hover and selection do not reread
 * the state; they push a new scene to the painter. An endless backdrop loop and a one-time intro
 * pause while the overview is hidden or covered.
 */
#include "Life360.h"

#include "LifeParts.h"
#include "OrbitPainter.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/KeyedRows.h"
#include "ui/Navigator.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"
#include "ui/WindowCovered.h"

#include <QEvent>
#include <QHash>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

using namespace life;

namespace {

// Gap between the orbit and its panel, and between the compact hero and its rows. contentHeight
// has to add the same gap that placeOrbit and setSelected leave, or the panel would be cut off.
constexpr int orbitGap = 18;
constexpr int shownNeeds = 6;
// Far more dashboards than a person keeps; past it the orbit would only crowd and cost.
constexpr qsizetype shownSections = 120;

// An area without sections keeps its entry, so positions still match the areas: sizes 3, 0 and 5
// give {3, 0, 5}.
QList<int> sectionCounts(const QList<Area>& areas) {
    QList<int> out;
    for (const Area& area : areas)
        out.append(int(area.sections.size()));
    return out;
}

} // namespace

LifeView LifeView::read(const AppState& state) {
    LifeView out;
    out.areas = life::areas(state, KeltoThemeX::tokens().accent);
    out.summary = summaryOf(out.areas, state);
    // The panel lists the most pressing few.
    out.needsYou = life::needsYou(out.areas).mid(0, shownNeeds);
    // needsColours runs parallel to needsYou, so a section listed in the panel keeps its area's
    // colour. If two areas hold the same section id, the later area's colour wins.
    QHash<QString, QColor> colours;
    for (const Area& area : out.areas)
        for (const Section& section : area.sections)
            colours.insert(section.id(), area.color);
    for (const Section& section : out.needsYou)
        out.needsColours.append(colours.value(section.id()));
    // Trimmed last, so that the summary, the needs and their colours are worked out from all
    // sections and not just those the orbit has room for.
    life::keepFirst(out.areas, shownSections);
    return out;
}

Life360::Life360(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("life360"));
    // Both layouts get their height from the width, so the parent layout has to ask
    // heightForWidth.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_binding->followChanges(&state, &AppState::changed,
                             AppState::Change::dashboards | AppState::Change::categories |
                                 AppState::Change::profile | AppState::Change::session);
    ui::followTheme(this, [this] {
        // Colours are read when the views are made, so a new theme makes them again. What is
        // shown stays until then: the overview keeps its height in the meantime.
        m_recolour = true;
        m_binding->request();
    });
    refresh();
}

// The children go while the members still exist. Left to ~QWidget, they would be deleted after
// m_hovered and m_painter were destroyed, and a hub's last hover report would reach into them.
Life360::~Life360() {
    clearOrbit();
    clearCompact();
}

// An equal snapshot ends here unless the theme changed. Otherwise m_shown is replaced first,
// because the syncs read it, and relayout comes last, because placing indexes the synced widgets
// by the new areas.
void Life360::refresh() {
    LifeView next = LifeView::read(m_state);
    if (m_shown == next && !m_recolour) return;
    m_recolour = false;
    m_shown = std::move(next);
    // What is shown is brought up to date in place: hubs, satellites, areas and cards are kept by
    // id, so a hovered or focused part stays what it was.
    if (m_orbitBox) syncOrbit();
    if (m_compact) syncCompact();
    // The parts take their height from the layout again, whatever height the old ones had.
    m_lastHeight = -1;
    relayout();
}

bool Life360::orbitShown() const {
    return m_orbitBox != nullptr;
}

// Without a window around it, window() is the overview itself, and its own height would feed back
// into the geometry that decides that height; 900 stands in then.
double Life360::windowHeight() const {
    const QWidget* top = window();
    return top && top != this ? top->height() : 900;
}

// Does nothing harmful when no orbit exists. m_selected is kept, so an area picked before the
// window narrowed is picked again when the orbit returns.
void Life360::clearOrbit() {
    // Forgotten before they go: a hovered hub reports leaving as it is deleted.
    QWidget* box = m_orbitBox;
    QWidget* panel = m_panel;
    m_orbitBox = nullptr;
    m_painter = nullptr;
    m_hero = nullptr;
    m_hubRows.reset();
    m_satelliteRows.reset();
    m_hubs.clear();
    m_satellites.clear();
    m_panel = nullptr;
    delete box;
    // The panel is a child of the overview, not of the box, so deleting the box does not take it
    // along.
    delete panel;
    m_hovered.reset();
}

void Life360::clearCompact() {
    QWidget* compact = m_compact;
    m_compact = nullptr;
    m_compactHero = nullptr;
    m_areaRows.reset();
    delete compact;
}

// Leaves one layout standing, or none when there are no areas. It waits for both a snapshot and a
// width, and runs again on a refresh, a resize or a change of window.
void Life360::relayout() {
    if (!m_shown || width() <= 0) return;
    const int areaCount = int(m_shown->areas.size());
    if (areaCount == 0) {
        clearOrbit();
        clearCompact();
    } else if (useOrbit(width(), areaCount)) {
        clearCompact();
        if (!m_orbitBox) buildOrbit();
        placeOrbit();
    } else {
        clearOrbit();
        if (!m_compact) buildCompact();
        m_compact->setGeometry(0, 0, width(), m_compact->heightForWidth(width()));
    }
    // The loop only draws the orbit's backdrop.
    if (m_loop) {
        // resumeAnimations checks whether the window is covered but not whether the overview is
        // visible, so its callers do.
        if (m_orbitBox && isVisible())
            resumeAnimations();
        else if (!m_orbitBox && m_loop->state() == QAbstractAnimation::Running)
            m_loop->pause();
    }
    const int height = contentHeight(width());
    // updateGeometry can make the parent resize this widget, which leads back here through
    // resizeEvent. Reporting only a changed height ends that round.
    if (height != m_lastHeight) {
        m_lastHeight = height;
        updateGeometry();
    }
}

void Life360::buildOrbit() {
    m_orbitBox = new QWidget(this);
    m_orbitBox->setObjectName(QStringLiteral("orbitBox"));
    m_painter = new OrbitPainter(m_orbitBox);
    m_hero = new CenterHero(m_shown->summary, 1, m_orbitBox);
    m_hubRows = std::make_unique<KeyedRows>(m_orbitBox);
    m_satelliteRows = std::make_unique<KeyedRows>(m_orbitBox);
    syncOrbit();
    m_orbitBox->show();
    startIntro();
}

void Life360::syncOrbit() {
    const LifeView& view = *m_shown;
    QStringList areaIds;
    QStringList sectionIds;
    for (const Area& area : view.areas) {
        areaIds << area.id;
        for (const Section& section : area.sections)
            sectionIds << section.id();
    }
    // Placing brings every part up to date with the record, so syncing only makes and drops.
    const QStringList hubKeys = KeyedRows::uniqueKeys(areaIds);
    // A key stands at the same index as its id, so indexOf leads from the key back to the plain
    // id, even where a repeated id needed a different key.
    const QStringList satelliteKeys = KeyedRows::uniqueKeys(sectionIds);
    m_hubRows->sync(hubKeys, [&](const QString& key) {
        // The callbacks outlive this call, so they hold the id by value; areaIds is only borrowed
        // while sync runs.
        const QString id = areaIds[hubKeys.indexOf(key)];
        auto* hub = new Hub(Area{}, 1, m_orbitBox);
        hub->onHover = [this, id](bool in) { setHovered(in ? std::optional<QString>(id) : std::nullopt); };
        // Tapping the selected hub again clears the selection, which returns the panel to its
        // general content.
        hub->onTap = [this, id] {
            setSelected(m_selected == id ? std::nullopt : std::optional<QString>(id));
        };
        // Hubs lie under the satellites, whichever came first.
        if (!m_satellites.isEmpty()) hub->stackUnder(m_satellites.first());
        return hub;
    });
    // Satellites are synced after the hubs because stackUnder above reads m_satellites, which
    // still lists the widgets from before this sync. Synced earlier, that list could point to
    // deleted ones.
    m_satelliteRows->sync(satelliteKeys, [&](const QString& key) {
        const QString id = sectionIds[satelliteKeys.indexOf(key)];
        auto* satellite = new Satellite(Section{}, QColor(), 1, m_orbitBox);
        satellite->onHover = [this, id](bool in) {
            setHovered(in ? std::optional<QString>(id) : std::nullopt);
        };
        satellite->onTap = [this, id] { open(id); };
        return satellite;
    });
    // Rows come back in key order: hub i belongs to area i, and satellites run on across areas.
    // With 2 and 3 sections, the second area's first section is satellite 2.
    m_hubs = m_hubRows->rows<Hub>();
    m_satellites = m_satelliteRows->rows<Satellite>();
    // An area that went can no longer be the one listed.
    if (m_selected && !areaIds.contains(*m_selected)) m_selected.reset();
    // Compared with areaIds and not hub->area(), because a new hub holds an empty Area until
    // placeOrbit fills it.
    for (int i = 0; i < m_hubs.size(); ++i)
        m_hubs[i]->setSelected(m_selected == areaIds[i]);
    updatePanel();
}

// Needs m_hubs and m_satellites synced to m_shown, as they are indexed without a check. It also
// gives new widgets their real content and scale in place of the empty values they were made with.
void Life360::placeOrbit() {
    m_geometry = orbitGeometry(windowHeight(), width(), sectionCounts(m_shown->areas));
    const OrbitGeometry& g = m_geometry;
    const double s = g.s;
    // Centred across the width: an orbit 900 wide in 1000 starts at x = 50.
    m_orbitBox->setGeometry(int(std::round((width() - g.W) / 2)), 0, int(std::round(g.W)),
                            int(std::round(g.H)));
    m_painter->setGeometry(m_orbitBox->rect());
    m_hero->set(m_shown->summary, s);
    // The geometry gives position and width; the height is what the hero needs at this scale, so
    // it is asked after set(). The hubs below do the same.
    QRectF hero = g.heroRect();
    hero.setHeight(m_hero->heightFor(s));
    m_hero->place(hero, std::ceil(36 * s) + 2);
    for (int i = 0; i < m_hubs.size(); ++i) {
        m_hubs[i]->set(m_shown->areas[i], s);
        m_hubs[i]->setSelected(m_selected == m_shown->areas[i].id);
        QRectF hub = g.hubRect(i);
        hub.setHeight(m_hubs[i]->heightFor(s));
        m_hubs[i]->place(hub, 24);
    }
    // Counts on across areas and is not reset, matching the flat order of m_satellites.
    int k = 0;
    for (int i = 0; i < m_shown->areas.size(); ++i) {
        const Area& area = m_shown->areas[i];
        for (const Section& section : area.sections) {
            m_satellites[k]->set(section, area.color, s);
            m_satellites[k]->place(g.satelliteRect(k), std::ceil(0.18 * g.satRadius) + 14);
            ++k;
        }
    }
    if (m_panel) {
        const int top = int(std::round(g.H)) + orbitGap;
        m_panel->setGeometry(0, top, width(), m_panel->heightForWidth(width()));
    }
    // Gives newly made parts the intro's present state and pushes a scene with the new geometry.
    // Without an intro the value is 1, the finished state.
    applyIntro(m_intro ? m_intro->currentValue().toDouble() : 1);
}

// A selected area comes first, then the needs, then the all-clear text. Only the content is set
// here; placeOrbit or setSelected must size the panel afterwards, since its height depends on that
// content.
void Life360::updatePanel() {
    if (!m_panel) {
        m_panel =
            new Panel([this] { setSelected(std::nullopt); }, [this](const QString& id) { open(id); }, this);
        m_panel->show();
    }
    const LifeView& view = *m_shown;
    const KeltoTokens& t = KeltoThemeX::tokens();
    const Area* picked = nullptr;
    for (const Area& area : view.areas)
        if (m_selected == area.id) picked = &area;
    PanelContent content;
    if (picked) {
        content.title = picked->icon + QStringLiteral("  ") + picked->title;
        content.subtitle =
            QStringLiteral("%1 of %2 sections have records").arg(picked->lit()).arg(picked->total());
        // Added from one need upwards, for example "3 of 5 sections have records · 2 need you".
        if (picked->high() >= 1) content.subtitle += QStringLiteral(" · %1 need you").arg(picked->high());
        content.color = picked->color;
        content.sections = picked->sections;
        // The colour is copied because picked points into m_shown, which the next refresh
        // replaces.
        content.colorOf = [color = picked->color](const Section&) { return color; };
        content.closable = true;
    } else if (!view.needsYou.isEmpty()) {
        QHash<QString, QColor> colours;
        for (qsizetype i = 0; i < view.needsYou.size(); ++i)
            colours.insert(view.needsYou.at(i).id(), view.needsColours.value(i));
        content.title = QStringLiteral("Needs you");
        content.subtitle =
            QStringLiteral("The things I found in your records that want a decision or a date.");
        content.color = t.danger;
        content.sections = view.needsYou;
        content.colorOf = [colours](const Section& section) { return colours.value(section.id()); };
    } else {
        content.title = QStringLiteral("All clear");
        content.subtitle = QStringLiteral("Nothing is waiting on you. Tap an area to see what it holds.");
        content.color = t.success;
        content.colorOf = [](const Section&) { return QColor(); };
    }
    m_panel->set(content);
}

void Life360::buildCompact() {
    m_compact = new QWidget(this);
    m_compact->setObjectName(QStringLiteral("lifeCompact"));
    auto* column = new QVBoxLayout(m_compact);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_compactHero = new CompactHero(m_compact);
    column->addWidget(m_compactHero);
    column->addSpacing(orbitGap);
    // The column already holds the hero and the spacer, so count() is 2 and the area rows start
    // after both.
    m_areaRows = std::make_unique<KeyedRows>(column, column->count());
    syncCompact();
    m_compact->show();
}

// Unlike syncOrbit, this also fills the rows, because no placing step follows that would hand them
// their areas.
void Life360::syncCompact() {
    const LifeView& view = *m_shown;
    m_compactHero->set(view.summary);
    QStringList ids;
    for (const Area& area : view.areas)
        ids << area.id;
    const QStringList keys = KeyedRows::uniqueKeys(ids);
    m_areaRows->syncFill(
        keys,
        [this](const QString&) {
            return new CompactArea([this](const QString& id) { open(id); }, m_compact);
        },
        [&](CompactArea* row, const QString& key) { row->set(view.areas[keys.indexOf(key)]); });
}

void Life360::startIntro() {
    // Made the first time the orbit is laid out; it plays once for the overview's whole life.
    if (m_intro) return;
    m_intro = new QVariantAnimation(this);
    m_intro->setDuration(introMs);
    m_intro->setStartValue(0.0);
    m_intro->setEndValue(1.0);
    connect(m_intro, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyIntro(value.toDouble()); });
    // Started and then paused rather than left stopped, because resumeAnimations only picks up a
    // paused animation.
    m_intro->start();
    if (!isVisible() || ui::windowCovered(this)) m_intro->pause();
}

// Hubs and satellites share one entry order, hubs first: with 4 hubs and 10 satellites, satellite
// 2 is entry 6 of 14.
void Life360::applyIntro(double p) {
    if (!m_orbitBox) return;
    const int count = int(m_hubs.size() + m_satellites.size());
    m_hero->setOpacity(eased(p));
    for (int i = 0; i < m_hubs.size(); ++i)
        m_hubs[i]->setEntryScale(entryScale(p, i, count));
    for (int k = 0; k < m_satellites.size(); ++k)
        m_satellites[k]->setEntryScale(entryScale(p, int(m_hubs.size()) + k, count));
    pushScene();
}

void Life360::pushScene() {
    if (!m_painter) return;
    OrbitScene scene;
    const OrbitGeometry& g = m_geometry;
    scene.center = g.center;
    scene.unitX = g.e;
    scene.unitY = g.f;
    scene.hubRadius = g.hubRadius;
    scene.satRadius = g.satRadius;
    scene.scale = g.s;
    // Read from the animation and not passed in, because hovering and selecting also push scenes
    // while the intro is still running.
    scene.progress = eased(m_intro ? m_intro->currentValue().toDouble() : 1);
    scene.selected = m_selected;
    scene.hovered = m_hovered;
    scene.tokens = KeltoThemeX::tokens();
    int k = 0;
    // A scene can be pushed before placeOrbit has measured the new record, so both loops stop at
    // the shorter list: 5 areas with geometry for 3 give 3 hubs.
    for (int i = 0; i < m_shown->areas.size() && i < g.hubs.size(); ++i) {
        const Area& area = m_shown->areas[i];
        scene.hubs.append({area, g.hubs[i]});
        for (const Section& section : area.sections) {
            if (k >= g.satellites.size()) break;
            scene.satellites.append({section, area.id, area.color, g.satellites[k].pos, g.hubs[i]});
            ++k;
        }
    }
    m_painter->setScene(std::move(scene));
}

void Life360::setSelected(const std::optional<QString>& id) {
    if (id == m_selected) return;
    m_selected = id;
    if (!m_orbitBox) return;
    for (Hub* hub : std::as_const(m_hubs))
        hub->setSelected(m_selected == hub->area().id);
    updatePanel();
    // Only the panel's height can change with the selection, so it is resized alone and the orbit
    // is not placed again.
    m_panel->setGeometry(0, int(std::round(m_geometry.H)) + orbitGap, width(),
                         m_panel->heightForWidth(width()));
    pushScene();
    const int height = contentHeight(width());
    if (height != m_lastHeight) {
        m_lastHeight = height;
        updateGeometry();
    }
}

// Holds an area id or a section id, whichever part the pointer is over. No layout depends on it,
// so a new scene is enough.
void Life360::setHovered(const std::optional<QString>& id) {
    if (id == m_hovered) return;
    m_hovered = id;
    pushScene();
}

void Life360::open(const QString& category) {
    Q_EMIT dashboardRequested(category);
}

// Must answer for widths other than the current one, since layouts ask before they resize.
int Life360::contentHeight(int width) const {
    if (!m_shown || m_shown->areas.isEmpty()) return 0;
    if (useOrbit(width, int(m_shown->areas.size()))) {
        // Asked without section counts, so g.H has to come out the same as in placeOrbit, which
        // passes them and puts the panel below that height.
        const OrbitGeometry g = orbitGeometry(windowHeight(), width, {});
        return int(std::round(g.H)) + orbitGap + (m_panel ? m_panel->heightForWidth(width) : 0);
    }
    // While the orbit is up there is no column to measure, so a narrow width gets the last height.
    // After the resize, relayout builds the column and reports its real height.
    return m_compact ? m_compact->heightForWidth(width) : m_lastHeight;
}

int Life360::heightForWidth(int width) const {
    return contentHeight(width);
}

QSize Life360::sizeHint() const {
    const int w = width() > 0 ? width() : 800;
    return QSize(w, contentHeight(w));
}

void Life360::resizeEvent(QResizeEvent*) {
    relayout();
}

// Only running animations are paused. A finished intro is stopped, stays so, and is therefore not
// replayed by resumeAnimations.
void Life360::pauseAnimations() {
    for (QVariantAnimation* animation : {m_loop, m_intro})
        if (animation && animation->state() == QAbstractAnimation::Running) animation->pause();
}

void Life360::resumeAnimations() {
    // Nothing of the overview can be seen through the windows over it.
    if (ui::windowCovered(this)) return;
    if (m_loop && m_orbitBox && m_loop->state() == QAbstractAnimation::Paused) m_loop->resume();
    if (m_intro && m_intro->state() == QAbstractAnimation::Paused) m_intro->resume();
}

bool Life360::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Made on the first show. Like the intro, it is started before it is paused so that it can
        // be resumed later.
        if (!m_loop) {
            m_loop = new QVariantAnimation(this);
            m_loop->setDuration(loopMs);
            m_loop->setStartValue(0.0);
            m_loop->setEndValue(1.0);
            m_loop->setLoopCount(-1);
            connect(m_loop, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                if (m_painter) m_painter->setPhase(value.toDouble());
            });
            m_loop->start();
            if (!m_orbitBox || ui::windowCovered(this)) m_loop->pause();
        }
        // The orbit is sized from the window's height, so the filter moves along when the overview
        // lands in another window, and the layout is worked out again for it.
        if (window() != m_window) {
            if (m_window) m_window->removeEventFilter(this);
            m_window = window();
            if (m_window && m_window != this) m_window->installEventFilter(this);
            relayout();
        }
        resumeAnimations();
        break;
    case QEvent::Hide:
        // A page pushed over the overview or a minimised window: nothing animates unseen.
        pauseAnimations();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// A window can change height without changing this widget's width, so its resizes are followed
// here. Events are watched, not consumed: the base class decides the result.
bool Life360::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) relayout();
    if (watched == m_window && event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == ui::windowCoveredProperty) {
        if (ui::windowCovered(this))
            pauseAnimations();
        else if (isVisible())
            resumeAnimations();
    }
    return QWidget::eventFilter(watched, event);
}
