/*
 * Shows a request to connect an app as an icon, title, reason and button, and carries the request
 * out when the button is pressed. The title depends on both the stored card and the catalogue in
 * the app state, so setCard and category changes both end in refresh. connectApp looks the
 * connector up again at the moment of the click. It then either opens the card's link and has the
 * state watch the connection, or runs the stored flow.
 */
#include "screens/conversation/ConnectCardView.h"

#include "screens/cards/ConnectFlow.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int iconPx = 22;

} // namespace

ConnectCardView::ConnectCardView(AppState& state, const ConnectCard& card, QWidget* parent)
    : CardFrame(parent, 14, 14)
    , m_state(state)
    , m_flow([this](QWidget* context, const ConnectorInfo& connector) {
        // The default flow; setConnectFlow can put another in its place.
        connectFlow(context, m_state, connector);
    })
    , m_icon(new ui::PlainLabel(this))
    , m_title(new ui::PlainLabel(this))
    , m_reason(new ui::PlainLabel(this))
    , m_button(new QPushButton(QStringLiteral("Connect"), this)) {
    setObjectName(QStringLiteral("connectCard"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_icon->setObjectName(QStringLiteral("connectIcon"));
    m_icon->setFixedSize(iconPx, iconPx);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("connectTitle"));
    // The name and the reason are shown literally, so markup in them has no effect.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(ui::textFont(14, QFont::DemiBold));
    texts->addWidget(m_title);
    m_reason->setObjectName(QStringLiteral("connectReason"));
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    m_reason->setFont(ui::textFont(13));
    texts->addWidget(m_reason);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    m_button->setObjectName(QStringLiteral("connectButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    // Keeps Enter in a surrounding dialog from pressing this button.
    m_button->setAutoDefault(false);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    content()->addLayout(row);

    connect(m_button, &QPushButton::clicked, this, &ConnectCardView::connectApp);
    // The title names the connector once the catalogue knows it.
    auto* binding = new ViewBinding(this, [this] { refresh(); });
    binding->followChanges(&m_state, &AppState::changed, AppState::Change::categories);
    ui::followTheme(this, &ConnectCardView::applyTheme);
    applyTheme();
    setCard(card);
}

void ConnectCardView::setCard(const ConnectCard& card) {
    m_card = card;
    refresh();
}

// Until the catalogue holds the connector, the title falls back to the app name on the card. An
// empty reason hides its label, so no blank line is left under the title.
void ConnectCardView::refresh() {
    const auto connector = findConnector(m_state.categories(), m_card.app);
    m_title->setText(QStringLiteral("Connect ") + displayName(m_card, connector));
    m_reason->setText(m_card.reason);
    m_reason->setVisible(!m_card.reason.isEmpty());
}

void ConnectCardView::applyTheme() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // The colour and the pixel ratio are baked into the pixmap, so a theme change has to draw it
    // anew.
    m_icon->setPixmap(ui::iconPixmap(QStringLiteral("link"), t.accent, iconPx, devicePixelRatioF()));
    ui::setTextColor(m_title, t.text);
    ui::setTextColor(m_reason, t.textSecondary);
    ui::fillButton(m_button, t.accent, t.bg);
}

// Compares ids exactly, including case: "github" finds "github" or "composio:github", but "GitHub"
// finds neither. The result is a copy and does not depend on the list afterwards.
std::optional<ConnectorInfo> ConnectCardView::findConnector(const QList<CategoryInfo>& categories,
                                                            const QString& app) {
    const QString prefixed = QStringLiteral("composio:") + app;
    for (const CategoryInfo& category : categories)
        for (const ConnectorInfo& connector : category.connectors)
            if (connector.id == app || connector.id == prefixed) return connector;
    return std::nullopt;
}

QString ConnectCardView::slugFor(const ConnectCard& card, const std::optional<ConnectorInfo>& connector) {
    if (connector && !connector->slug.isEmpty()) return connector->slug;
    // Lower case comes first so that the prefix is found however it was written: "Composio:Google
    // Drive" becomes "composio:google drive", then "google drive", then "googledrive".
    QString slug = card.app.toLower();
    const qsizetype prefix = slug.indexOf(QLatin1String("composio:"));
    // 9 is the length of "composio:".
    if (prefix >= 0) slug.remove(prefix, 9);
    slug.removeIf([](QChar c) { return c.isSpace(); });
    return slug;
}

QString ConnectCardView::displayName(const ConnectCard& card, const std::optional<ConnectorInfo>& connector) {
    return connector ? connector->name : card.app;
}

void ConnectCardView::connectApp() {
    const auto connector = findConnector(m_state.categories(), m_card.app);
    const QString name = displayName(m_card, connector);
    if (!m_card.url.isEmpty()) {
        // Only a web address opens; telling the user to finish in a tab that never opened, and
        // watching for it, would report a failure as progress.
        const QString scheme = QUrl(m_card.url).scheme().toLower();
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        // The scheme is tested first, so an address that is not a web address never reaches
        // openUrl. Either failure ends here, before any watch begins.
        if (!web || !m_state.openUrl(m_card.url)) {
            Q_EMIT m_state.notices(QStringLiteral("Could not start the ") + name +
                                   QStringLiteral(" connection"));
            return;
        }
        Q_EMIT m_state.notices(
            QStringLiteral("Finish signing in in the new tab \u2014 I will notice when it is done"));
        m_state.watchConnection(slugFor(m_card, connector), name);
        return;
    }
    // The flow needs a catalogue entry to work on, and calling an empty std::function would throw.
    if (connector && m_flow) m_flow(this, *connector);
}
