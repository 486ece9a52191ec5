/*
 * Lays out a page as a fixed-height header over a stretching body and routes every wish to leave
 * through one place. The back button and Escape both end in requestBack(), which consults the
 * guard and then emits backRequested(); nothing here closes or hides the page. Colours and the
 * back icon are taken from the current theme's tokens, in restyle() for the child widgets and in
 * paintEvent() for the background.
 */
#include "PageFrame.h"

#include "Fonts.h"
#include "IconButton.h"
#include "Icons.h"
#include "TextColor.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

PageFrame::PageFrame(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_back(IconButton::plain(QStringLiteral("pageBack"), QStringLiteral("Back"), this))
    , m_title(new QLabel(title, this))
    , m_actions(new QHBoxLayout)
    , m_body(new QVBoxLayout) {
    setObjectName(QStringLiteral("pageFrame"));
    m_back->setIconSize(QSize(22, 22));
    m_back->setCursor(Qt::PointingHandCursor);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    // Plain text keeps a title that contains markup characters from being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ui::textFont(18, QFont::DemiBold));
    m_actions->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 16, 0);
    header->setSpacing(8);
    header->addWidget(m_back);
    // The stretch gives the title all spare width, which pushes the actions to the right edge.
    header->addWidget(m_title, 1);
    header->addLayout(m_actions);
    auto* headerBox = new QWidget(this);
    headerBox->setFixedHeight(headerHeight);
    headerBox->setLayout(header);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerBox);
    layout->addLayout(m_body, 1);
    connect(m_back, &QToolButton::clicked, this, &PageFrame::requestBack);
    ui::followTheme(this, &PageFrame::restyle);
    restyle();
}

void PageFrame::setTitle(const QString& title) {
    m_title->setText(title);
}

QString PageFrame::title() const {
    return m_title->text();
}

void PageFrame::requestBack() {
    // A guard may hold `proceed` and call it after the page has been deleted; the QPointer is then
    // null and the call does nothing.
    const auto proceed = [self = QPointer<PageFrame>(this)] {
        if (self) Q_EMIT self->backRequested();
    };
    // A guard that returns true must not call `proceed` as well, because each of the two emits the
    // signal.
    if (!m_backGuard || m_backGuard(proceed)) Q_EMIT backRequested();
}

void PageFrame::restyle() {
    const auto& t = KeltoThemeX::tokens();
    m_back->setIcon(ui::icon(QStringLiteral("arrow_back"), t.text, 22));
    ui::setTextColor(m_title, t.text);
    update();
}

void PageFrame::keyPressEvent(QKeyEvent* event) {
    // Returning without the base handler leaves Escape accepted, so it doesn't travel on to the
    // parent widget.
    if (event->key() == Qt::Key_Escape) {
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageFrame::paintEvent(QPaintEvent*) {
    const auto& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.bg);
    // The divider is the header's last pixel row: y = 55 for a height of 56.
    p.fillRect(QRect(0, headerHeight - 1, width(), 1), t.border);
}
