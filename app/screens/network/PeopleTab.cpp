/*
 * Builds a contact search page whose controls hold the query and whose loader holds the answer.
 * Enter or a chip click leads to search(), which makes the loader run its fetch function; that
 * function reads the text field and the chip state at that moment. When the loader reports that
 * nothing is pending any more, present() copies the record to the widgets. Chip clicks also call
 * present() themselves, before the new search starts, so that the chips follow the state without
 * waiting for the service.
 */
#include "PeopleTab.h"

#include "ContactList.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Chip.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>

namespace {

// The key is what the query carries and what names the chip object; the label is just the text on
// the chip.
struct Level {
    const char* key;
    const char* label;
};
// The chips stand in this order, ahead of the reply chip.
constexpr std::array<Level, 4> levels{{
    {"c_level", "C-level"},
    {"vp", "VP"},
    {"director", "Director"},
    {"manager", "Manager"},
}};

} // namespace

PeopleTab::PeopleTab(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_loader(new Loader<ContactSearch>(
          [this](QObject* context, Loader<ContactSearch>::Done done) {
              // The query is put together when a search starts, not when the loader is made:
              // m_query does not exist yet at this point. The constructor therefore calls search()
              // last.
              const ContactQuery query{m_query->text(), m_seniority, m_replyOwed};
              network::searchContacts(m_state, query, context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("peopleTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(6);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("peopleSearch"));
    m_query->setPlaceholderText(QStringLiteral("Ask: founders in fintech I know in Singapore"));
    m_query->setFont(ui::textFont(14));
    m_query->setMinimumHeight(38);
    // Keeps typed text clear of the ring laid over the field: the ring is 16 wide and stands 10
    // from the right edge, which makes 26 of these 28.
    m_query->setTextMargins(0, 0, 28, 0);
    // Added without an icon. restyle() sets the icon on the first action of the field, so this one
    // has to stay the first.
    m_query->addAction(new QAction(m_query), QLineEdit::LeadingPosition);
    m_ring = new BusyRing(16, 2, BusyRing::Tone::Accent, m_query);
    m_ring->setObjectName(QStringLiteral("peopleBusy"));
    m_ring->hide();
    auto* ringBox = new QHBoxLayout(m_query);
    ringBox->setContentsMargins(0, 0, 10, 0);
    ringBox->addStretch();
    ringBox->addWidget(m_ring, 0, Qt::AlignVCenter);
    searchRow->addWidget(m_query);
    column->addLayout(searchRow);
    connect(m_query, &QLineEdit::returnPressed, this, &PeopleTab::search);

    auto* chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(QStringLiteral("peopleFilters"));
    chipScroll->setFixedHeight(44);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidgetResizable(true);
    auto* chips = new QWidget(chipScroll);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 7, 16, 7);
    chipRow->setSpacing(8);
    for (const Level& level : levels) {
        auto* chip = new Chip(QLatin1String(level.label), {}, chips);
        chip->setObjectName(QStringLiteral("seniority_") + QLatin1String(level.key));
        chip->setProperty("key", QLatin1String(level.key));
        connect(chip, &Chip::clicked, this, [this, key = QString::fromLatin1(level.key)] {
            // Clicking the chosen chip clears the level, clicking another one moves the choice:
            // with "vp" set, "vp" leads to no level and "director" to "director".
            m_seniority = m_seniority == key ? std::nullopt : std::optional<QString>(key);
            present();
            search();
        });
        m_levelChips << chip;
        chipRow->addWidget(chip);
    }
    m_owedChip = new Chip(QStringLiteral("Waiting for my reply"), {}, chips);
    m_owedChip->setObjectName(QStringLiteral("replyOwed"));
    connect(m_owedChip, &Chip::clicked, this, [this] {
        m_replyOwed = !m_replyOwed;
        present();
        search();
    });
    chipRow->addWidget(m_owedChip);
    chipRow->addStretch();
    chipScroll->setWidget(chips);
    column->addWidget(chipScroll);

    m_readAs = new ui::PlainLabel(this);
    m_readAs->setObjectName(QStringLiteral("readAs"));
    m_readAs->setTextFormat(Qt::PlainText);
    m_readAs->setWordWrap(true);
    m_readAs->setFont(ui::textFont(12));
    m_readAs->setContentsMargins(16, 0, 16, 0);
    column->addWidget(m_readAs);

    m_pages = new QStackedWidget(this);
    m_list = new ContactListView(new ContactListModel(this), m_pages);
    connect(m_list, &ContactListView::personOpened, this, &PeopleTab::personOpened);
    m_error = new ui::PlainLabel(m_pages);
    m_error->setObjectName(QStringLiteral("peopleError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setFont(ui::textFont(13.5));
    m_error->setContentsMargins(24, 24, 24, 24);
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_error);
    column->addWidget(m_pages, 1);

    ui::followTheme(this, &PeopleTab::restyle);
    restyle();
    // Only the latest search is shown: an earlier one may answer after it.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        // While a search is pending just the ring changes here, so the earlier matches stay on
        // screen until the answer is in.
        m_ring->setVisible(m_loader->pending());
        if (!m_loader->pending()) present();
    });
    present();
    search();
}

QString PeopleTab::readAs(const ContactSearch& reply, const QString& question) {
    // Without a question there is nothing that was read, so the line stays empty even if the reply
    // has filters.
    if (reply.filters.isEmpty() || question.trimmed().isEmpty()) return {};
    QStringList parts;
    // The filters city=Singapore and industry=fintech become "Read as: city Singapore · industry
    // fintech".
    for (const auto& [name, value] : reply.filters)
        parts << name + QLatin1Char(' ') + value;
    return QStringLiteral("Read as: ") + parts.join(QStringLiteral(" \u00b7 "));
}

void PeopleTab::search() {
    m_loader->reload();
}

void PeopleTab::present() {
    // An unset level compares unequal to every key, so no level chip is selected then.
    for (Chip* chip : m_levelChips)
        chip->setSelected(m_seniority == chip->property("key").toString());
    m_owedChip->setSelected(m_replyOwed);
    const std::optional<ContactSearch>& reply = m_loader->record();
    const QString readAsText = reply ? readAs(*reply, m_query->text()) : QString();
    m_readAs->setText(readAsText);
    m_readAs->setVisible(!readAsText.isEmpty());
    // The reply can carry an error of its own. The return leaves the model as it was, under the
    // error page.
    if (reply && reply->error) {
        m_error->setText(*reply->error);
        m_pages->setCurrentWidget(m_error);
        return;
    }
    // present() also runs on chip clicks, when the record may be unchanged; the model is then left
    // alone. The footer is compared as well, because the total can change while the contacts
    // listed stay the same: a total of 240 is looked for as "240 people", so this wording has to
    // match the model's footer.
    if (reply &&
        (m_list->contactModel()->contacts() != reply->contacts ||
         m_list->contactModel()->footer() != QString::number(reply->total) + QStringLiteral(" people")))
        m_list->contactModel()->setContacts(reply->contacts, reply->total);
    m_pages->setCurrentWidget(m_list);
}

void PeopleTab::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::tint(m_query, QPalette::Base, t.bg);
    ui::tint(m_query, QPalette::Text, t.text);
    m_query->actions().first()->setIcon(ui::icon(QStringLiteral("search"), t.textMuted, 18));
    ui::setTextColor(m_readAs, t.textMuted);
    ui::setTextColor(m_error, contrast::textTone(t, t.danger));
}
