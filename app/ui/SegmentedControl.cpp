/*
 * Shows a row of pill buttons on a rounded track and reports the value of the one clicked. A click
 * only emits picked(): the highlight stays where it is until the owner calls setCurrent(), so a
 * view can turn a choice down by doing nothing. The choice is held twice, in m_current and in each
 * pill's own flag, and setCurrent() changes both together.
 */
#include "SegmentedControl.h"

#include "Fonts.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

class SegmentPill : public QAbstractButton {
public:
    SegmentPill(const QString& label, QWidget* parent)
        : QAbstractButton(parent) {
        setText(label);
        setFont(ui::textFont(13, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        ui::setFocusShape(this, QMargins(), ui::pillRadius);
    }
    // The label gets 14 px of room on each side, so one 40 px wide makes a pill of 68 by 30.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 28, 30}; }
    bool current = false;

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (current) {
            // On a dark track the page colour sits too close to the track to mark the choice; the
            // border grey stands clearly above it.
            const bool dark = KeltoThemeX::brightness() == Brightness::Dark;
            p.setPen(Qt::NoPen);
            p.setBrush(dark ? t.border : t.bg);
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        p.setPen(current ? t.text : t.textMuted);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedControl::SegmentedControl(const Options& options, int current, QWidget* parent)
    : QWidget(parent)
    , m_current(current) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    for (const auto& [value, label] : options) {
        auto* pill = new SegmentPill(label, this);
        pill->setObjectName(QStringLiteral("segment_%1").arg(value));
        // A start value that matches no option leaves every pill unmarked.
        pill->current = value == current;
        layout->addWidget(pill);
        // The value is captured as a copy, since the loop variable refers into the caller's option
        // list, which may be gone by the time of a click.
        connect(pill, &QAbstractButton::clicked, this, [this, v = value] { Q_EMIT picked(v); });
        m_pills.append({value, pill});
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui::followTheme(this);
}

void SegmentedControl::setCurrent(int value) {
    m_current = value;
    for (const auto& [v, pill] : m_pills) {
        // The cast holds because the constructor puts nothing but SegmentPill objects in m_pills.
        static_cast<SegmentPill*>(pill)->current = v == value;
        pill->update();
    }
}

QAbstractButton* SegmentedControl::pill(int value) const {
    for (const auto& [v, pill] : m_pills)
        if (v == value) return pill;
    // An unknown value gives null, so callers check the result.
    return nullptr;
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KeltoThemeX::tokens().surfaceAlt);
    // The radius never exceeds half the height. At the hinted height of 36 (a 30 px pill and two
    // insets of 3) it is 18, not 20, and the ends are half circles.
    const qreal r = qMin<qreal>(radius, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
}
