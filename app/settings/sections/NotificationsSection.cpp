/*
 * Shows the notification settings: how often the agent writes unasked, the phone used for WhatsApp
 * and calls, and the delivery channels of each topic. Catalogue lists, preferences and the phone
 * record are read into one plain snapshot, and the widgets are touched only when it differs from
 * the snapshot shown last. Choices travel the other way: a drop-down or a channel menu writes a
 * preference in AppState, and the page shows the result on its next refresh(). A channel that
 * needs a phone takes a detour through the phone dialog before its preference is written.
 */
#include "SettingsSections.h"

#include "settings/blocks/PrefControls.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SDropdown.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/sections/PhoneDialog.h"
#include "state/Catalogue.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/LabelText.h"
#include "ui/MoreLine.h"
#include "ui/PlainLabel.h"
#include "ui/RowText.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Compared by value as part of the view's snapshot, so a renamed channel or a changed phone
// requirement is enough to repaint the pickers.
struct Channel {
    QString id;
    QString title; // the id when the channel has no title
    bool needsPhone = false;
    bool operator==(const Channel&) const = default;
};

// The texts are already cut to row length when they get here. A topic without a description keeps
// none rather than an empty text, and its row then gets no subtitle.
struct Topic {
    QString id;
    QString title;
    std::optional<QString> description;
    bool operator==(const Topic&) const = default;
};

// The id is what the preference stores, the title is the drop-down's entry, and the description
// becomes the row's subtitle while this level is the stored one.
struct Level {
    QString id;
    QString title;
    QString description;
    bool operator==(const Level&) const = default;
};

// Turns a missing text into an empty one. Where absence has a meaning of its own, as with a
// topic's description, the caller uses json::textOrNone directly.
QString textOf(const Json& map, const char* key) {
    return json::textOrNone(map, key).value_or(QString());
}

// The catalogue's lists are short: a menu, a drop-down or a row each for the first few dozen
// entries; the rest are counted in `more`.
QList<Channel> channelsOf(const AppState& state, qsizetype* more = nullptr) {
    QList<Channel> out;
    for (const Json& map : catalogue::notificationChannels(state)) {
        // `more` is added to and not set, so the caller must start it at zero. With three channels
        // beyond ui::shownEntries it grows by 3.
        if (out.size() == ui::shownEntries) {
            if (more) ++*more;
            continue;
        }
        const QString id = json::optAnyText(map, "id").value_or(QString());
        const QString title = json::textOrNone(map, "title").value_or(id);
        out.append({id, ui::rowText(title), json::onlyTrue(map, "needs_phone")});
    }
    return out;
}

// A missing key or a value that is not an array gives an empty list. Items that are not objects
// are skipped before the size check, so they neither take a place nor add to `more`.
QList<Json> listOf(const AppState& state, const char* key, qsizetype* more = nullptr) {
    QList<Json> out;
    if (const Json* list = json::find(state.catalogue(), key); list && list->is_array())
        for (const Json& item : *list) {
            if (!item.is_object()) continue;
            if (out.size() < ui::shownEntries)
                out.append(item);
            else if (more)
                ++*more;
        }
    return out;
}

// The title of the first channel with `id`, or the id itself.
QString titleOf(const QList<Channel>& channels, const QString& id) {
    // An id that is not among `channels`, such as a stored one the catalogue no longer lists or
    // one past the shown entries, is displayed as the raw id.
    for (const Channel& channel : channels)
        if (channel.id == id) return channel.title.isEmpty() ? id : channel.title;
    return id;
}

// The flag alone is not enough: a record marked verified whose number is missing or empty counts
// as not verified.
bool phoneVerified(const AppState& state) {
    const auto& phone = state.phone();
    return phone && phone->phone && !phone->phone->isEmpty() && phone->verified;
}

// `_ChannelPicker`: the selected channels' titles (or "Off") with an expand icon; a click opens a
// menu of every channel with a tick on the selected ones, and choosing one asks for its toggle.
// Children: "channelPickerLabel"; the menu "channelMenu" with one action per channel (its id in the
// action's data).
class ChannelPicker : public QWidget {
public:
    // `toggle` is only stored. The picker does not change its own selection on a click; label and
    // ticks follow when the owner calls showSelection() with the new preference.
    ChannelPicker(std::function<void(const QString& id)> toggle, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_toggle(std::move(toggle))
        , m_label(new ui::PlainLabel(this))
        , m_icon(new ui::PlainLabel(this)) {
        setObjectName(QStringLiteral("channelPicker"));
        setCursor(Qt::PointingHandCursor);
        // A plain QWidget takes no keyboard focus by default, and without it keyPressEvent() would
        // not get the keys that open the menu.
        setFocusPolicy(Qt::StrongFocus);
        ui::setFocusShape(this, QMargins(), 8);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 4, 4, 4);
        line->setSpacing(4);
        m_label->setObjectName(QStringLiteral("channelPickerLabel"));
        m_label->setFont(ui::textFont(14));
        line->addWidget(m_label);
        m_icon->setFixedSize(18, 18);
        line->addWidget(m_icon);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
    }

    // Titles appear in the order of `selected`, which is the stored order and not the catalogue's.
    // The channels and their surplus count are kept for the next openMenu().
    void showSelection(const QStringList& selected, const QList<Channel>& channels, qsizetype moreChannels) {
        m_selected = selected;
        m_channels = channels;
        m_moreChannels = moreChannels;
        // One line: the titles that fit on it.
        QString titles;
        for (const QString& id : selected) {
            // Checked before a title is added, so the text can run past the limit by its last
            // title; rowText() does the final cut. The check keeps a long stored list from
            // building a text nobody sees.
            if (titles.size() > ui::lineChars) break;
            titles += (titles.isEmpty() ? QString() : QStringLiteral(", ")) + titleOf(channels, id);
        }
        m_label->setText(titles.isEmpty() ? QStringLiteral("Off") : ui::rowText(titles));
        // The picker itself carries no text, so a screen reader would otherwise have no selection
        // to announce.
        setAccessibleName(m_label->text());
    }
    QString label() const { return m_label->text(); }

    // Builds a new menu from the last showSelection() on each call. popup() returns at once, so
    // the returned pointer is good only until the menu closes and is deleted.
    QMenu* openMenu() {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("channelMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const Channel& channel : m_channels) {
            // Looked up by id instead of taken from channel.title, so an empty title falls back to
            // the id. QAction treats an ampersand in its text as a mnemonic mark, which a
            // catalogue title may contain.
            QAction* action = menu->addAction(ui::literalLabel(titleOf(m_channels, channel.id)));
            action->setCheckable(true);
            // Qt flips the tick of a checkable action when it is triggered, but this menu goes
            // away on close. The next one takes its ticks from m_selected, so a choice that was
            // not stored does not stay ticked.
            action->setChecked(m_selected.contains(channel.id));
            action->setData(channel.id);
            connect(action, &QAction::triggered, this, [this, menu, id = channel.id] {
                menu->close();
                // Calls a local copy, so the function object survives even if the toggle ends in
                // this picker being deleted. An empty function is skipped.
                if (const auto toggle = m_toggle) toggle(id);
            });
        }
        if (m_moreChannels > 0)
            menu->addAction(
                    ui::moreText(m_moreChannels, QStringLiteral("channel"), QStringLiteral("channels")))
                ->setEnabled(false);
        // The point (0, height()) is the picker's lower left corner, so the menu opens directly
        // below it.
        menu->popup(mapToGlobal(QPoint(0, height())));
        return menu;
    }

protected:
    // The base handler is not called, so the press stays accepted and does not travel on to the
    // row behind, whichever button it was.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) openMenu();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Down) {
            openMenu();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_label, t.text);
        // The icon is a pixmap rendered in a theme colour and for one pixel ratio, so it has to be
        // made again when the theme changes.
        m_icon->setPixmap(
            ui::iconPixmap(QStringLiteral("expand_more"), t.textSecondary, 18, devicePixelRatioF()));
    }

    std::function<void(const QString&)> m_toggle;
    QLabel* m_label;
    QLabel* m_icon;
    QStringList m_selected;
    QList<Channel> m_channels;
    qsizetype m_moreChannels = 0;
};

// Everything the page shows, as plain values, so that one comparison tells refresh() whether there
// is anything to do. `selected` runs parallel to `topics`: entry i holds the channels of topic i.
struct NotificationsViewState {
    QList<Level> levels;
    QString proactivity; // the dropdown's value
    QString proactivityNote;
    bool hasPhone = false; // a phone record exists
    std::optional<QString> number;
    bool verified = false;
    bool whatsappEnabled = false;
    QList<Topic> topics;
    qsizetype moreTopics = 0;
    QList<QStringList> selected; // per topic
    QList<Channel> channels;
    qsizetype moreChannels = 0;

    static NotificationsViewState read(const AppState& state) {
        NotificationsViewState out;
        // No counter is passed here, so levels past the shown entries are left out without a
        // "more" line.
        for (const Json& map : listOf(state, "proactivity_levels"))
            out.levels.append({json::optAnyText(map, "id").value_or(QString()),
                               ui::rowText(textOf(map, "title")),
                               ui::rowText(textOf(map, "description"), 4)});
        const QString stored = state.pref(prefs::proactivity);
        // The stored level counts only if the catalogue lists it. If "high" is stored and only
        // "normal" and "low" are listed, the drop-down shows "normal", the note stays empty even
        // if "normal" has a description, and the preference is left as it is.
        out.proactivity = QStringLiteral("normal");
        for (const Level& level : out.levels)
            if (level.id == stored) {
                out.proactivity = stored;
                out.proactivityNote = level.description;
                break;
            }
        if (const auto& phone = state.phone()) {
            out.hasPhone = true;
            if (phone->phone && !phone->phone->isEmpty()) out.number = phone->phone;
            out.verified = phone->verified;
            out.whatsappEnabled = phone->whatsappEnabled;
        }
        for (const Json& map : listOf(state, "notification_topics", &out.moreTopics)) {
            const std::optional<QString> description = json::textOrNone(map, "description");
            Topic topic{json::optAnyText(map, "id").value_or(QString()), ui::rowText(textOf(map, "title"), 2),
                        description ? std::optional<QString>(ui::rowText(*description, 4)) : std::nullopt};
            // Must come before the move below, because it still reads topic.id. Appending to both
            // lists in the same pass keeps their indexes matched.
            out.selected.append(state.pref(prefs::topicChannels(topic.id)));
            out.topics.append(std::move(topic));
        }
        out.channels = channelsOf(state, &out.moreChannels);
        return out;
    }
    bool operator==(const NotificationsViewState&) const = default;
};

class NotificationsView : public SectionView {
public:
    explicit NotificationsView(AppState& state)
        : SectionView(state, {AppState::Change::preferences, AppState::Change::phone}) {
        setObjectName(QStringLiteral("notificationsSection"));
        column()->addWidget(new SHeader(
            QStringLiteral("Notifications"),
            QStringLiteral("Reminders escalate: alarm → push → WhatsApp → call, until you tap Done."), this));

        // Starts without options; the refresh() at the end of the constructor fills them. The
        // lambda writes this->state() because the constructor's parameter hides the method of that
        // name.
        m_level = new SDropdown(QStringLiteral("normal"), {},
                                [this](const QString& id) { this->state().setPref(prefs::proactivity, id); });
        m_level->setObjectName(QStringLiteral("notificationsProactivity"));
        m_levelRow = new SRow(
            {.title = QStringLiteral("Proactive messages"), .trailing = m_level, .divider = true}, this);
        column()->addWidget(m_levelRow);

        m_phoneNote =
            new ui::PlainLabel(QStringLiteral("WhatsApp delivery is not enabled on this server yet"));
        m_phoneNote->setObjectName(QStringLiteral("notificationsPhoneNote"));
        m_phoneNote->setFont(ui::textFont(13));
        m_phoneNote->setWordWrap(true);
        m_phoneButton =
            new SButton(QStringLiteral("Add number"), [this] { showPhoneDialog(this, this->state()); });
        m_phoneButton->setObjectName(QStringLiteral("notificationsPhoneButton"));
        m_phoneRow = new SRow({.title = QStringLiteral("Phone for WhatsApp & calls"),
                               .subtitle = QStringLiteral("Add number"),
                               .extra = m_phoneNote,
                               .trailing = m_phoneButton,
                               .divider = true},
                              this);
        m_phoneRow->setObjectName(QStringLiteral("notificationsPhone"));
        column()->addWidget(m_phoneRow);

        auto* chat = settings::prefSwitch(state, prefs::whatsappChat);
        chat->setObjectName(QStringLiteral("notificationsWhatsappChat"));
        column()->addWidget(new SRow(
            {.title = QStringLiteral("Chat on WhatsApp"),
             .subtitle = QStringLiteral("Write to the business number from your verified phone and the agent "
                                        "answers there — same tools, same approvals (as buttons)."),
             .trailing = chat,
             .divider = true},
            this));

        m_topicsBox = new QWidget(this);
        m_topics = new QVBoxLayout(m_topicsBox);
        m_topics->setContentsMargins(0, 0, 0, 0);
        m_topics->setSpacing(0);
        m_topicRows = KeyedRows(m_topics);
        m_moreTopics = new ui::MoreLine(QStringLiteral("notificationsMoreTopics"), QStringLiteral("topic"),
                                        QStringLiteral("topics"), m_topicsBox);
        m_topics->addWidget(m_moreTopics);
        column()->addWidget(m_topicsBox);
        m_loading = new SEmpty(QStringLiteral("Loading…"), this);
        m_loading->setObjectName(QStringLiteral("notificationsLoading"));
        column()->addWidget(m_loading);

        ui::followTheme(this, [this] { ui::setTextColor(m_phoneNote, KeltoThemeX::tokens().textMuted); });
        ui::setTextColor(m_phoneNote, KeltoThemeX::tokens().textMuted);
        // Last, because it touches the widgets created above. A virtual call in a constructor runs
        // this class's own version, which is the one wanted.
        refresh();
    }

protected:
    void refresh() override {
        // Stands before the early return, so each refresh asks for the phone record until it is
        // loaded, even when nothing visible has changed.
        if (!state().phoneLoaded()) state().loadPhone();
        NotificationsViewState now = NotificationsViewState::read(state());
        // m_shown is empty on the first call, so the first paint is not skipped.
        if (m_shown && *m_shown == now) return;

        m_levelRow->setVisible(!now.levels.isEmpty());
        SDropdown::Options options;
        for (const Level& level : now.levels)
            options.append({level.id, level.title});
        m_level->setOptions(options);
        m_level->setCurrent(now.proactivity);
        m_levelRow->setSubtitle(now.proactivityNote.isEmpty() ? std::nullopt
                                                              : std::optional<QString>(now.proactivityNote));

        // The number decides before the flag: without one the row offers "Add number" even if the
        // record says verified. With one, the subtitle is the number plus "Verified" or "Not
        // verified", and the button reads "Verified" or "Verify".
        if (!now.number) {
            m_phoneRow->setSubtitle(QStringLiteral("Add number"));
            m_phoneButton->setLabel(QStringLiteral("Add number"));
        } else {
            m_phoneRow->setSubtitle(
                *now.number + QStringLiteral(" · ") +
                (now.verified ? QStringLiteral("Verified") : QStringLiteral("Not verified")));
            m_phoneButton->setLabel(now.verified ? QStringLiteral("Verified") : QStringLiteral("Verify"));
        }
        // Needs an existing record, so the note does not claim that WhatsApp is off before
        // anything is known about the phone.
        m_phoneNote->setVisible(now.hasPhone && !now.whatsappEnabled);

        // A changed selection alone leaves the rows in place and only updates the pickers below.
        // This compares with the old m_shown, so it has to run before the move at the end.
        if (!m_shown || m_shown->topics != now.topics) showTopics(now.topics);
        // Runs after showTopics(), since a new picker gets its first label here. The loop stops at
        // the shorter of the two lists.
        for (qsizetype i = 0; i < m_pickers.size() && i < now.selected.size(); ++i)
            m_pickers[i]->showSelection(now.selected[i], now.channels, now.moreChannels);
        m_moreTopics->setMore(now.moreTopics);
        m_loading->setVisible(now.topics.isEmpty());
        m_shown = std::move(now);
    }

private:
    void showTopics(const QList<Topic>& topics) {
        QStringList ids;
        for (const Topic& topic : topics)
            ids << topic.id;
        // The last row has no divider: with three ids, index 1 gives 2 < 3 and a line, index 2
        // gives 3 < 3 and none.
        const auto divider = [&](const QString& id) { return ids.indexOf(id) + 1 < ids.size(); };
        // Only for an id out of `ids`; any other would give index -1. Both helpers refer to locals
        // of this call, so nothing that outlives it may hold them, which is why the picker's
        // callback captures just the id by value.
        const auto topic = [&](const QString& id) { return topics[ids.indexOf(id)]; };
        m_topicRows.sync(
            ids,
            [&](const QString& id) {
                // The object name set on the picker is the key by which it is found again below,
                // so the two must stay alike.
                auto* picker = new ChannelPicker([this, id](const QString& channel) { toggle(id, channel); });
                picker->setObjectName(QStringLiteral("channelPicker_") + id);
                auto* row = new SRow({.title = topic(id).title,
                                      .subtitle = topic(id).description,
                                      .trailing = picker,
                                      .divider = divider(id)},
                                     m_topicsBox);
                row->setObjectName(QStringLiteral("notificationsTopic_") + id);
                return row;
            },
            [&](SRow* row, const QString& id) {
                row->setTitle(topic(id).title);
                row->setSubtitle(topic(id).description);
                row->setDivider(divider(id));
            });
        // Collected anew after every sync, because a removed row takes its picker with it and an
        // old pointer would dangle. ChannelPicker declares no Q_OBJECT, so findChild() searches
        // for a QWidget by name and the cast relies on that name.
        m_pickers.clear();
        for (const QString& id : m_topicRows.keys())
            m_pickers.append(static_cast<ChannelPicker*>(
                m_topicRows.row(id)->findChild<QWidget*>(QStringLiteral("channelPicker_") + id)));
    }

    // Removes a selected channel, or adds one at the end; a channel that needs a phone is added only
    // after a number was verified for it.
    void toggle(const QString& topicId, const QString& channelId) {
        // Starts from the stored preference and not from the picker's copy. With "push, email"
        // stored, toggling "push" leaves "email", and toggling "call" then gives "email, call".
        const PrefKey<QStringList> key = prefs::topicChannels(topicId);
        QStringList next = state().pref(key);
        if (next.removeAll(channelId) > 0) {
            state().setPref(key, next);
            return;
        }
        // A channel that is not among the shown entries counts as one that needs no phone.
        bool needsPhone = false;
        for (const Channel& channel : channelsOf(state()))
            if (channel.id == channelId) {
                needsPhone = channel.needsPhone;
                break;
            }
        next.append(channelId);
        if (!needsPhone || phoneVerified(state())) {
            state().setPref(key, next);
            return;
        }
        // The page can be gone before the phone dialog ends, hence the guarded pointer. Cancelling
        // or failing to verify leaves the preference untouched.
        QPointer<NotificationsView> self(this);
        showPhoneDialog(this, state(), [self, key, next](bool verified) {
            if (self && verified) self->state().setPref(key, next);
        });
    }

    SDropdown* m_level;
    SRow* m_levelRow;
    QLabel* m_phoneNote;
    SButton* m_phoneButton;
    SRow* m_phoneRow;
    QWidget* m_topicsBox;
    QVBoxLayout* m_topics;
    // Without a layout until the constructor has made m_topics and assigns the real one.
    KeyedRows m_topicRows{nullptr};
    ui::MoreLine* m_moreTopics;
    // In row order, matching the snapshot's `selected`. The rows own the pickers; this list only
    // refers to them.
    QList<ChannelPicker*> m_pickers;
    SEmpty* m_loading;
    // The snapshot the widgets currently show; none before the first refresh().
    std::optional<NotificationsViewState> m_shown;
};

} // namespace

// The view is created without a parent on each call of the function, so the caller has to take
// ownership.
SettingsSection notificationsSection() {
    return {QStringLiteral("notifications"), QStringLiteral("Notifications"),
            QStringLiteral("notifications_none"),
            QStringLiteral(
                "push email tasks goals reminders watches approvals health money family marketing tips"),
            [](AppState& state) -> QWidget* { return new NotificationsView(state); }};
}
