#include "ChatView.h"

#include "ChatColumn.h"
#include "Composer.h"
#include "MessageList.h"
#include "screens/Opener.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The round, slightly raised button that takes the list back to its end.
class JumpButton : public QToolButton {
public:
    static constexpr int diameter = 40;
    explicit JumpButton(QWidget* parent)
        : QToolButton(parent) {
        setObjectName(QStringLiteral("jumpToLatest"));
        setToolTip(QStringLiteral("Jump to latest"));
        setAccessibleName(QStringLiteral("Jump to latest"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(diameter + 4, diameter + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(2, 1, diameter, diameter);
        QColor shadow = t.text;
        shadow.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawEllipse(circle.translated(0, 2));
        p.setPen(QPen(t.border, 1));
        p.setBrush(underMouse() ? t.surfaceAlt : t.bg);
        p.drawEllipse(circle);
        const QPixmap arrow =
            ui::iconPixmap(QStringLiteral("arrow_downward"), t.text, 20, devicePixelRatioF());
        p.drawPixmap(QRectF(circle.center().x() - 10, circle.center().y() - 10, 20, 20), arrow,
                     QRectF(arrow.rect()));
    }
};

// The layer shown while files are dragged over the list; it lets every pointer event through.
class DropOverlay : public QWidget {
public:
    explicit DropOverlay(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("dropOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor veil = t.bg;
        veil.setAlphaF(0.85);
        p.fillRect(rect(), veil);
        const QRectF frame = QRectF(rect()).adjusted(21, 21, -21, -21);
        // Dashes of 10 with gaps of 7 along the outline; the pattern counts in pen widths.
        QPen pen(t.accent, 2);
        pen.setDashPattern({5.0, 3.5});
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 16, 16);

        const QPixmap icon = ui::iconPixmap(QStringLiteral("upload_file"), t.accent, 40, devicePixelRatioF());
        const QFont title = ui::textFont(16, QFont::DemiBold);
        const QFont hint = ui::textFont(13);
        const int titleH = QFontMetrics(title).height();
        const int hintH = QFontMetrics(hint).height();
        qreal y = frame.center().y() - (40 + 8 + titleH + 4 + hintH) / 2.0;
        p.drawPixmap(QRectF(frame.center().x() - 20, y, 40, 40), icon, QRectF(icon.rect()));
        y += 48;
        p.setPen(t.text);
        p.setFont(title);
        p.drawText(QRectF(frame.left(), y, frame.width(), titleH), Qt::AlignCenter,
                   QStringLiteral("Drop files to attach"));
        y += titleH + 4;
        p.setPen(t.textMuted);
        p.setFont(hint);
        p.drawText(QRectF(frame.left(), y, frame.width(), hintH), Qt::AlignCenter,
                   QStringLiteral("PDF, images, spreadsheets, documents · up to 20 MB each"));
    }
};

// Centres its child in the column shared by the rows and the composer.
class Column : public QWidget {
public:
    Column(QWidget* child, QWidget* parent)
        : QWidget(parent)
        , m_child(child) {
        child->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return m_child->sizeHint().height(); }
    QSize sizeHint() const override { return {0, m_child->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QRect content = ChatColumn::contentRect(rect(), window()->width());
        m_child->setGeometry(content);
    }

private:
    QWidget* m_child;
};

} // namespace

ChatViewState ChatViewState::read(const AppState& state) {
    ChatViewState view;
    view.messages = state.messages();
    view.dashboardsLoaded = state.dashboardsLoaded();
    view.historyLoading = state.historyLoading();
    view.hasDashboards = !state.dashboards().isEmpty();
    view.rows.avatars = state.pref(prefs::avatars);
    view.rows.avatars3d = state.avatars3dEnabled();
    return view;
}

ChatView::ChatView(AppState& state, Opener& opener, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_opener(opener) {
    setObjectName(QStringLiteral("chatView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("chatArea"));
    m_area->installEventFilter(this);
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_layers = new QStackedWidget(m_area);
    areaLayout->addWidget(m_layers);
    m_list = new MessageList(state, m_layers);
    m_layers->addWidget(m_list);

    const ui::ScrollPage empty = ui::scrollPage(QStringLiteral("chatEmptyState"), m_layers);
    empty.scroll->viewport()->setAutoFillBackground(false);
    empty.content->setAutoFillBackground(false);
    m_empty = empty.scroll;
    m_emptyColumn = empty.column;
    m_layers->addWidget(m_empty);

    m_jump = new JumpButton(m_area);
    m_jump->hide();
    connect(m_jump, &QToolButton::clicked, this, [this] { scrollToEnd(); });
    m_dropOverlay = new DropOverlay(m_area);

    m_composer = new Composer(state, nullptr);
    auto* composerColumn = new Column(m_composer, this);
    layout->addWidget(m_area, 1);
    layout->addWidget(composerColumn);

    m_frame.setSingleShot(true);
    m_frame.setInterval(frameMs);
    connect(&m_frame, &QTimer::timeout, this, &ChatView::onFrame);
    // The message list follows the state's changes at most once per frame; a hidden view waits.
    using C = AppState::Change;
    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->setMinimumInterval(frameMs);
    binding->followChanges(&state, &AppState::changed,
                           C::conversation | C::run | C::preferences | C::dashboards);
    // A streamed event changes one message: only its row is brought up to date, once per frame
    // paced by what laying it out costs (the list's own pacing, apart from the binding).
    connect(&state, &AppState::messageChanged, this, [this](const ChatMessagePtr& message) {
        if (!m_streamed.contains(message)) m_streamed.append(message);
        scheduleRefresh();
    });
    connect(m_list, &MessageList::rowResized, this, &ChatView::autoscroll);
    connect(&state, &AppState::scrollCommands, this,
            [this](const QString& where) { scrollToEnd(where == QLatin1String("top")); });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatView::onScroll);
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChatView::onRangeChanged);
    connect(m_list, &MessageList::selectionChanged, this, [this](const QString& text) {
        std::optional<QString> selection;
        if (!text.isEmpty()) selection = text;
        if (selection == m_lastSelection) return;
        m_lastSelection = selection;
        m_state.setSelectedText(selection);
    });
    ui::followTheme(this, [this] {
        ui::tint(m_composer, QPalette::WindowText, KeltoThemeX::tokens().textMuted);
        m_stale = true;
        scheduleRefresh();
    });
    refresh();
}

void ChatView::scheduleRefresh() {
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    if (!m_frame.isActive()) m_frame.start();
}

void ChatView::onFrame() {
    if (m_stale) {
        refresh();
        return;
    }
    QElapsedTimer cost;
    cost.start();
    const ChatMessageList streamed = std::exchange(m_streamed, {});
    for (const ChatMessagePtr& message : streamed)
        m_list->updateMessage(message);
    autoscroll();
    // A long answer costs more to lay out with every frame; the next streamed frame waits long
    // enough that laying it out takes at most a quarter of the time.
    m_frame.setInterval(int(qBound(qint64(frameMs), 3 * cost.elapsed(), qint64(maxStreamFrameMs))));
}

void ChatView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale) scheduleRefresh();
}

void ChatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The breakpoints follow the window at once, so no frame shows the old layout.
    refresh();
}

void ChatView::refresh() {
    m_frame.stop();
    m_frame.setInterval(frameMs);
    m_stale = false;
    m_streamed.clear();
    ChatViewState view = ChatViewState::read(m_state);
    view.rows.windowWidth = window()->width();
    view.rows.state = &m_state;
    m_state.setViewport(QSizeF(window()->size()));
    // Another thread (or the first one) opens at its end, whatever the last one's position was.
    const ChatMessagePtr first = view.messages.isEmpty() ? nullptr : view.messages.first();
    if (first != m_firstShown) {
        m_firstShown = first;
        m_showJump = false;
    }
    if (view.messages.isEmpty()) {
        showEmptyState(view);
        m_list->setMessages({}, view.rows);
        m_layers->setCurrentWidget(m_empty);
    } else {
        // What the empty page held (the life overview, the ring of a history on its way) goes
        // once a conversation shows: the next empty page starts afresh. Later, as the change may
        // come from inside it.
        if (m_emptyContent) {
            m_emptyContent->hide();
            m_emptyContent->deleteLater();
            m_emptyContent = nullptr;
        }
        m_layers->setCurrentWidget(m_list);
        m_list->setMessages(view.messages, view.rows);
        autoscroll();
        onRangeChanged();
    }
    m_jump->setVisible(m_showJump && !view.messages.isEmpty());
    m_dropOverlay->setVisible(m_dragHover);
    placeOverlays();
}

void ChatView::showEmptyState(const ChatViewState& view) {
    const QString kind = view.historyLoading      ? QStringLiteral("historyLoading")
                         : !view.dashboardsLoaded ? QStringLiteral("dashboardsBlank")
                         : view.hasDashboards     ? QStringLiteral("life360")
                                                  : QStringLiteral("dashboardsHint");
    if (m_emptyContent && m_emptyContent->objectName() == kind) return;
    auto* scroll = static_cast<QScrollArea*>(m_empty);
    QWidget* page = scroll->widget();
    delete m_emptyContent;
    // A fresh page starts at its top, wherever the one before it was scrolled to.
    scroll->verticalScrollBar()->setValue(0);
    const int margin = ChatColumn::sideMargin(window()->width());
    m_emptyColumn->setContentsMargins(margin, 12, margin, 12);
    if (kind == QLatin1String("historyLoading")) {
        // A thread's history on its way: a ring where its messages will be.
        m_emptyContent = new QWidget(page);
        m_emptyContent->setFixedHeight(240);
        auto* ringRow = new QVBoxLayout(m_emptyContent);
        auto* ring = new BusyRing(28, m_emptyContent);
        ring->setObjectName(QStringLiteral("historyRing"));
        ring->setAccessibleName(QStringLiteral("Loading the conversation"));
        ringRow->addWidget(ring, 0, Qt::AlignCenter);
    } else if (kind == QLatin1String("dashboardsBlank")) {
        m_emptyContent = new QWidget(page);
        m_emptyContent->setFixedHeight(240);
    } else if (kind == QLatin1String("life360")) {
        m_emptyContent = m_opener.lifeOverview(page);
    } else {
        auto* hint = new ui::PlainLabel(
            QStringLiteral("Your dashboards appear here as soon as the first record lands — "
                           "upload a statement or a policy, or just ask in the chat."),
            page);
        hint->setWordWrap(true);
        hint->setFont(ui::textFont(14));
        ui::themedTextColor(hint, ui::ink(&KeltoTokens::textMuted));
        m_emptyContent = hint;
    }
    m_emptyContent->setObjectName(kind);
    m_emptyContent->setMaximumWidth(1240);
    // The overview's height follows its width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(m_emptyContent->sizePolicy().hasHeightForWidth());
    m_emptyContent->setSizePolicy(policy);
    m_emptyColumn->addWidget(m_emptyContent);
}

void ChatView::onScroll() {
    // Positions passed through while rows are measured and placed are not the user's.
    if (m_list->laying()) return;
    QScrollBar* bar = m_list->verticalScrollBar();
    const bool show = bar->maximum() - bar->value() > followDistance;
    if (show == m_showJump) return;
    m_showJump = show;
    m_jump->setVisible(m_showJump && m_list->count() > 0);
}

void ChatView::onRangeChanged() {
    // Following is decided by scrolling; a change of the end alone can only bring it back.
    if (!m_showJump) return;
    QScrollBar* bar = m_list->verticalScrollBar();
    if (bar->maximum() - bar->value() > followDistance) return;
    m_showJump = false;
    m_jump->hide();
}

void ChatView::autoscroll() {
    // A jump, never an animation, so a fast stream of tokens queues nothing.
    if (m_showJump || m_list->count() == 0) return;
    if (m_scroll && m_scroll->state() == QAbstractAnimation::Running) return;
    // Rows built on the way measure themselves and move the end; a few rounds settle it.
    QScrollBar* bar = m_list->verticalScrollBar();
    for (int round = 0; round < 4 && bar->value() != bar->maximum(); ++round)
        bar->setValue(bar->maximum());
}

void ChatView::scrollToEnd(bool top) {
    if (m_list->count() == 0) return;
    QScrollBar* bar = m_list->verticalScrollBar();
    if (m_scroll) m_scroll->stop();
    if (!top && bar->value() == bar->maximum()) {
        // Already there: nothing to animate, following simply resumes.
        onScroll();
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(top ? 0 : bar->maximum());
    // Rows built on the way measure themselves and move the end; the animation ends where the end is.
    if (!top) {
        connect(bar, &QScrollBar::rangeChanged, animation,
                [animation](int, int end) { animation->setEndValue(end); });
        // The end can still move during the last step; the list ends where the end is.
        connect(animation, &QAbstractAnimation::finished, this, [this] {
            QScrollBar* end = m_list->verticalScrollBar();
            end->setValue(end->maximum());
            onScroll();
            autoscroll();
        });
    }
    m_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChatView::placeOverlays() {
    m_jump->move(m_area->width() - 20 - m_jump->width(), m_area->height() - 12 - m_jump->height());
    m_jump->raise();
    m_dropOverlay->setGeometry(m_area->rect());
    m_dropOverlay->raise();
}

bool ChatView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize) placeOverlays();
    return QWidget::eventFilter(watched, event);
}
