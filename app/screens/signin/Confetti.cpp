/*
 * Animates a fixed set of falling paper pieces once. A single progress value runs from 0 to 1, and
 * pose() works out each piece's place from it without stored motion, so a repaint at the same
 * progress and size draws the same picture.
 */
#include "Confetti.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QVariantAnimation>
#include <cmath>

Confetti::Piece Confetti::piece(int index) {
    static const QColor palette[] = {QColor(0x6D28D9), QColor(0x06B6D4), QColor(0x10B981),
                                     QColor(0xF59E0B), QColor(0xEF4444), QColor(0x3B82F6)};
    // Seeded by index, so the order of the draws below is part of the result: reordering them
    // changes the pieces. The index must not be negative, as it also picks the colour.
    QRandomGenerator random(static_cast<quint32>(index) * 7919u);
    Piece piece;
    piece.x = random.generateDouble();
    piece.delay = 0.35 * random.generateDouble();
    piece.speed = 0.55 + 0.6 * random.generateDouble();
    piece.spin = 6 * random.generateDouble();
    piece.drift = 0.25 * (random.generateDouble() - 0.5);
    piece.wide = random.bounded(2) == 1;
    piece.color = palette[index % 6];
    return piece;
}

const QList<Confetti::Piece>& Confetti::pieces() {
    static const QList<Piece> all = [] {
        QList<Piece> list;
        for (int i = 0; i < pieceCount; ++i)
            list.append(piece(i));
        return list;
    }();
    return all;
}

std::optional<Confetti::Pose> Confetti::pose(const Piece& piece, double t, const QSizeF& area) {
    // Each piece has its own progress after its delay. With delay 0.35, t = 0.675 gives 0.325 /
    // 0.65 = 0.5 and an opacity of 0.7. Delays stay below 0.35, so the divisor cannot reach zero.
    const double p = qBound(0.0, (t - piece.delay) / (1 - piece.delay), 1.0);
    if (p <= 0 || p >= 1) return std::nullopt;
    Pose pose;
    pose.centre = QPointF((piece.x + piece.drift * p) * area.width() + 14 * std::sin(10 * p + piece.spin),
                          1.4 * piece.speed * p * (area.height() + 40) - 20);
    pose.angle = piece.spin + 9 * p;
    pose.size = piece.wide ? QSizeF(14, 5) : QSizeF(6, 10);
    pose.opacity = 1 - 0.6 * p;
    return pose;
}

Confetti::Confetti(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("confetti"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_t = value.toDouble();
        // m_painted starts at -1, so the first value differs. At progress 1 no piece has a pose,
        // and the last repaint leaves the area empty.
        if (m_t != m_painted) update();
    });
    m_animation->start();
}

void Confetti::paintEvent(QPaintEvent*) {
    m_painted = m_t;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Piece& piece : pieces()) {
        const std::optional<Pose> at = pose(piece, m_t, size());
        if (!at) continue;
        p.save();
        p.translate(at->centre);
        p.rotate(qRadiansToDegrees(at->angle));
        p.setOpacity(at->opacity);
        QPainterPath path;
        // Centred on the origin, so the piece turns about its own middle after the translation.
        path.addRoundedRect(QRectF(QPointF(-at->size.width() / 2, -at->size.height() / 2), at->size), 2, 2);
        p.fillPath(path, piece.color);
        p.restore();
    }
}
