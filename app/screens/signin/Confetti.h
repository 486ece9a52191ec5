#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>

class QVariantAnimation;

// Confetti falling once over the whole area it covers; every click passes through it.
class Confetti : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 3200;
    static constexpr int pieceCount = 35;

    struct Piece {
        QColor color;
        double delay = 0;
        double drift = 0;
        double speed = 0;
        double spin = 0;
        bool wide = false;
        double x = 0;
    };

    // Where and how one piece is drawn at one moment.
    struct Pose {
        QPointF centre;
        double angle = 0; // radians
        QSizeF size;
        double opacity = 1;
    };

    // The same index always gives the same piece.
    static Piece piece(int index);
    static const QList<Piece>& pieces();
    // The piece at progress `t` (0 to 1) over an area of `area`; none while it is not drawn.
    static std::optional<Pose> pose(const Piece& piece, double t, const QSizeF& area);

    explicit Confetti(QWidget* parent = nullptr);

    double progress() const { return m_t; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
    double m_t = 0;
    double m_painted = -1;
};
