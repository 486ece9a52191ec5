#pragma once

#include "LifeAreas.h"
#include "OrbitGeometry.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AppState;
class KeyedRows;
class QVariantAnimation;
class ViewBinding;

namespace life {
class CenterHero;
class CompactArea;
class CompactHero;
class Hub;
class OrbitPainter;
class Panel;
class Satellite;
} // namespace life

// What the life overview shows of the state.
struct LifeView {
    QList<life::Area> areas;
    life::Summary summary;
    QList<life::Section> needsYou; // the most pressing few
    QList<QColor> needsColours;    // the colour of each one's area

    static LifeView read(const AppState& state);
    bool operator==(const LifeView&) const = default;
};

// The life overview: every dashboard grouped into life areas. On a wide page with at least three
// areas, an orbit (the user at the centre, a hub per area, a satellite per section) over an
// animated backdrop, with a panel of cards under it; otherwise a header card and a card list per
// area. A satellite or card opens that dashboard; a hub lists its area in the panel.
class Life360 : public QWidget {
    Q_OBJECT
public:
    explicit Life360(AppState& state, QWidget* parent = nullptr);
    ~Life360() override;

    static constexpr int loopMs = 7000;
    static constexpr int introMs = 1100;

    void refresh();

    bool orbitShown() const;
    std::optional<QString> selected() const { return m_selected; }
    std::optional<QString> hovered() const { return m_hovered; }
    const life::OrbitGeometry& geometryShown() const { return m_geometry; }
    // The endless backdrop loop (made when first shown) and the entry (made when the orbit is first
    // laid out); none before. Tests and the gallery drive them through their current time.
    QVariantAnimation* loopAnimation() const { return m_loop; }
    QVariantAnimation* introAnimation() const { return m_intro; }
    life::OrbitPainter* orbitPainter() const { return m_painter; }
    life::Panel* panel() const { return m_panel; }
    life::CenterHero* hero() const { return m_hero; }
    const QList<life::Hub*>& hubs() const { return m_hubs; }
    const QList<life::Satellite*>& satellites() const { return m_satellites; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The user picked an area's dashboard; whoever placed the overview opens it.
    void dashboardRequested(const QString& category);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void buildOrbit();
    void syncOrbit();
    void placeOrbit();
    void updatePanel();
    void buildCompact();
    void syncCompact();
    void clearOrbit();
    void clearCompact();
    void startIntro();
    void applyIntro(double p);
    void pushScene();
    void setSelected(const std::optional<QString>& id);
    void setHovered(const std::optional<QString>& id);
    void open(const QString& category);
    void pauseAnimations();
    void resumeAnimations();
    double windowHeight() const;
    int contentHeight(int width) const;

    AppState& m_state;
    ViewBinding* m_binding;
    std::optional<LifeView> m_shown;
    std::optional<QString> m_selected;
    std::optional<QString> m_hovered;
    life::OrbitGeometry m_geometry;
    bool m_shownOnce = false;
    bool m_recolour = false;

    QVariantAnimation* m_loop = nullptr;
    QVariantAnimation* m_intro = nullptr;

    QWidget* m_orbitBox = nullptr;
    life::OrbitPainter* m_painter = nullptr;
    life::CenterHero* m_hero = nullptr;
    QList<life::Hub*> m_hubs;
    QList<life::Satellite*> m_satellites;
    std::unique_ptr<KeyedRows> m_hubRows;
    std::unique_ptr<KeyedRows> m_satelliteRows;
    life::Panel* m_panel = nullptr;
    QWidget* m_compact = nullptr;
    life::CompactHero* m_compactHero = nullptr;
    std::unique_ptr<KeyedRows> m_areaRows;
    QPointer<QWidget> m_window;
    int m_lastHeight = 0;
};
