#include "ReviewTab.h"

#include "PersonRow.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/FocusHandover.h"
#include "ui/Fonts.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/LaterTurn.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/TabbedPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int firstCards = 6;
constexpr int cardsPerTurn = 24;

const QString badProfile =
    QStringLiteral("The message is copied, but the profile address can't be opened. Paste it on LinkedIn.");

bool webAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QPushButton* cardButton(const QString& name, QWidget* parent) {
    auto* made = new QPushButton(parent);
    made->setObjectName(name);
    made->setCursor(Qt::PointingHandCursor);
    made->setAutoDefault(false);
    made->setFont(ui::textFont(14, QFont::Medium));
    made->setMinimumHeight(36);
    return made;
}

// One waiting message. The card never decides itself: its buttons ask the tab.
class ReviewCard : public RoundedPanel {
public:
    ReviewCard(const ReviewItem& item, std::function<void(const QString& decision)> chosen, QWidget* parent)
        : RoundedPanel(14, parent)
        , m_id(item.enrollmentId) {
        setObjectName(QStringLiteral("reviewCard"));
        setAccessibleName(item.contact ? item.contact->displayName() : item.campaign);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 6, 0, 14);
        m_column->setSpacing(8);

        m_box = new RoundedPanel(10, this);
        m_box->setObjectName(QStringLiteral("reviewEditorBox"));
        auto* boxLayout = new QVBoxLayout(m_box);
        boxLayout->setContentsMargins(12, 8, 12, 8);
        m_editor = new GrowingTextEdit(m_box);
        m_editor->setObjectName(QStringLiteral("reviewEditor"));
        m_editor->setAccessibleName(QStringLiteral("Message"));
        m_editor->setTextFont(ui::textFont(14), 1.3);
        m_editor->setLineRange(2, 100000);
        m_editor->setTabChangesFocus(true);
        m_editor->setText(item.text);
        boxLayout->addWidget(m_editor);

        // Without a contact the card still says which campaign and what kind of message it is,
        // where the person's row would be; a bare text box reads as a broken card.
        m_why = new ui::PlainLabel(this);
        m_why->setObjectName(QStringLiteral("reviewWhy"));
        m_why->setTextFormat(Qt::PlainText);
        m_why->setWordWrap(true);
        m_why->setFont(ui::textFont(13));
        m_why->setContentsMargins(14, 8, 14, 2);
        m_column->addWidget(m_why);

        m_note = new ui::PlainLabel(this);
        m_note->setObjectName(QStringLiteral("reviewNote"));
        m_note->setTextFormat(Qt::PlainText);
        m_note->setWordWrap(true);
        m_note->setFont(ui::textFont(12));

        m_buttons = new QWidget(this);
        auto* wrap = new WrapLayout(8, 8, m_buttons);
        wrap->setContentsMargins(0, 0, 0, 0);
        m_approve = cardButton(QStringLiteral("reviewApprove"), m_buttons);
        m_rewrite = cardButton(QStringLiteral("reviewRewrite"), m_buttons);
        m_rewrite->setText(QStringLiteral("Rewrite"));
        m_skip = cardButton(QStringLiteral("reviewSkip"), m_buttons);
        m_skip->setText(QStringLiteral("Skip"));
        wrap->addWidget(m_approve);
        wrap->addWidget(m_rewrite);
        wrap->addWidget(m_skip);
        QObject::connect(m_approve, &QPushButton::clicked, this, [this, chosen] {
            chosen(m_ready ? QStringLiteral("sent") : QStringLiteral("approve"));
        });
        QObject::connect(m_rewrite, &QPushButton::clicked, this,
                         [chosen] { chosen(QStringLiteral("rewrite")); });
        QObject::connect(m_skip, &QPushButton::clicked, this, [chosen] { chosen(QStringLiteral("skip")); });

        for (int side : {0, 1}) {
            auto* inner = new QVBoxLayout;
            inner->setContentsMargins(14, 0, 14, 0);
            inner->setSpacing(8);
            if (side == 0) {
                inner->addWidget(m_box);
                inner->addWidget(m_note);
            } else {
                inner->addWidget(m_buttons);
            }
            m_column->addLayout(inner);
        }
        set(item, false);
    }

    GrowingTextEdit* editor() const { return m_editor; }
    const QString& id() const { return m_id; }

    void set(const ReviewItem& item, bool deciding) {
        if (!m_item || m_item->contact != item.contact || m_item->why() != item.why()) {
            delete m_person;
            m_person = nullptr;
            if (item.contact) {
                m_person = new PersonRow(*item.contact, item.why(), {}, this);
                // The row only shows who it is: no tap, no focus stop.
                m_person->setCursor(Qt::ArrowCursor);
                m_person->setFocusPolicy(Qt::NoFocus);
                m_column->insertWidget(0, m_person);
            }
            // Cut to what a card can mean to show before it is laid out, as the campaign's own
            // previews cut theirs.
            m_why->setText(ui::rowText(item.why(), 2));
            m_why->setVisible(!item.contact);
        }
        m_note->setText(ui::rowText(item.note.value_or(QString()), 4));
        m_note->setVisible(item.note.has_value());
        const bool wasReady = m_item && m_item->ready();
        const bool wasManual = m_item && m_item->manual();
        const bool firstTime = !m_item;
        m_ready = item.ready();
        m_item = item;
        if (firstTime || wasReady != item.ready() || wasManual != item.manual()) restyleApprove();
        // A pressed button that turns off hands focus to its row: Qt would pass it on down the
        // chain, into the next card's message, where the next keys typed would change what its
        // approve sends. Once the buttons are on again, focus parked on the row goes to approve.
        for (QPushButton* button : {m_approve, m_rewrite, m_skip}) {
            if (deciding) ui::handFocus(button, m_buttons);
            button->setEnabled(!deciding);
        }
        if (!deciding && window()->focusWidget() == m_buttons) ui::handFocus(m_buttons, m_approve);
    }

    // Takes focus in place of a card that went away: the first button, or its row while off.
    void takeFocus() {
        if (m_approve->isEnabled())
            m_approve->setFocus(Qt::OtherFocusReason);
        else
            m_buttons->setFocus(Qt::OtherFocusReason);
    }

    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        setFill(t.bg);
        setBorder(t.border);
        m_box->setFill(t.surfaceAlt);
        m_box->setBorder(t.border);
        m_editor->setTextColor(t.text);
        ui::setTextColor(m_note, t.textMuted);
        ui::setTextColor(m_why, t.textSecondary);
        restyleApprove();
    }

private:
    void restyleApprove() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QString icon;
        if (m_ready) {
            m_approve->setObjectName(QStringLiteral("reviewMarkSent"));
            m_approve->setText(QStringLiteral("Mark sent"));
            icon = QStringLiteral("check");
        } else {
            m_approve->setObjectName(QStringLiteral("reviewApprove"));
            const bool manual = m_item && m_item->manual();
            // "&&" shows one ampersand; a single one would mark a shortcut letter.
            m_approve->setText(manual ? QStringLiteral("Approve && open LinkedIn")
                                      : QStringLiteral("Approve && send"));
            icon = manual ? QStringLiteral("open_in_new") : QStringLiteral("send");
        }
        m_approve->setIcon(ui::icon(icon, contrast::inkOn(t.accent), 18));
        // The look comes from the list's one style sheet, by object name.
        m_approve->style()->unpolish(m_approve);
        m_approve->style()->polish(m_approve);
    }

    QString m_id;
    std::optional<ReviewItem> m_item;
    bool m_ready = false;
    QVBoxLayout* m_column;
    PersonRow* m_person = nullptr;
    QLabel* m_why;
    RoundedPanel* m_box;
    GrowingTextEdit* m_editor;
    QLabel* m_note;
    QWidget* m_buttons;
    QPushButton* m_approve;
    QPushButton* m_rewrite;
    QPushButton* m_skip;
};

} // namespace

const QString ReviewTab::emptyText =
    QStringLiteral("Nothing waiting. Written messages appear here before they go.");

ReviewTab::ReviewTab(AppState& state, std::function<void()> reloadOverview, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_reloadOverview(std::move(reloadOverview))
    , m_loader(new Loader<ReviewQueue>(
          [this](QObject* context, Loader<ReviewQueue>::Done done) {
              network::loadReview(m_state, context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("reviewTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("reviewBusy"));
    auto* ringBox = new QHBoxLayout(m_busy);
    ringBox->setContentsMargins(0, 32, 0, 32);
    ringBox->addWidget(new BusyRing(28, m_busy), 0, Qt::AlignCenter);
    column->addWidget(m_busy);

    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("reviewList"), this);
    m_scroll = page.scroll;
    QWidget* content = page.content;
    content->setObjectName(QStringLiteral("reviewContent"));
    QVBoxLayout* cards = page.column;
    cards->setContentsMargins(12, 12, 12, 12);
    cards->setSpacing(12);
    m_empty = new ui::PlainLabel(emptyText, content);
    m_empty->setObjectName(QStringLiteral("reviewEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(ui::textFont(14));
    m_empty->setContentsMargins(24, 32, 24, 32);
    cards->addWidget(m_empty);
    m_more = new ui::PlainLabel(content);
    m_more->setObjectName(QStringLiteral("reviewMore"));
    m_more->setAlignment(Qt::AlignCenter);
    m_more->setFont(ui::textFont(13));
    m_more->hide();
    cards->addWidget(m_more);
    cards->addStretch(1);
    // The cards stand between the empty text and the line that counts the rest.
    m_rows = std::make_unique<KeyedRows>(cards, 1);
    column->addWidget(m_scroll, 1);

    ui::followTheme(this, &ReviewTab::restyle);
    restyle();
    connect(m_loader, &LoaderBase::changed, this, &ReviewTab::settle);
    present();
    load();
}

ReviewTab::~ReviewTab() = default;

void ReviewTab::load() {
    m_loader->reload();
}

void ReviewTab::settle() {
    if (m_loader->pending()) return;
    const LoadStatus& status = m_loader->status();
    // A failed load shows nothing, unless decisions waited for it.
    if (!status.ready() && !(status.failed() && !m_settling.isEmpty())) return;
    const bool decided = !m_settling.isEmpty();
    m_deciding -= m_settling;
    m_settling.clear();
    present();
    if (!decided) return;
    // A failed reload after a decision keeps the queue shown and says why.
    if (status.failed()) return say(ui::stripHttpPrefix(status.error));
    if (m_reloadOverview) m_reloadOverview();
}

QWidget* ReviewTab::card(const QString& enrollmentId) const {
    return m_rows->row(enrollmentId);
}

GrowingTextEdit* ReviewTab::editor(const QString& enrollmentId) const {
    return m_editors.value(enrollmentId).data();
}

void ReviewTab::keyPressEvent(QKeyEvent* event) {
    // The desktop's refresh key in place of pulling the list down.
    if (event->matches(QKeySequence::Refresh)) {
        load();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReviewTab::present() {
    const std::optional<ReviewQueue>& record = m_loader->record();
    m_busy->setVisible(!record);
    m_scroll->setVisible(record.has_value());
    if (!record) return;
    m_empty->setVisible(record->total() == 0);
    // The queue is worked from its top: past the first cards the rest are counted, not built.
    const int shown = int(qMin<qsizetype>(record->items.size(), shownCards));
    const int wanted = qMin(shown, qMax(m_made, firstCards));
    m_more->setText(ui::moreText(record->total() - shown, QStringLiteral("message waiting"),
                                 QStringLiteral("messages waiting")));
    m_more->setVisible(record->total() > shown);
    QStringList keys;
    keys.reserve(wanted);
    QHash<QString, const ReviewItem*> byId;
    for (int i = 0; i < wanted; ++i) {
        const ReviewItem& item = record->items.at(i);
        keys << item.enrollmentId;
        byId.insert(item.enrollmentId, &item);
    }
    m_made = wanted;
    if (wanted < shown && !m_growing) {
        m_growing = true;
        ui::afterFrame(this, [this] {
            m_growing = false;
            m_made += cardsPerTurn;
            present();
        });
    }
    // Focus in a card that goes away is parked on the tab while the cards change, then handed
    // to the card that takes its place (the next one, else the one before), or to the tab bar
    // when none is left: never on down the chain into a message editor.
    auto* content = m_scroll->widget();
    QWidget* holder = window()->focusWidget();
    while (holder && holder->parentWidget() != content)
        holder = holder->parentWidget();
    std::optional<QString> heir;
    bool parked = false;
    if (auto* card = dynamic_cast<ReviewCard*>(holder); card && !byId.contains(card->id())) {
        parked = ui::handFocus(card, this);
        const QStringList& before = m_rows->keys();
        const qsizetype at = before.indexOf(card->id());
        for (qsizetype j = at + 1; j < before.size() && !heir; ++j)
            if (byId.contains(before.at(j))) heir = before.at(j);
        for (qsizetype j = at - 1; j >= 0 && !heir; --j)
            if (byId.contains(before.at(j))) heir = before.at(j);
        if (!heir && !keys.isEmpty()) heir = keys.first();
    }
    m_rows->sync(
        keys,
        [&](const QString& id) {
            const QString key = id;
            auto* card = new ReviewCard(
                *byId.value(id),
                [this, key](const QString& decision) {
                    if (decision == QLatin1String("approve")) return approve(key);
                    if (!queue()) return;
                    for (const ReviewItem& item : queue()->items)
                        if (item.enrollmentId == key) return decide(item, {decision, std::nullopt});
                },
                content);
            card->restyle();
            card->set(*byId.value(id), m_deciding.contains(id));
            m_editors.insert(id, card->editor());
            return card;
        },
        [&](ReviewCard* card, const QString& id) {
            const ReviewItem& item = *byId.value(id);
            // An editor dropped after a decision starts again from the service's text.
            if (!m_editors.value(id)) {
                card->editor()->setText(item.text);
                m_editors.insert(id, card->editor());
            }
            card->set(item, m_deciding.contains(id));
        });
    for (auto it = m_editors.begin(); it != m_editors.end();)
        it = it.value() && keys.contains(it.key()) ? std::next(it) : m_editors.erase(it);
    if (parked && window()->focusWidget() == this) {
        if (heir) {
            static_cast<ReviewCard*>(m_rows->row(*heir))->takeFocus();
        } else {
            for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
                if (auto* page = qobject_cast<TabbedPage*>(up)) {
                    page->tabBar()->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
    }
}

void ReviewTab::approve(const QString& enrollmentId) {
    if (!queue()) return;
    for (const ReviewItem& item : queue()->items) {
        if (item.enrollmentId != enrollmentId) continue;
        GrowingTextEdit* typed = editor(enrollmentId);
        return decide(item, ReviewDecision::approve(item, typed ? typed->toPlainText() : item.text));
    }
}

void ReviewTab::decide(const ReviewItem& item, const ReviewDecision& decision) {
    const QString id = item.enrollmentId;
    // One decision per message at a time: a second press could send it twice.
    if (m_deciding.contains(id)) return;
    m_deciding.insert(id);
    present();
    network::decideReview(m_state, id, decision, this, [this, id, decision](ApiResult<DecisionReply> result) {
        if (!result.ok()) {
            m_deciding.remove(id);
            say(ui::stripHttpPrefix(result.error().text()));
            return present();
        }
        const DecisionReply& reply = result.value();
        bool refused = false;
        if (reply.opensProfile()) {
            const QString url = *reply.profileUrl;
            refused = !webAddress(url);
            // The message goes on the clipboard first, ready to paste on the profile page.
            m_state.copyText(reply.text, [this, url, refused](bool) {
                if (!refused) m_state.openUrl(url);
            });
        }
        say(reply.note.value_or(decision.doneText()));
        if (refused) say(badProfile);
        m_editors.remove(id);
        // The queue after the decision comes through the loader, so an older reload still on its
        // way cannot bring the decided message back. The item stays off until a queue asked for
        // after the decision is in (settle).
        m_settling.insert(id);
        m_loader->reload();
    });
}

void ReviewTab::say(const QString& text) {
    ui::pageNotice(this, text);
}

void ReviewTab::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(m_scroll, QPalette::Window, t.bg);
    ui::tint(m_scroll->widget(), QPalette::Window, t.bg);
    ui::setTextColor(m_empty, t.textMuted);
    ui::setTextColor(m_more, t.textMuted);
    const QColor ink = contrast::inkOn(t.accent);
    const QColor pale = KeltoTokens::blendOver(t.accent, 0.4, t.bg);
    // One sheet for every card's buttons, so a long queue does not parse one per button.
    m_scroll->widget()->setStyleSheet(
        QStringLiteral(
            "QPushButton#reviewApprove, QPushButton#reviewMarkSent { border: none; border-radius: 18px;"
            " padding: 0 18px; min-height: 36px; background: %1; color: %2; }"
            "QPushButton#reviewApprove:disabled, QPushButton#reviewMarkSent:disabled { background: %3;"
            " color: %4; }"
            // The outlined button's height counts without its border: as tall as the filled one.
            "QPushButton#reviewRewrite { border: 1px solid %5; border-radius: 18px; padding: 0 18px;"
            " min-height: 34px; background: %6; color: %7; }"
            "QPushButton#reviewSkip { border: none; padding: 0 14px; min-height: 36px; background: "
            "transparent;"
            " color: %8; }"
            "QPushButton#reviewRewrite:disabled, QPushButton#reviewSkip:disabled { color: %9; }")
            .arg(t.accent.name(), ink.name(), pale.name(), contrast::inkOn(pale).name(), t.border.name(),
                 t.bg.name(), t.accent.name(), t.textMuted.name(), t.border.name()));
    for (auto* card : m_scroll->widget()->findChildren<RoundedPanel*>(QStringLiteral("reviewCard")))
        static_cast<ReviewCard*>(card)->restyle();
}
