#include "NoticeHost.h"

#include "Fonts.h"
#include "LabelText.h"
#include "TextColor.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <utility>

namespace {

// When a dialog that may host notices was opened; dialogs opened later stand above. A window
// without it (the main window) stands below every dialog.
constexpr const char* openedAt = "noticeOpenedAt";

QList<NoticeHost*>& liveHosts() {
    static QList<NoticeHost*> hosts;
    return hosts;
}

// The window that is closing while its notices move on: it is no longer a place for them.
QPointer<QWidget>& leavingWindow() {
    static QPointer<QWidget> window;
    return window;
}

// The window at the bottom of the windows stacked over one another, `w`'s among them.
const QWidget* rootWindow(const QWidget* w) {
    const QWidget* top = w->window();
    while (top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

NoticeHost* hostOfWindow(const QWidget* window) {
    for (NoticeHost* host : liveHosts())
        if (host->window() == window) return host;
    return nullptr;
}

} // namespace

NoticeHost::NoticeHost(QWidget* area)
    : QWidget(area)
    , m_area(area)
    , m_label(new QLabel(this))
    , m_button(new QPushButton(this)) {
    setObjectName(QStringLiteral("noticeHost"));
    m_label->setObjectName(QStringLiteral("noticeText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(ui::textFont(14));
    m_button->setObjectName(QStringLiteral("noticeAction"));
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFont(ui::textFont(14, QFont::DemiBold));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        const auto action = m_shown.action;
        showNext();
        if (action) action();
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoticeHost::checkTime);
    m_elapsed.start();
    area->installEventFilter(this);
    liveHosts().append(this);
    ui::followTheme(this, &NoticeHost::restyle);
    restyle();
    hide();
}

NoticeHost::~NoticeHost() {
    liveHosts().removeOne(this);
    // A dialog that goes without closing first still passes on what it had to show.
    handOver();
    // The shown notice closes with its host.
    if (m_showing && m_shown.closed) m_shown.closed();
}

void NoticeHost::allowIn(QWidget* window) {
    static qint64 opened = 0;
    window->setProperty(openedAt, ++opened);
}

NoticeHost* NoticeHost::find(const QWidget* from) {
    if (!from) return nullptr;
    const QWidget* root = rootWindow(from);
    QWidget* best = nullptr;
    qint64 bestOrder = -1;
    const auto consider = [&](QWidget* window) {
        if (window == leavingWindow() || !window->isVisible() || rootWindow(window) != root) return;
        const qint64 order = window->property(openedAt).toLongLong();
        if (order <= bestOrder) return;
        best = window;
        bestOrder = order;
    };
    for (NoticeHost* host : liveHosts())
        consider(host->window());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->property(openedAt).isValid()) consider(top);
    if (!best) return above(from);
    if (NoticeHost* host = hostOfWindow(best)) return host;
    // A dialog's notices keep the time of the window it was opened over.
    auto* host = new NoticeHost(best);
    if (NoticeHost* base = hostOfWindow(root)) host->setTimeSource(base->timeSource());
    return host;
}

NoticeHost* NoticeHost::above(const QWidget* from) {
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* self = qobject_cast<NoticeHost*>(const_cast<QWidget*>(w))) return self;
        if (auto* host = w->findChild<NoticeHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    }
    return nullptr;
}

void NoticeHost::post(Notice notice) {
    m_queue.append(std::move(notice));
    if (!m_showing) showNext();
}

QString NoticeHost::shownText() const {
    return m_showing ? m_shown.text : QString();
}

void NoticeHost::setTimeSource(TimeSource source) {
    m_time = std::move(source);
    if (m_showing) m_shownAt = now();
}

qint64 NoticeHost::now() const {
    return m_time ? m_time() : m_elapsed.elapsed();
}

void NoticeHost::checkTime() {
    if (!m_showing || m_shown.untilUsed) return;
    const qint64 left = m_shownAt + m_shown.durationMs - now();
    if (left > 0) {
        m_timer.start(int(qMin<qint64>(left, 1 << 30)));
        return;
    }
    showNext();
}

void NoticeHost::showNext() {
    m_timer.stop();
    if (m_showing && m_shown.closed) {
        const auto closed = std::exchange(m_shown.closed, nullptr);
        closed();
    }
    if (m_queue.isEmpty()) {
        m_showing = false;
        m_shown = {};
        hide();
        return;
    }
    m_shown = m_queue.takeFirst();
    m_showing = true;
    m_shownAt = now();
    m_label->setText(m_shown.text);
    m_button->setText(ui::literalLabel(m_shown.actionLabel));
    m_button->setVisible(!m_shown.actionLabel.isEmpty());
    place();
    show();
    raise();
    if (!m_shown.untilUsed) m_timer.start(qMax(0, m_shown.durationMs));
    Q_EMIT noticeShown(m_shown.text);
}

void NoticeHost::handOver() {
    if (!m_area || !m_area->property(openedAt).isValid()) return;
    if (!m_showing && m_queue.isEmpty()) return;
    QList<Notice> moving;
    if (m_showing) moving.append(std::exchange(m_shown, {}));
    moving.append(std::exchange(m_queue, {}));
    m_showing = false;
    m_timer.stop();
    hide();
    const QPointer<QWidget> before = leavingWindow();
    leavingWindow() = m_area.data();
    NoticeHost* below = m_area->parentWidget() ? find(m_area->parentWidget()) : nullptr;
    leavingWindow() = before;
    for (Notice& notice : moving) {
        if (below && below != this)
            below->post(std::move(notice));
        else if (notice.closed)
            notice.closed();
    }
}

void NoticeHost::keepClearOf(QWidget* widget) {
    m_clearOf.removeAll(nullptr);
    if (!m_clearOf.contains(widget)) m_clearOf.append(widget);
    place();
}

void NoticeHost::place() {
    if (!m_area || !m_showing) return;
    const int width = qMax(80, qMin(m_shown.width, m_area->width() - 32));
    setFixedWidth(width);
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setFixedHeight(height);
    int x = (m_area->width() - width) / 2;
    int bottom = m_area->height() - bottomGap;
    for (const QPointer<QWidget>& clearOf : std::as_const(m_clearOf)) {
        if (!clearOf || !clearOf->isVisible() || !m_area->isAncestorOf(clearOf)) continue;
        const QRect field(clearOf->mapTo(m_area.data(), QPoint(0, 0)), clearOf->size());
        // Standing above a field, it is centred over that field (the conversation's, beside a
        // side panel) rather than over the whole window, and never past the window's edges.
        if (field.left() < x + width && field.right() >= x)
            x = qBound(qMin(16, (m_area->width() - width) / 2), field.left() + (field.width() - width) / 2,
                       qMax(0, m_area->width() - width - 16));
        const bool below = field.top() < bottom && field.bottom() >= bottom - height;
        const bool beside = field.left() < x + width && field.right() >= x;
        // Never pushed off the top of the area, whatever the field's place.
        if (below && beside) bottom = qMax(height + 8, field.top() - 12);
    }
    move(x, bottom - height);
}

void NoticeHost::restyle() {
    const auto& t = KeltoThemeX::tokens();
    // The notice stands out from the page: text colour as its fill, page colour as its text.
    ui::setTextColor(m_label, t.bg);
    QPalette buttonPal = m_button->palette();
    // The accent lightened (darkened on the dark theme) until it reads on the notice's fill.
    buttonPal.setColor(QPalette::ButtonText, contrast::readableOn(t.accent, t.text));
    m_button->setPalette(buttonPal);
    update();
}

bool NoticeHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize) place();
    // A dialog that closes passes what it still has to show to the window below.
    if (watched == m_area && event->type() == QEvent::Hide && !event->spontaneous()) handOver();
    return QWidget::eventFilter(watched, event);
}

void NoticeHost::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(KeltoThemeX::tokens().text);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}
