/*
 * Builds a dialog that is held by a veil over the opener's window and paints its own background.
 * The constructor gives the veil a function that computes the sheet's place, and raiseSheet() has
 * the veil place itself before both are shown. When the dialog finishes, the veil is hidden and
 * its deletion is scheduled.
 */
#include "BottomSheet.h"

#include "IconButton.h"
#include "Icons.h"
#include "Veil.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int radius = 16;

} // namespace

BottomSheet::BottomSheet(QWidget* from, qreal heightShare)
    : QDialog(nullptr) {
    QWidget* window = from->window();
    auto* veil = new Veil(window);
    veil->setObjectName(QStringLiteral("sheetVeil"));
    m_veil = veil;
    // The share is captured by value because the function can run after the constructor has
    // returned.
    veil->hold(this, [heightShare](const QSize& size) { return placeIn(size, heightShare); });
    setObjectName(QStringLiteral("bottomSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // The veil takes the sheet with it: after it finished, or when its opener goes.
    connect(this, &QDialog::finished, veil, [veil] {
        // Hiding takes effect at once, while deleteLater() waits for the event loop, so nothing is
        // destroyed inside the sheet's own finished signal.
        veil->hide();
        veil->deleteLater();
    });
    connect(from, &QObject::destroyed, veil, &QObject::deleteLater);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 8, 0, 0);
    m_column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 10, 0);
    top->addStretch();
    m_close = IconButton::plain(QStringLiteral("sheetClose"), QStringLiteral("Close"), this);
    m_close->setIconSize(QSize(20, 20));
    top->addWidget(m_close);
    m_column->addLayout(top);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    ui::followTheme(this, &BottomSheet::restyle);
    restyle();
}

void BottomSheet::setContent(QWidget* content) {
    // Deleting the old content also takes it out of the layout. Pass a new widget each time, since
    // the one already set is gone after this line.
    delete m_content;
    m_content = content;
    content->setParent(this);
    m_column->addWidget(content, 1);
}

void BottomSheet::raiseSheet() {
    m_veil->place();
    m_veil->show();
    m_veil->raise();
    show();
    setFocus();
}

QRect BottomSheet::placeIn(const QSize& window, qreal heightShare) {
    const int width = std::min(window.width(), maxWidth);
    const int height = qRound(window.height() * heightShare);
    // With a share of 0.85, a 1000 by 800 window gives a sheet 760 wide and 680 high at x 120, y
    // 120.
    return {(window.width() - width) / 2, window.height() - height, width, height};
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the bottom edge sits on the window's edge.
    QPainterPath shape;
    // The box reaches 16 pixels below the widget, which pushes its lower rounded corners out of
    // sight.
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    p.fillPath(shape, KeltoThemeX::tokens().bg);
}

void BottomSheet::restyle() {
    m_close->setIcon(ui::icon(QStringLiteral("close"), KeltoThemeX::tokens().textSecondary, 20));
    update();
}
