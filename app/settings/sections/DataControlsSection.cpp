/*
 * Builds the data and privacy settings page and the dialogs it opens. The page is a column of
 * rows: some open a dialog, others ask for confirmation and then call the account service, and
 * each reports the outcome in a toast or by reloading a list. Preferences live in AppState and are
 * written through setPref; the view redraws from a compared snapshot when they change. The two
 * list dialogs share one template, which is given a loader, a key function and a row builder.
 * Everything here holds AppState by reference, so it has to outlive the views and dialogs.
 */
#include "SettingsSections.h"

#include "settings/SettingsPages.h"
#include "settings/SettingsWindow.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSwitch.h"
#include "settings/blocks/SettingsTexts.h"
#include "settings/sections/AccountDialogs.h"
#include "settings/sections/AccountKit.h"
#include "state/AccountDataCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown for any false result of the location request, whatever its cause.
const QString locationRefused =
    QStringLiteral("Location was not shared. Allow it in the address bar and try again.");

// The channels a marketing switch saves: push always, e-mail while the switch is on. The stored
// list is replaced whole, so other channels in it go.
QStringList marketingChannels(bool email) {
    return email ? QStringList{QStringLiteral("push"), QStringLiteral("email")}
                 : QStringList{QStringLiteral("push")};
}

// A dialog's heading: 18, semibold, wrapping.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setFont(ui::textFont(18, QFont::DemiBold));
    label->setWordWrap(true);
    // QLabel's automatic format would read a text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// "Improve the model for everyone": "Off" closes with offChosen, "On" with onChosen; any other
// way of closing gives no answer.
class ImproveDialog : public QDialog {
public:
    // improve() tells an answer from a plain close by these two codes, so neither may equal
    // QDialog::Rejected, which is the result of closing with Escape.
    static constexpr int offChosen = improveOff;
    static constexpr int onChosen = improveOn;

    explicit ImproveDialog(QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("improveDialog"));
        setWindowTitle(QStringLiteral("Improve the model for everyone"));
        setModal(true);
        setFixedWidth(460);
        auto* text = new ui::PlainLabel(
            QStringLiteral(
                "Allow anonymised transcripts to be reviewed when improving skills and prompts. Your "
                "connected-account data, files and memory are never used. On the free plan, the model "
                "provider may also use content under its own terms; add your own key or upgrade to "
                "avoid that."),
            this);
        text->setObjectName(QStringLiteral("improveText"));
        text->setFont(ui::textFont(14));
        text->setWordWrap(true);
        m_text = text;
        auto* off = ui::dialogButton(QStringLiteral("improveOff"), QStringLiteral("Off"),
                                     ui::DialogRole::cancel, this);
        auto* on = ui::dialogButton(QStringLiteral("improveOn"), QStringLiteral("On"),
                                    ui::DialogRole::primary, this);
        // done() closes the dialog and makes the code its result, which the opener receives
        // through the finished handler. accept() and reject() would lose the difference between
        // "Off" and merely closing.
        connect(off, &QPushButton::clicked, this, [this] { done(offChosen); });
        connect(on, &QPushButton::clicked, this, [this] { done(onChosen); });
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        column->addWidget(heading(QStringLiteral("Improve the model for everyone"), this));
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(off);
        buttons->addWidget(on);
        column->addLayout(buttons);
        ui::followTheme(this, [this] { restyle(); });
        restyle();
    }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_text, t.textSecondary);
    }
    QLabel* m_text;
};

// "Marketing privacy": two e-mail switches that show what the service stored after each save.
class MarketingDialog : public QDialog {
public:
    MarketingDialog(AppState& state, QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("marketingDialog"));
        setWindowTitle(QStringLiteral("Marketing privacy"));
        setModal(true);
        setFixedWidth(460);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(8);
        column->addWidget(heading(QStringLiteral("Marketing privacy"), this));
        // Builds one switch row for one preference key. The outer lambda captures by reference and
        // is used only inside this constructor; the inner ones outlive it, so they copy the key
        // and refer to the AppState itself, not to a local.
        const auto line = [&](const QString& name, const QString& title, const PrefKey<QStringList>& key) {
            auto* control =
                new SSwitch(state.pref(key).contains(QStringLiteral("email")),
                            [&state, key](bool on) { state.setPref(key, marketingChannels(on)); });
            control->setObjectName(name);
            // Reads the preference again after each preference change, so a value altered
            // elsewhere, or one that differs from what was clicked, moves the switch back into
            // line with the stored list.
            auto* binding = new ViewBinding(control, [control, &state, key] {
                control->setValue(state.pref(key).contains(QStringLiteral("email")));
            });
            binding->followChanges(&state, &AppState::changed, AppState::Change::preferences);
            column->addWidget(new SRow({.title = title, .trailing = control, .divider = true}, this));
        };
        line(QStringLiteral("marketingNews"), QStringLiteral("Product news by email"), prefs::marketing);
        line(QStringLiteral("marketingTips"), QStringLiteral("Personalized tips by email"), prefs::tips);
        m_done = ui::dialogButton(QStringLiteral("marketingDone"), QStringLiteral("Done"),
                                  ui::DialogRole::primary, this);
        connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_done);
        column->addSpacing(8);
        column->addLayout(buttons);
    }

private:
    QPushButton* m_done;
};

// An icon button of a list row; the tooltip names it.
IconButton* rowButton(const QString& name, const QString& icon, const QString& tip, bool danger) {
    // The button starts without a parent; pair() gives it one by putting it in a layout. Only a
    // danger button passes a colour function, which picks the token from whichever theme it is
    // handed instead of fixing a colour here.
    return new IconButton(name, icon, tip, nullptr,
                          danger ? IconButton::TokenOf([](const KeltoTokens& t) { return t.danger; })
                                 : nullptr);
}

// Puts two widgets side by side as the single trailing widget a row accepts. Adding them to the
// layout makes them children of the box, so they are destroyed with it.
QWidget* pair(QWidget* first, QWidget* second) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    line->addWidget(first);
    line->addWidget(second);
    return box;
}

// Everything refresh() draws from, in one comparable value. A field that is drawn but left out of
// it would not cause a redraw when it changes.
struct DataViewState {
    bool improve = true;
    LocationPref location;
    bool locating = false;

    // The locating flag is passed in because it belongs to the view and not to AppState; it
    // describes a request under way, not a saved preference.
    static DataViewState read(const AppState& state, bool locating) {
        return {state.pref(prefs::improveModel), state.pref(prefs::location), locating};
    }
    bool operator==(const DataViewState&) const = default;
};

class DataControlsView : public SectionView {
public:
    explicit DataControlsView(AppState& state)
        : SectionView(state, AppState::Change::preferences) {
        setObjectName(QStringLiteral("dataSection"));
        column()->addWidget(new SHeader(QStringLiteral("Data controls"), std::nullopt, this));

        // The trailing side of this row is a value text and a chevron in one holder. The text is
        // filled by refresh() and the chevron by restyle().
        auto* value = new QWidget;
        auto* valueLine = new QHBoxLayout(value);
        valueLine->setContentsMargins(0, 0, 0, 0);
        valueLine->setSpacing(4);
        m_improveValue = new ui::PlainLabel(value);
        m_improveValue->setObjectName(QStringLiteral("dataImproveValue"));
        m_improveValue->setFont(ui::textFont(14));
        valueLine->addWidget(m_improveValue);
        m_chevron = new ui::PlainLabel(value);
        m_chevron->setFixedSize(20, 20);
        valueLine->addWidget(m_chevron);
        add(QStringLiteral("dataImprove"), {.title = QStringLiteral("Improve the model for everyone"),
                                            .trailing = value,
                                            .tap = [this] { improve(); },
                                            .divider = true});

        // Created with no press action: refresh() sets both label and action, since they depend on
        // whether location is enabled.
        m_locationButton = new SButton(QStringLiteral("Turn on"), {});
        m_locationButton->setObjectName(QStringLiteral("dataLocationButton"));
        // This row is kept in a member because its subtitle changes later; the other rows are
        // fixed once built, so the pointer add() returns is dropped.
        m_location = add(QStringLiteral("dataLocation"), {.title = QStringLiteral("Location"),
                                                          .subtitle = QString(),
                                                          .trailing = m_locationButton,
                                                          .divider = true});
        add(QStringLiteral("dataApps"),
            {.title = QStringLiteral("Information shared with apps"),
             .subtitle = QStringLiteral("Connected accounts and what each app can do."),
             .tap =
                 [this] { pushOverSettings(this, settingsPage(this->state(), SettingsPage::ConnectedApps)); },
             .divider = true});
        buttonRow(QStringLiteral("dataShared"), QStringLiteral("Shared links"), QStringLiteral("Manage"),
                  [this] { sharedLinks(); });
        buttonRow(QStringLiteral("dataArchived"), QStringLiteral("Archived chats"), QStringLiteral("Manage"),
                  [this] { archived(); });
        buttonRow(QStringLiteral("dataArchiveAll"), QStringLiteral("Archive all chats"),
                  QStringLiteral("Archive all"), [this] { archiveAll(); });
        // The last argument marks the button as dangerous, which the other button rows leave at
        // false.
        buttonRow(
            QStringLiteral("dataDeleteAll"), QStringLiteral("Delete all chats"), QStringLiteral("Delete all"),
            [this] { deleteAll(); }, true);
        buttonRow(QStringLiteral("dataExport"), QStringLiteral("Export data"), QStringLiteral("Export"),
                  [this] { exportData(); });
        add(QStringLiteral("dataMarketing"),
            {.title = QStringLiteral("Marketing privacy"),
             .subtitle = QStringLiteral("Choose which emails and pushes you get from us."),
             .tap = [this] { ui::openDialog(makeMarketingDialog(this->state(), this)); },
             .divider = false});

        // restyle() uses m_improveValue and m_chevron, and refresh() also uses m_location and
        // m_locationButton, so these calls have to stay after the rows are built.
        ui::followTheme(this, [this] { restyle(); });
        restyle();
        refresh();
    }

protected:
    void refresh() override {
        // Since m_locating is part of the snapshot, turnOnLocation() can redraw through this
        // method even though no preference has changed.
        const DataViewState now = DataViewState::read(state(), m_locating);
        if (m_shown && *m_shown == now) return;
        m_shown = now;
        m_improveValue->setText(now.improve ? QStringLiteral("On") : QStringLiteral("Off"));
        // An enabled preference wins over a request still running. If the preference arrives
        // before the request's callback, the row already offers "Turn off"; the callback then
        // clears the flag and nothing visible changes.
        if (now.location.enabled) {
            // With the city "Oslo" this reads "Using Oslo for local recommendations, news and
            // weather."; without a city it says "Using your location".
            m_location->setSubtitle(QStringLiteral("Using ") +
                                    now.location.city.value_or(QStringLiteral("your location")) +
                                    QStringLiteral(" for local recommendations, news and weather. "));
            m_locationButton->setLabel(QStringLiteral("Turn off"));
            // Replaces the whole stored value with a default one instead of only flipping the
            // enabled field, so the old city is not carried along.
            m_locationButton->setPress([this] { state().setPref(prefs::location, LocationPref{}); });
        } else {
            m_location->setSubtitle(QStringLiteral(
                "When enabled, your location helps Morvik AI provide more relevant information, "
                "like local recommendations, news, and weather. "));
            m_locationButton->setLabel(now.locating ? QStringLiteral("Locating…")
                                                    : QStringLiteral("Turn on"));
            // While a request runs the action is an empty function, so the button cannot reach
            // turnOnLocation() a second time. It is spelled as std::function because the two
            // branches of the conditional need a common type, to which the lambda converts.
            m_locationButton->setPress(now.locating ? std::function<void()>() : [this] { turnOnLocation(); });
        }
    }

private:
    // Appends a row to the column, so the order of the calls in the constructor is the order on
    // the page. The object name is set on the row itself.
    SRow* add(const QString& name, SRow::Parts parts) {
        auto* row = new SRow(std::move(parts), this);
        row->setObjectName(name);
        column()->addWidget(row);
        return row;
    }

    void buttonRow(const QString& name, const QString& title, const QString& label,
                   std::function<void()> press, bool danger = false) {
        auto* button = new SButton(label, std::move(press), {.danger = danger});
        // The button's name is derived from the row's: "dataShared" gives the row that name and
        // its button "dataSharedButton".
        button->setObjectName(name + QStringLiteral("Button"));
        add(name, {.title = title, .trailing = button, .divider = true});
    }

    // `_improve`: only an answer that differs from the stored value is saved.
    void improve() {
        ui::openDialog(makeImproveDialog(this), [this](int result) {
            // Closing without an answer must leave the preference alone. With "On" stored,
            // choosing "On" also saves nothing, while choosing "Off" stores false.
            if (result != ImproveDialog::offChosen && result != ImproveDialog::onChosen) return;
            const bool answer = result == ImproveDialog::onChosen;
            if (answer != state().pref(prefs::improveModel)) state().setPref(prefs::improveModel, answer);
        });
    }

    // `_turnOnLocation`
    void turnOnLocation() {
        // The flag is set and drawn before the request starts. In the opposite order, a callback
        // that ran at once would clear the flag first and the button would then stay on
        // "Locating…".
        m_locating = true;
        refresh();
        state().useCurrentLocation(ui::whileShown(this, [this](bool stored) {
            if (!stored) ui::toast(this, locationRefused);
            // Cleared for success and refusal alike. After a refusal refresh() brings back "Turn
            // on", and the user can try again.
            m_locating = false;
            refresh();
        }));
    }

    // `_sharedLinks`
    void sharedLinks() { ui::openDialog(makeSharedLinksDialog(state(), this)); }

    // `_archived`
    void archived() { ui::openDialog(makeArchivedChatsDialog(state(), this)); }

    // A failed archive, deletion, link deletion or export says so in a notice with the service's
    // text: silent, it would look done, and these act on all of the user's chats or data.
    void archiveAll() {
        // Nothing is sent until the user confirms. The callback then has two outcomes: an error
        // becomes a toast with its text, and a success names the count, which arrives as text, so
        // "12" gives "Archived 12 chats".
        ui::confirmDialog(
            this, QStringLiteral("Archive all chats?"),
            QStringLiteral(
                "Every chat leaves your history. You can bring any of them back from Archived chats."),
            [this](bool yes) {
                if (!yes) return;
                accountdata::archiveAllChats(state(), this, [this](ApiResult<QString> result) {
                    if (!result.ok()) return ui::toast(this, ui::errText(result.error()));
                    ui::toast(this, QStringLiteral("Archived ") + result.value() + QStringLiteral(" chats"));
                });
            },
            QStringLiteral("Archive all"), false);
    }

    void deleteAll() {
        // Takes the same path as archiveAll(), but the confirmation gets true and the word
        // "DELETE" as its last arguments, where archiving passes false and no word. Deletion
        // cannot be undone from the archived list.
        ui::confirmDialog(
            this, QStringLiteral("Delete all chats?"),
            QStringLiteral(
                "Every chat, archived or not, is deleted for good with its files. Memory notes stay."),
            [this](bool yes) {
                if (!yes) return;
                accountdata::deleteAllChats(state(), this, [this](ApiResult<QString> result) {
                    if (!result.ok()) return ui::toast(this, ui::errText(result.error()));
                    ui::toast(this, QStringLiteral("Deleted ") + result.value() + QStringLiteral(" chats"));
                });
            },
            QStringLiteral("Delete"), true, QStringLiteral("DELETE"));
    }

    void exportData() {
        accountdata::exportData(state(), this, [this](accountdata::Failure failure) {
            // Failure works like an optional error: it tests true when something went wrong, and
            // only then may it be dereferenced. An empty one means the export succeeded.
            ui::toast(this, failure ? ui::errText(*failure) : QStringLiteral("Export ready to save"));
        });
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_improveValue, t.text);
        // The chevron's colour is part of its pixmap, so it is drawn again for each theme, at the
        // screen's pixel ratio to stay sharp.
        m_chevron->setPixmap(
            ui::iconPixmap(QStringLiteral("chevron_right"), t.textMuted, 20, devicePixelRatioF()));
    }

    QLabel* m_improveValue;
    QLabel* m_chevron;
    SRow* m_location;
    SButton* m_locationButton;
    // True from the start of a location request until its callback. It is not stored, so a newly
    // built view starts at false.
    bool m_locating = false;
    std::optional<DataViewState> m_shown;
};

} // namespace

QDialog* makeSharedLinksDialog(AppState& s, QWidget* parent) {
    using Dialog = account::FetchedListDialog<SharedLink>;
    // The arguments are, in order, object name, title, the text for an empty list, the loader, the
    // function that gives an item's key, the row builder and the parent. Links are keyed by token,
    // which is also what deletion sends.
    return new Dialog(
        QStringLiteral("sharedLinksDialog"), QStringLiteral("Shared links"),
        QStringLiteral("You have no shared links. Share a chat from its ··· menu."),
        [&s](QObject* context, Dialog::Done done) {
            accountdata::loadSharedLinks(s, context, std::move(done));
        },
        [](const SharedLink& link) { return link.token; },
        [&s](const SharedLink& link, QObject* context, std::function<void()> reload) -> QWidget* {
            auto* copy = rowButton(QStringLiteral("linkCopy"), QStringLiteral("link"),
                                   QStringLiteral("Copy link"), false);
            auto* remove = rowButton(QStringLiteral("linkDelete"), QStringLiteral("delete_outline"),
                                     QStringLiteral("Delete link"), true);
            // A link without a title is listed as "Shared chat". The subtitle joins the address
            // and the age of the link.
            auto* row =
                new SRow({.title = link.title.value_or(QStringLiteral("Shared chat")),
                          .subtitle = link.url + QStringLiteral(" · ") + settings::agoText(link.createdAt),
                          .trailing = pair(copy, remove),
                          .divider = true});
            row->setObjectName(QStringLiteral("sharedLink"));
            // The handler runs long after the builder has returned, when the link reference may no
            // longer be valid, so the url is copied into it. The row is the connection's context,
            // and Qt drops the connection when the row is destroyed.
            QObject::connect(copy, &QToolButton::clicked, row, [&s, row, url = link.url] {
                s.copyText(
                    url, ui::whileShown(row, [row](bool) { ui::toast(row, QStringLiteral("Link copied")); }));
            });
            QObject::connect(remove, &QToolButton::clicked, row,
                             [&s, row, context, reload, token = link.token] {
                                 // The answer may come after the row has gone, for example because
                                 // another deletion reloaded the list. QPointer is null by then,
                                 // so the toast is skipped, while a success still reloads.
                                 accountdata::deleteSharedLink(
                                     s, token, context,
                                     [row = QPointer<QWidget>(row), reload](accountdata::Failure failure) {
                                         if (failure) {
                                             if (row) ui::toast(row, ui::errText(*failure));
                                             return;
                                         }
                                         // Reached only on success. After a failure the list stays
                                         // as it was, with the link still in it.
                                         reload();
                                     });
                             });
            return row;
        },
        parent);
}

QDialog* makeArchivedChatsDialog(AppState& s, QWidget* parent) {
    using Dialog = account::FetchedListDialog<ArchivedChat>;
    // Has the same shape as the shared links dialog, with the chat's id as key. Both row actions
    // end in a reload, so a restored or deleted chat leaves the list by being fetched again and
    // not by removing its row here.
    return new Dialog(
        QStringLiteral("archivedDialog"), QStringLiteral("Archived chats"),
        QStringLiteral("No archived chats."),
        [&s](QObject* context, Dialog::Done done) {
            accountdata::loadArchivedChats(s, context, std::move(done));
        },
        [](const ArchivedChat& chat) { return chat.id; },
        [&s](const ArchivedChat& chat, QObject* context, std::function<void()> reload) -> QWidget* {
            auto* restore = rowButton(QStringLiteral("chatUnarchive"), QStringLiteral("unarchive"),
                                      QStringLiteral("Unarchive"), false);
            auto* remove = rowButton(QStringLiteral("chatDelete"), QStringLiteral("delete_forever"),
                                     QStringLiteral("Delete forever"), true);
            auto* row =
                new SRow({.title = chat.title.value_or(QStringLiteral("Untitled")),
                          .subtitle = QStringLiteral("Archived ") + settings::agoText(chat.archivedAt),
                          .trailing = pair(restore, remove),
                          .divider = true});
            row->setObjectName(QStringLiteral("archivedChat"));
            // The completion handler of both row buttons, for success as well as failure. An error
            // is shown if the row still exists and ends the handler; otherwise the list is
            // reloaded. It is copied into each handler, so it holds the row weakly.
            const auto failed = [row = QPointer<QWidget>(row), reload](accountdata::Failure failure) {
                if (failure) {
                    if (row) ui::toast(row, ui::errText(*failure));
                    return;
                }
                reload();
            };
            QObject::connect(restore, &QToolButton::clicked, row, [&s, context, failed, id = chat.id] {
                accountdata::unarchiveChat(s, id, context, failed);
            });
            QObject::connect(remove, &QToolButton::clicked, row, [&s, row, context, failed, id = chat.id] {
                // The confirmation belongs to the whole window and not to the row, which a reload
                // could destroy while the question is still open.
                ui::confirmDialog(row->window(), QStringLiteral("Delete this chat forever?"),
                                  QStringLiteral("Its messages and files cannot be recovered."),
                                  [&s, context = QPointer<QObject>(context), failed, id](bool yes) {
                                      if (yes && context)
                                          accountdata::deleteChatForever(s, id, context, failed);
                                  });
            });
            return row;
        },
        parent);
}

QDialog* makeImproveDialog(QWidget* parent) {
    // The choice comes back as the dialog's result, improveOff or improveOn, and saving it is left
    // to the caller.
    return new ImproveDialog(parent);
}

QDialog* makeMarketingDialog(AppState& state, QWidget* parent) {
    // Unlike the improve dialog, this one saves by itself at each switch, so its result carries no
    // answer and "Done" merely closes it.
    return new MarketingDialog(state, parent);
}

SettingsSection dataControlsSection() {
    return {
        QStringLiteral("data"), QStringLiteral("Data controls"), QStringLiteral("storage"),
        QStringLiteral("improve model location shared links archived chats archive delete export privacy"),
        [](AppState& state) -> QWidget* { return new DataControlsView(state); }};
}
