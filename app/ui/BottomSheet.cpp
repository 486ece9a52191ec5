#include "BottomSheet.h"

#include "Dialogs.h"
#include "Icons.h"
#include "ToolButton.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int radius = 16;

// Darkens the window under the sheet, follows the window's size and takes every click beside the
// sheet, which closes it.
class SheetVeil : public QWidget {
public:
    SheetVeil(QWidget* window, qreal share)
        : QWidget(window)
        , m_share(share) {
        setObjectName(QStringLiteral("sheetVeil"));
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    void setSheet(QDialog* sheet) { m_sheet = sheet; }

    void place() {
        if (m_sheet) m_sheet->setGeometry(BottomSheet::placeIn(size(), m_share));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ui::veilColor()); }
    void mousePressEvent(QMouseEvent* event) override {
        if (m_sheet && !m_sheet->geometry().contains(event->position().toPoint())) m_sheet->reject();
    }

private:
    qreal m_share;
    QPointer<QDialog> m_sheet;
};

} // namespace

BottomSheet::BottomSheet(QWidget* from, qreal heightShare)
    : QDialog(nullptr) {
    QWidget* window = from->window();
    auto* veil = new SheetVeil(window, heightShare);
    m_veil = veil;
    setParent(veil, Qt::Widget);
    veil->setSheet(this);
    setObjectName(QStringLiteral("bottomSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // The veil takes the sheet with it: after it finished, or when its opener goes.
    connect(this, &QDialog::finished, veil, [veil] {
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
    m_close = ui::toolButton(QStringLiteral("sheetClose"), QStringLiteral("Close"), this);
    m_close->setIconSize(QSize(20, 20));
    top->addWidget(m_close);
    m_column->addLayout(top);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    ui::followTheme(this, &BottomSheet::restyle);
    restyle();
}

void BottomSheet::setContent(QWidget* content) {
    delete m_content;
    m_content = content;
    content->setParent(this);
    m_column->addWidget(content, 1);
}

void BottomSheet::raiseSheet() {
    static_cast<SheetVeil*>(m_veil)->place();
    m_veil->show();
    m_veil->raise();
    show();
    setFocus();
}

QRect BottomSheet::placeIn(const QSize& window, qreal heightShare) {
    const int width = std::min(window.width(), maxWidth);
    const int height = qRound(window.height() * heightShare);
    return {(window.width() - width) / 2, window.height() - height, width, height};
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the bottom edge sits on the window's edge.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    p.fillPath(shape, KeltoThemeX::tokens().bg);
}

void BottomSheet::restyle() {
    m_close->setIcon(ui::icon(QStringLiteral("close"), KeltoThemeX::tokens().textSecondary, 20));
    update();
}
