#include "MessageRow.h"

#include "ChatColumn.h"
#include "UserBubble.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Texts.h"
#include "widgets/Avatar3D.h"
#include "widgets/SpecialistFull.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace {

using Part = MessageRow::Part;
using PartSpec = MessageRow::PartSpec;

// The plain badge shown when portraits are switched off: a circle with a small sparkle.
class AvatarBadge : public QWidget {
public:
    explicit AvatarBadge(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("avatarBadge"));
        setFixedSize(MessageRow::badgeSize, MessageRow::badgeSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.border, 1));
        p.setBrush(t.bg);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const QPixmap sparkle =
            ui::iconPixmap(QStringLiteral("auto_awesome"), t.accent, 14, devicePixelRatioF());
        p.drawPixmap(QRectF(7, 7, 14, 14), sparkle, QRectF(sparkle.rect()));
    }
};

// A text part of the row. Parts whose own views are built elsewhere show a short plain summary
// in one of these until their view takes the slot.
class PartLabel : public QLabel {
public:
    PartLabel(Part part, QWidget* parent)
        : QLabel(parent)
        , m_part(part) {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        if (part == Part::answer || part == Part::userBubble || part == Part::ack)
            setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (part == Part::userBubble) setAlignment(Qt::AlignRight | Qt::AlignTop);
        restyle(false);
        connect(KeltoThemeX::instance(), &KeltoThemeX::changed, this, [this] { restyle(m_bodyAck); });
    }

    // An acknowledgement without an answer stands in for it, in the answer's style.
    void restyle(bool bodyAck) {
        m_bodyAck = bodyAck;
        const auto& t = KeltoThemeX::tokens();
        QColor color = t.textMuted;
        int px = 13;
        switch (m_part) {
        case Part::answer:
        case Part::userBubble:
            color = t.text;
            px = 16;
            break;
        case Part::ack:
            color = bodyAck ? t.text : t.textMuted;
            px = bodyAck ? 15 : 12;
            break;
        case Part::error:
            color = t.danger;
            break;
        default:
            break;
        }
        setFont(ui::textFont(px));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        setPalette(palette);
    }

private:
    Part m_part;
    bool m_bodyAck = false;
};

QString count(const char* what, qsizetype n) {
    return QString::fromLatin1(what) + QStringLiteral(" · ") + QString::number(n);
}

QString jsonText(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key)) return {};
    return ui::valueText(map[key]);
}

// What a slot shows; the same content leaves the slot untouched.
QString partContent(const PartSpec& spec, const ChatMessage& m, bool isLast) {
    switch (spec.part) {
    case Part::userBubble:
        return m.text() + (m.edited ? QStringLiteral("\x01edited") : QString());
    case Part::answer:
        return m.text();
    case Part::ack:
        return m.ackText.value_or(QString()) + (m.text().isEmpty() ? QStringLiteral("\x01") : QString());
    case Part::steps:
        return count("Steps", m.steps.size());
    case Part::reasoning:
        return QStringLiteral("Reasoning · ") + QString::number(m.reasoning.size());
    case Part::background:
        return QStringLiteral("Working in the background");
    case Part::browser:
        return count("Browser", m.browserSteps.size()) +
               (m.browserDone ? QStringLiteral(" · done") : QString()) +
               (m.browserFailed ? QStringLiteral(" · failed") : QString());
    case Part::plan:
        return count("Plan", m.todos.size());
    case Part::card: {
        const CardData& card = m.cards.at(spec.index);
        return QStringLiteral("Card · ") + card.kind +
               (card.interactive ? QString() : QStringLiteral(" · inert"));
    }
    case Part::typing:
        return QStringLiteral("…");
    case Part::scheduled:
        return QStringLiteral("Scheduled · ") + jsonText(m.workItems.at(spec.index), "type");
    case Part::inputRequest: {
        const Json& r = m.inputRequests.at(spec.index);
        return QStringLiteral("Input request · ") + jsonText(r, "title") +
               (r.is_object() && r.value("answered", false) == true ? QStringLiteral(" · answered")
                                                                    : QString());
    }
    case Part::connect:
        return QStringLiteral("Connect · ") + QString::number(spec.index + 1);
    case Part::links:
        return m.links.join(QLatin1Char(' '));
    case Part::note:
        return m.actionNotes.at(spec.index);
    case Part::sentinel:
        return count("Sentinel", m.sentinelFlags.size());
    case Part::approval:
        return QStringLiteral("Approval") +
               (m.approval->decision ? QStringLiteral(" · ") + *m.approval->decision : QString()) +
               ((isLast || !m.approval->decision) ? QString() : QStringLiteral(" · inert"));
    case Part::error:
        return m.error.value_or(QString());
    case Part::actions:
        return QStringLiteral("Answer actions") + (m.rating ? QStringLiteral(" · ") + *m.rating : QString());
    case Part::followups: {
        QStringList labels;
        for (const Followup& f : m.followups)
            labels << f.label;
        return labels.join(QStringLiteral(" · "));
    }
    }
    return {};
}

// The one place where a part's view is made; views built elsewhere replace the stand-ins here.
QWidget* makePartView(const PartSpec& spec, QWidget* parent) {
    const RowContext& context = static_cast<MessageRow*>(parent)->context();
    if (spec.part == Part::userBubble && context.state) {
        auto* bubble = new UserBubble(*context.state, parent);
        auto* row = static_cast<MessageRow*>(parent);
        QObject::connect(bubble, &UserBubble::selectionChanged, row, &MessageRow::selectionChanged);
        QObject::connect(bubble, &UserBubble::heightChanged, row, &MessageRow::partResized);
        return bubble;
    }
    auto* view = new PartLabel(spec.part, parent);
    view->setObjectName(MessageRow::partName(spec.part));
    return view;
}

// Brings a part's view up to date with its content.
void fillPartView(QWidget* view, const PartSpec& spec, const ChatMessage& m, const QString& content,
                  bool interactive) {
    if (auto* bubble = qobject_cast<UserBubble*>(view)) {
        bubble->setMessage(static_cast<MessageRow*>(view->parentWidget())->message());
        view->setProperty("interactive", interactive);
        return;
    }
    auto* label = static_cast<PartLabel*>(view);
    if (spec.part == Part::ack) {
        label->restyle(m.text().isEmpty());
        label->setText(m.ackText.value_or(QString()));
    } else {
        label->setText(content);
    }
    view->setProperty("interactive", interactive);
}

bool partInteractive(const PartSpec& spec, const ChatMessage& m, bool isLast) {
    if (spec.part == Part::card) return m.cards.at(spec.index).interactive;
    if (spec.part == Part::approval) return isLast || !m.approval->decision.has_value();
    return true;
}

} // namespace

QString MessageRow::partName(Part part) {
    switch (part) {
    case Part::userBubble:
        return QStringLiteral("userBubble");
    case Part::steps:
        return QStringLiteral("executionSteps");
    case Part::reasoning:
        return QStringLiteral("reasoningBlock");
    case Part::background:
        return QStringLiteral("backgroundNotice");
    case Part::browser:
        return QStringLiteral("browserStrip");
    case Part::plan:
        return QStringLiteral("todoList");
    case Part::card:
        return QStringLiteral("cardView");
    case Part::answer:
        return QStringLiteral("answerText");
    case Part::ack:
        return QStringLiteral("ackText");
    case Part::typing:
        return QStringLiteral("typingIndicator");
    case Part::scheduled:
        return QStringLiteral("scheduledCard");
    case Part::inputRequest:
        return QStringLiteral("inputRequestCard");
    case Part::connect:
        return QStringLiteral("connectCard");
    case Part::links:
        return QStringLiteral("linkButtons");
    case Part::note:
        return QStringLiteral("noteLine");
    case Part::sentinel:
        return QStringLiteral("sentinelNotice");
    case Part::approval:
        return QStringLiteral("approvalCard");
    case Part::error:
        return QStringLiteral("errorLine");
    case Part::actions:
        return QStringLiteral("answerActions");
    case Part::followups:
        return QStringLiteral("followupChips");
    }
    return {};
}

QList<PartSpec> MessageRow::partsFor(const ChatMessage& m, bool isLast) {
    QList<PartSpec> parts;
    if (m.role == Role::user) {
        parts.append({Part::userBubble});
        return parts;
    }
    const bool streaming = m.streaming;
    const bool hasAck = m.ackText && !m.ackText->isEmpty();
    auto each = [&](Part part, qsizetype n, int above, int below = 0) {
        for (int i = 0; i < int(n); ++i)
            parts.append({part, i, above, below});
    };
    if (streaming && m.textBlank()) parts.append({Part::steps});
    if (!m.reasoning.isEmpty()) parts.append({Part::reasoning, 0, 0, 10});
    if (m.inBackground && streaming) parts.append({Part::background, 0, 6, 6});
    if (!m.browserSteps.isEmpty()) parts.append({Part::browser});
    if (!m.todos.isEmpty()) parts.append({Part::plan});
    each(Part::card, m.cards.size(), 0, 12);
    if (!m.text().isEmpty()) parts.append({Part::answer});
    if (hasAck) parts.append({Part::ack, 0, 0, 8});
    if (streaming && m.text().isEmpty() && m.steps.isEmpty() && m.reasoning.isEmpty() && !hasAck)
        parts.append({Part::typing});
    each(Part::scheduled, m.workItems.size(), 10);
    each(Part::inputRequest, m.inputRequests.size(), 10);
    each(Part::connect, m.connectCards.size(), 10);
    if (!m.links.isEmpty()) parts.append({Part::links, 0, 8});
    each(Part::note, m.actionNotes.size(), 6);
    if (!m.sentinelFlags.isEmpty()) parts.append({Part::sentinel, 0, 8});
    if (m.approval) parts.append({Part::approval, 0, 12});
    if (m.error) parts.append({Part::error, 0, 8});
    if (!streaming && (!m.text().isEmpty() || !m.cards.isEmpty())) parts.append({Part::actions});
    if (!m.followups.isEmpty() && isLast && !streaming) parts.append({Part::followups, 0, 12});
    return parts;
}

MessageRow::MessageRow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("messageRow"));
}

QWidget* MessageRow::slot(Part part, int index) const {
    for (const Slot& s : m_slots)
        if (s.spec.part == part && s.spec.index == index) return s.view;
    return nullptr;
}

bool MessageRow::setMessage(const ChatMessagePtr& message, bool isLast, const RowContext& context) {
    bool changed = message != m_message || isLast != m_isLast || context != m_context;
    m_message = message;
    m_isLast = isLast;
    m_context = context;
    ChatMessage& m = *message;

    // Only the newest settled answer takes input on its cards.
    const bool cardsInteractive = isLast && !m.streaming;
    for (CardData& card : m.cards)
        card.interactive = cardsInteractive;

    const QList<PartSpec> specs = partsFor(m, isLast);
    QHash<quint64, Slot> old;
    for (const Slot& s : std::as_const(m_slots))
        old.insert(key(s.spec), s);
    QList<Slot> next;
    next.reserve(specs.size());
    for (const PartSpec& spec : specs) {
        Slot s = old.take(key(spec));
        if (!s.view) {
            s.view = makePartView(spec, this);
            s.view->installEventFilter(this);
            s.view->show();
            changed = true;
        }
        if (s.spec != spec) changed = true;
        s.spec = spec;
        QString content = partContent(spec, m, isLast);
        if (content != s.content || s.view->property("interactive").isNull()) {
            fillPartView(s.view, spec, m, content, partInteractive(spec, m, isLast));
            s.content = std::move(content);
            changed = true;
        }
        next.append(std::move(s));
    }
    for (const Slot& gone : std::as_const(old)) {
        delete gone.view;
        changed = true;
    }
    m_slots = std::move(next);
    if (syncAvatar(isLast, context)) changed = true;
    if (changed) {
        m_measuredWidth = -1;
        layoutParts();
    }
    return changed;
}

bool MessageRow::syncAvatar(bool isLast, const RowContext& context) {
    if (m_message->role == Role::user) {
        if (!m_avatar) return false;
        delete m_avatar;
        return true;
    }
    const bool wide = ChatColumn::wide(context.windowWidth);
    QString kind;
    int height = 0;
    if (context.avatars3d && isLast && wide) {
        kind = QStringLiteral("3d");
        height = Avatar3D::height;
    } else if (context.avatars) {
        kind = QStringLiteral("portrait");
        height = avatarHeight(wide, false);
    } else {
        kind = QStringLiteral("badge");
        height = badgeSize;
    }
    if (m_avatar && kind == m_avatarKind && height == m_avatarHeight) {
        if (auto* portrait = qobject_cast<SpecialistFull*>(m_avatar.data()))
            portrait->setCategory(m_message->category);
        return false;
    }
    delete m_avatar;
    if (kind == QLatin1String("3d"))
        m_avatar = new Avatar3D(m_message->category, this);
    else if (kind == QLatin1String("portrait"))
        m_avatar = new SpecialistFull(m_message->category, height, this);
    else
        m_avatar = new AvatarBadge(this);
    m_avatar->show();
    m_avatarKind = kind;
    m_avatarHeight = height;
    return true;
}

int MessageRow::avatarSpace() const {
    // The portrait beside the column in the narrow layout; it hangs left of it in the wide one.
    if (!m_avatar || ChatColumn::wide(m_context.windowWidth)) return 0;
    return m_avatar->width() + avatarGap;
}

QRect MessageRow::columnRect(int width) const {
    QRect content = ChatColumn::contentRect(QRect(0, 0, width, 0), m_context.windowWidth);
    content.setLeft(content.left() + avatarSpace());
    return content;
}

int MessageRow::heightForWidth(int width) const {
    if (width == m_measuredWidth) return m_measuredHeight;
    const QRect column = columnRect(width);
    int y = 0;
    for (const Slot& s : m_slots) {
        y += s.spec.above;
        y += s.view->hasHeightForWidth() ? s.view->heightForWidth(column.width())
                                         : s.view->sizeHint().height();
        y += s.spec.below;
    }
    const bool assistant = m_message && m_message->role == Role::assistant;
    const int padding = assistant ? rowPadding : 0;
    int tallest = y;
    // The avatar is never cut: a short answer is at least as tall as its portrait.
    if (m_avatar)
        tallest = qMax(tallest, m_avatar->height() + (m_avatarKind == QLatin1String("badge") ? badgeTop : 0));
    m_measuredWidth = width;
    m_measuredHeight = tallest + 2 * padding;
    return m_measuredHeight;
}

void MessageRow::partResized() {
    if (!m_message) return;
    const int before = m_measuredHeight;
    m_measuredWidth = -1;
    const int after = heightForWidth(width());
    layoutParts();
    if (after != before) Q_EMIT heightChanged();
}

void MessageRow::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void MessageRow::layoutParts() {
    if (!m_message) return;
    const QRect column = columnRect(width());
    const bool assistant = m_message->role == Role::assistant;
    int y = assistant ? rowPadding : 0;
    for (const Slot& s : std::as_const(m_slots)) {
        y += s.spec.above;
        const int h = s.view->hasHeightForWidth() ? s.view->heightForWidth(column.width())
                                                  : s.view->sizeHint().height();
        s.view->setGeometry(column.left(), y, column.width(), h);
        y += h + s.spec.below;
    }
    if (m_avatar) {
        const bool wide = ChatColumn::wide(m_context.windowWidth);
        const QRect content = ChatColumn::contentRect(QRect(0, 0, width(), 0), m_context.windowWidth);
        const int top = rowPadding + (m_avatarKind == QLatin1String("badge") ? badgeTop : 0);
        if (wide) {
            const qreal offset = hangingOffset(m_avatarKind == QLatin1String("3d"));
            m_avatar->move(qRound(content.left() + offset), top);
        } else {
            m_avatar->move(content.left(), top);
        }
    }
}

bool MessageRow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease) {
        if (auto* label = qobject_cast<QLabel*>(watched);
            label && label->textInteractionFlags() != Qt::NoTextInteraction)
            Q_EMIT selectionChanged(label->selectedText());
    }
    return QWidget::eventFilter(watched, event);
}
