#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <utility>

class QTimer;
class QVariantAnimation;

// One voice the service offers.
struct VoiceInfo {
    QString id;
    QString name;
    QString tagline;

    bool operator==(const VoiceInfo&) const = default;
};

// The voices as a horizontal strip of pages, each 0.7 of the width so that the neighbours show at
// the sides: a coloured orb with the voice's name and tagline under it. The page in the middle is
// the selected one, drawn at full size; the others are drawn smaller. A move (drag, wheel, or
// moveTo) glides to its page and reports where it came to rest once, when it settles.
class VoiceCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 300;
    static constexpr double pageShare = 0.7;
    static constexpr int orbSide = 200;
    static constexpr double smallScale = 0.86;
    static constexpr int moveMs = 220;
    static constexpr int scaleMs = 200;

    // The orb's gradient of the voice at `index`: from the top left to the bottom right.
    static std::pair<QColor, QColor> palette(int index);
    // Where page `index` stands when the strip rests at `offset` (in pages) in a view `width` wide.
    static QRectF pageRect(int index, double offset, int width);
    // Where the orb of page `index` is drawn at `scale` (scaled about the page's centre).
    static QRectF orbRect(int index, double offset, double scale, int width);

    explicit VoiceCarousel(QWidget* parent = nullptr);

    // Shows `voices`. The first list that holds any voice starts on `start` (clamped); a later list
    // keeps the selected page where it can.
    void setVoices(const QList<VoiceInfo>& voices, int start);
    const QList<VoiceInfo>& voices() const { return m_voices; }
    int selected() const { return m_selected; }
    double offset() const { return m_offset; }
    double scaleOf(int index) const { return index >= 0 && index < m_scales.size() ? m_scales[index] : 1.0; }
    // Glides to page `index` (clamped); a move under way gives way to it.
    void moveTo(int index);

Q_SIGNALS:
    // The page in the middle changed (while moving, too).
    void selectedChanged(int index);
    // A move came to rest on another page than the last one it rested on.
    void settled(int index);
    void orbTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setOffset(double offset);
    void select(int index);
    void settle();
    int orbAt(const QPointF& point) const;

    QList<VoiceInfo> m_voices;
    QList<double> m_scales;
    QList<double> m_scalesFrom;
    double m_offset = 0;
    int m_selected = 0;
    int m_rested = 0;
    bool m_started = false;
    QVariantAnimation* m_move;
    QVariantAnimation* m_scale;
    QTimer* m_wheelRest;
    // A press on the strip: where, the offset then, and whether it became a drag.
    QPointF m_pressAt;
    double m_pressOffset = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};
