#include "IntegrationsScreen.h"

#include "state/AppState.h"
#include "ui/Notices.h"
#include "ui/SegmentedControl.h"

#include <QLineEdit>
#include <QVBoxLayout>

IntegrationsScreen::IntegrationsScreen(AppState* state, const QString& search, const QString& segment,
                                       const QString& category, QWidget* parent)
    : PageFrame(QStringLiteral("Integrations"), parent)
    , m_state(state)
    , m_search(new QLineEdit(this))
    , m_category(category) {
    setObjectName(QStringLiteral("integrationsScreen"));
    m_search->setObjectName(QStringLiteral("integrationSearch"));
    m_search->setText(search);
    m_segment = new SegmentedControl({{0, QStringLiteral("All")}, {1, QStringLiteral("Connected")}},
                                     segment == QLatin1String("connected") ? 1 : 0, this);
    m_segment->setObjectName(QStringLiteral("segment"));
    connect(m_segment, &SegmentedControl::picked, m_segment, &SegmentedControl::setCurrent);
    body()->addWidget(m_search);
    body()->addWidget(m_segment, 0, Qt::AlignLeft);
    body()->addStretch();
    load();
}

QString IntegrationsScreen::search() const {
    return m_search->text();
}

QString IntegrationsScreen::segment() const {
    return m_segment->current() == 1 ? QStringLiteral("connected") : QStringLiteral("all");
}

void IntegrationsScreen::load() {
    const ApiQuery query{{QStringLiteral("q"), m_search->text().trimmed()},
                         {QStringLiteral("category"), m_category},
                         {QStringLiteral("limit"), QStringLiteral("120")}};
    m_state->fetchIntegrations(query, this, [this](ApiResult<Json> result) {
        if (!result.ok()) {
            ui::toast(this, result.error().text());
            return;
        }
        m_catalogue = std::move(result).value();
    });
}
