/*
 * Lists the standing permissions and lets the user revoke one or all of them. A loader fetches the
 * grants, and each finished load goes through `refresh`, which picks one of three pages: a ring,
 * an explanation when there are none, or the rows under a counting header. Revoking does not touch
 * the rows: it sends the request and loads again, so what is shown comes from the service's
 * answer.
 */
#include "GrantsList.h"

#include "state/ActivityCalls.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/LineHeight.h"
#include "ui/PlainLabel.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString emptyText = QStringLiteral(
    "No standing permissions. When you approve an action you can allow it for this chat, 24 hours "
    "or always; it shows up here and can be revoked any time.");

// A count of 1 gives "1 standing permission", 3 gives "3 standing permissions".
QString headerText(qsizetype count) {
    return QString::number(count) + QStringLiteral(" standing permission") +
           (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" \u00b7 the agent does these without asking");
}

// The key must be there for each row, so a grant without an id uses its position, as in "~2".
// `ref` holds the real id or stays empty, and `revoke` goes by it, so a made-up key is never sent.
ui::ListRow grantRow(const Grant& grant, int position) {
    ui::ListRow row;
    row.key = grant.id ? *grant.id : QStringLiteral("~%1").arg(position);
    row.ref = grant.id.value_or(QString());
    row.icon = QStringLiteral("key");
    row.iconInk = ui::Ink::accent;
    row.title = grant.description.isEmpty() ? grant.tool.value_or(QString()) : grant.description;
    row.subtitle = GrantsList::scopeLabel(grant) + QStringLiteral(" \u00b7 used ") +
                   QString::number(grant.uses) + QStringLiteral("\u00d7");
    // The tool is added unless the description is already that same text.
    if (grant.tool && *grant.tool != grant.description)
        row.subtitle += QStringLiteral(" \u00b7 ") + *grant.tool;
    // Without an id there is nothing to name in the request.
    if (grant.id)
        row.controls.append({QStringLiteral("revoke"), ui::RowControl::Kind::textButton,
                             QStringLiteral("Revoke"), ui::Ink::danger});
    return row;
}

} // namespace

// The loader's function keeps a reference to `state` and uses it on each load, so the state must
// outlive this list.
GrantsList::GrantsList(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_loader(new Loader<QList<Grant>>(
          [&state](QObject* context, Loader<QList<Grant>>::Done done) {
              activity::loadGrants(state, context, std::move(done));
          },
          this))
    , m_pages(new QStackedLayout(this))
    , m_empty(new ui::PlainLabel(this))
    , m_header(new ui::PlainLabel(this))
    , m_revokeAll(new QPushButton(QStringLiteral("Revoke all"), this))
    , m_rows(new RowListView(new RowListModel(this), this)) {
    setObjectName(QStringLiteral("grantsList"));

    auto* ringPage = new QWidget(this);
    auto* ringBox = new QGridLayout(ringPage);
    ringBox->addWidget(new BusyRing(28, ringPage), 0, 0, Qt::AlignCenter);

    auto* emptyPage = new QWidget(this);
    auto* emptyBox = new QVBoxLayout(emptyPage);
    emptyBox->setContentsMargins(24, 24, 24, 24);
    emptyBox->addWidget(m_empty, 0, Qt::AlignTop);
    emptyBox->addStretch();
    m_empty->setObjectName(QStringLiteral("grantsEmpty"));
    m_empty->setFont(ui::textFont(13.5));
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::RichText);
    // The line spacing is done with markup, so the accessible name below gets the plain text
    // instead.
    m_empty->setText(ui::spacedHtml(emptyText, m_empty->font(), 1.5));
    m_empty->setAccessibleName(emptyText);

    auto* listPage = new QWidget(this);
    auto* column = new QVBoxLayout(listPage);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(16, 0, 8, 0);
    m_header->setObjectName(QStringLiteral("grantsHeader"));
    m_header->setFont(ui::textFont(12.5));
    m_header->setTextFormat(Qt::PlainText);
    m_header->setWordWrap(true);
    m_revokeAll->setObjectName(QStringLiteral("revokeAll"));
    m_revokeAll->setFlat(true);
    m_revokeAll->setCursor(Qt::PointingHandCursor);
    m_revokeAll->setFont(ui::textFont(13, QFont::Medium));
    head->addWidget(m_header, 1);
    head->addWidget(m_revokeAll);
    column->addLayout(head);
    m_rows->setObjectName(QStringLiteral("grantsRows"));
    column->addWidget(m_rows, 1);

    // The order sets the indexes `refresh` switches to: 0 for the ring, 1 for the explanation, 2
    // for the rows.
    m_pages->addWidget(ringPage);
    m_pages->addWidget(emptyPage);
    m_pages->addWidget(listPage);

    connect(m_revokeAll, &QPushButton::clicked, this, &GrantsList::revokeAll);
    // Revoke is the only control a row can have, so the control's name is ignored and the row's
    // key is enough.
    connect(m_rows, &RowListView::controlUsed, this,
            [this](const QString& key, const QString&, const QPoint&) { revoke(key); });
    // A reload keeps the rows shown until its answer.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        if (!m_loader->pending()) refresh();
    });
    ui::followTheme(this, &GrantsList::restyle);
    restyle();
    // With no record yet this puts the ring up before the first load starts.
    refresh();
    m_loader->reload();
}

void GrantsList::reload() {
    m_loader->reload();
}

// Any scope other than the three tested reads "always". A "24h" grant names its end when it is
// known and falls back to "24 hours".
QString GrantsList::scopeLabel(const Grant& grant) {
    if (grant.scope == QLatin1String("chat")) return QStringLiteral("this chat");
    if (grant.scope == QLatin1String("task")) return QStringLiteral("this task");
    if (grant.scope == QLatin1String("24h"))
        return grant.expiresAt ? QStringLiteral("until ") + ui::dateTimeText(*grant.expiresAt)
                               : QStringLiteral("24 hours");
    return QStringLiteral("always");
}

// Colours are read from the current theme on each call, so this runs once at the start and again
// when the theme changes.
void GrantsList::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_empty, t.textMuted);
    ui::setTextColor(m_header, t.textMuted);
    ui::setTextColor(m_revokeAll, t.accent);
}

void GrantsList::refresh() {
    const std::optional<QList<Grant>>& grants = m_loader->record();
    if (!grants) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (grants->isEmpty()) {
        m_pages->setCurrentIndex(1);
        // Clears the rows behind the explanation too, so no key of a grant that is gone can still
        // be found.
        m_rows->rowModel()->setRows({});
        return;
    }
    // Header and rows are filled before the page is switched, so the list never appears with old
    // content.
    m_header->setText(headerText(grants->size()));
    QList<ui::ListRow> rows;
    rows.reserve(grants->size());
    for (int i = 0; i < grants->size(); ++i)
        rows.append(grantRow(grants->at(i), i));
    m_rows->rowModel()->setRows(std::move(rows));
    m_pages->setCurrentIndex(2);
}

// Looks the row up afresh, as a reload may have replaced the rows since the key was given out. A
// grant without an id stops here.
void GrantsList::revoke(const QString& key) {
    const ui::ListRow* row = m_rows->rowModel()->find(key);
    if (!row || row->ref.isEmpty()) return;
    activity::revokeGrant(m_state, row->ref, m_loader, [this] { m_loader->reload(); });
}

void GrantsList::revokeAll() {
    // The reload runs from the callback, not right after the call, so that it does not overtake
    // the request.
    activity::revokeAllGrants(m_state, m_loader, [this] { m_loader->reload(); });
}
