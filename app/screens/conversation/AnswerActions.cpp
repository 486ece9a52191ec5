/*
 * Draws the actions under an answer: copy, read aloud, regenerate, two thumbs, a status word and a
 * comment box that opens below them. Clicks go to AppState, and the outcome is read back from the
 * shared message: a ViewBinding calls refresh() when the run state or this message's feedback or
 * status changes, so rate() doesn't touch the thumbs itself. applyTheme() colours the fixed icons
 * and ends in refresh(), which gives the first full drawing too. Opening or closing the comment
 * box is reported through heightChanged.
 */
#include "screens/conversation/AnswerActions.h"

#include "services/Speech.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes the button without its final icon; applyTheme() and refresh() set that, since the colour
// depends on the theme and the rating. The size here matches the iconPx they draw with.
QToolButton* smallButton(const QString& name, const QString& tip, QWidget* parent) {
    auto* button = IconButton::plain(name, tip, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(AnswerActions::iconPx, AnswerActions::iconPx));
    return button;
}

// The outlined thumb when the icon font has one; else the same glyph, told apart by its colour.
QString outlined(const QString& filled) {
    // For "thumb_up" the outlined name is "thumb_up_off_alt".
    const QString name = filled + QStringLiteral("_off_alt");
    return ui::hasIcon(name) ? name : filled;
}

} // namespace

AnswerActions::AnswerActions(AppState& state, ChatMessagePtr message, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_message(std::move(message)) {
    // The message parameter has been moved from by now, so the body uses m_message.
    setObjectName(QStringLiteral("answerActions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_copy = smallButton(QStringLiteral("copyAnswer"), QStringLiteral("Copy"), this);
    m_read = smallButton(QStringLiteral("readAloud"), QStringLiteral("Read aloud"), this);
    m_regenerate = smallButton(QStringLiteral("regenerate"), QStringLiteral("Regenerate"), this);
    m_good = smallButton(QStringLiteral("goodAnswer"), QStringLiteral("Good answer"), this);
    m_bad = smallButton(QStringLiteral("badAnswer"), QStringLiteral("Bad answer"), this);
    for (QToolButton* button : {m_copy, m_read, m_regenerate, m_good, m_bad})
        row->addWidget(button);
    m_status = new ui::PlainLabel(this);
    m_status->setObjectName(QStringLiteral("answerStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(ui::textFont(12));
    row->addSpacing(6);
    row->addWidget(m_status);
    row->addStretch(1);
    column->addLayout(row);

    m_comment = new QWidget(this);
    m_comment->setObjectName(QStringLiteral("commentBox"));
    m_comment->setMaximumWidth(commentMaxWidth);
    auto* comment = new QHBoxLayout(m_comment);
    comment->setContentsMargins(0, 4, 0, 4);
    comment->setSpacing(6);
    m_field = new QLineEdit(m_comment);
    m_field->setObjectName(QStringLiteral("commentField"));
    m_field->setPlaceholderText(QStringLiteral("What went wrong? (optional)"));
    m_field->setFont(ui::textFont(13));
    comment->addWidget(m_field, 1);
    auto* send = new QPushButton(QStringLiteral("Send"), m_comment);
    send->setObjectName(QStringLiteral("commentSend"));
    send->setFlat(true);
    send->setCursor(Qt::PointingHandCursor);
    send->setAutoDefault(false);
    comment->addWidget(send);
    auto* close = smallButton(QStringLiteral("commentClose"), QStringLiteral("Close"), m_comment);
    comment->addWidget(close);
    m_comment->hide();
    // Takes the width it gets, up to its maximum, from the left.
    column->addWidget(m_comment);

    connect(m_copy, &QToolButton::clicked, this, &AnswerActions::copy);
    connect(m_read, &QToolButton::clicked, this, &AnswerActions::readAloud);
    connect(m_regenerate, &QToolButton::clicked, this, [this] { m_state.regenerate(m_message); });
    connect(m_good, &QToolButton::clicked, this, [this] { rate(QStringLiteral("up")); });
    connect(m_bad, &QToolButton::clicked, this, [this] { rate(QStringLiteral("down")); });
    connect(m_field, &QLineEdit::returnPressed, this, &AnswerActions::sendComment);
    connect(send, &QPushButton::clicked, this, &AnswerActions::sendComment);
    connect(close, &QToolButton::clicked, this, [this] { setCommentOpen(false); });

    // Regenerate follows whether any run is live; the thumbs and the status follow this message.
    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->followChanges(&m_state, &AppState::changed, AppState::Change::run);
    binding->followMessage(&m_state, &AppState::messageChanged, m_message,
                           MessagePart::feedback | MessagePart::status);
    ui::followTheme(this, &AnswerActions::applyTheme);
    applyTheme();
}

// Has words for two states; any other status gives an empty string, which makes refresh() hide the
// label. An empty optional compares unequal to both texts, so it needs no test of its own.
QString AnswerActions::statusText(const std::optional<QString>& status) {
    if (status == QLatin1String("waiting_approval")) return QStringLiteral("Waiting for your decision");
    if (status == QLatin1String("cancelled")) return QStringLiteral("Stopped");
    return {};
}

void AnswerActions::refresh() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const auto& rating = m_message->rating;
    // An answer without a rating matches neither text, so both thumbs are drawn unselected; the
    // two flags can't both be true.
    const bool up = rating == QLatin1String("up");
    const bool down = rating == QLatin1String("down");
    m_good->setIcon(ui::icon(up ? QStringLiteral("thumb_up") : outlined(QStringLiteral("thumb_up")),
                             up ? t.accent : t.textMuted, iconPx));
    m_bad->setIcon(ui::icon(down ? QStringLiteral("thumb_down") : outlined(QStringLiteral("thumb_down")),
                            down ? t.accent : t.textMuted, iconPx));
    m_good->setProperty("selected", up);
    m_bad->setProperty("selected", down);
    // Nothing could be sent for an answer without a run.
    const bool rateable = m_message->runId.has_value();
    m_good->setEnabled(rateable);
    m_bad->setEnabled(rateable);
    m_regenerate->setEnabled(!m_state.live());
    const QString status = statusText(m_message->status);
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
}

void AnswerActions::applyTheme() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_copy->setIcon(ui::icon(QStringLiteral("content_copy"), t.textMuted, iconPx));
    m_read->setIcon(ui::icon(QStringLiteral("volume_up"), t.textMuted, iconPx));
    m_regenerate->setIcon(ui::icon(QStringLiteral("refresh"), t.textMuted, iconPx));
    // The close and send buttons have no members; they are found by the object names set in the
    // constructor, and a name changed in one place alone would leave its button unstyled.
    if (auto* close = m_comment->findChild<QToolButton*>(QStringLiteral("commentClose")))
        close->setIcon(ui::icon(QStringLiteral("close"), t.textMuted, iconPx));
    if (auto* send = m_comment->findChild<QPushButton*>(QStringLiteral("commentSend")))
        ui::setTextColor(send, t.accent);
    ui::setTextColor(m_status, t.textMuted);
    // The thumbs take their colours from the theme as well as the rating, so they must be drawn
    // again here.
    refresh();
}

void AnswerActions::copy() {
    // Turns null if the widget is destroyed before the callback comes. A failed copy shows no
    // toast.
    QPointer<AnswerActions> self(this);
    m_state.copyText(m_message->text(), [self](bool copied) {
        if (self && copied) ui::toast(self, QStringLiteral("Copied"));
    });
}

void AnswerActions::readAloud() {
    // Speech belongs to the whole state: if anything is being read, a click here stops it and
    // doesn't start this answer's text. speech() is tested for null first, and without it the
    // click goes on to readAloud().
    if (m_state.speech() && m_state.speech()->speaking())
        m_state.speech()->stop();
    else
        m_state.readAloud(m_message->text());
}

// A down rating is sent at once and not held back for a comment, so closing the box leaves the
// rating in place. An up rating closes the box first, as comments are sent with a down rating.
void AnswerActions::rate(const QString& rating) {
    const bool down = rating == QLatin1String("down");
    if (!down) setCommentOpen(false);
    m_state.sendFeedback(m_message, rating);
    if (down) setCommentOpen(true);
}

// The comment goes out as a further down feedback for the same message, after the plain one from
// rate(). The box closes either way, and a blank comment sends nothing more.
void AnswerActions::sendComment() {
    const QString comment = m_field->text().trimmed();
    setCommentOpen(false);
    if (comment.isEmpty()) return;
    m_state.sendFeedback(m_message, QStringLiteral("down"), comment);
    // Cleared after a send alone; text left behind by the close button is still there when the box
    // opens again.
    m_field->clear();
    ui::toast(this, QStringLiteral("Thanks for the note"));
}

// Keeps m_commentOpen, the box's visibility and heightChanged in step, so the box should be opened
// and closed through here. Asking for the state it already has emits nothing; a second click on
// the down thumb just moves the focus to the field.
void AnswerActions::setCommentOpen(bool open) {
    if (open == m_commentOpen) {
        if (open) m_field->setFocus();
        return;
    }
    m_commentOpen = open;
    m_comment->setVisible(open);
    if (open) m_field->setFocus();
    // The size hint has changed, so the layout is told before listeners react to the new height.
    updateGeometry();
    Q_EMIT heightChanged();
}
