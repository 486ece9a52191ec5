#include "CategoryTile.h"

#include "ConnectorRow.h"
#include "DashboardRow.h"
#include "LeftPanel.h"
#include "WorkList.h"
#include "screens/Router.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/TapRow.h"
#include "ui/TextColor.h"
#include "ui/TintChip.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString goalsId = QStringLiteral("goals");

QLabel* iconLabel(const QString& icon, const QColor& ink, QWidget* parent, int px = 16) {
    auto* label = new QLabel(parent);
    label->setPixmap(ui::iconPixmap(icon, ink, px, parent->devicePixelRatioF()));
    label->setFixedSize(px, px);
    return label;
}

QLabel* textLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui::textFont(size, weight));
    ui::setTextColor(label, ink);
    return label;
}

// A label that cuts its one line with an ellipsis at whatever width it gets.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
        setAccessibleName(text);
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// The open tile's content, indented under a thin rule in the border colour.
class TileBody : public QWidget {
public:
    explicit TileBody(QWidget* parent)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(10, 2, 1, height() - 4), KeltoThemeX::tokens().border);
    }
};

// One topic of a category: its icon and label, with an arrow while active or hovered.
class SubRow : public TapRow {
public:
    SubRow(const QString& icon, const QString& label, bool active, QWidget* parent)
        : TapRow(parent)
        , m_active(active) {
        setObjectName(QStringLiteral("topicRow"));
        setProperty("active", active);
        const KeltoTokens& t = KeltoThemeX::tokens();
        if (active) {
            setFill([](const KeltoTokens& k) { return KeltoTokens::blendOver(k.accent, 0.10, k.panel); });
            setHoverFill({});
        }
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(active ? 10 : 8, 5, 8, 5);
        line->setSpacing(8);
        line->addWidget(textLabel(icon, 13, QFont::Normal, t.text, this));
        auto* text = new ElidedLabel(label, this);
        text->setObjectName(QStringLiteral("topicLabel"));
        text->setFont(ui::textFont(13, active ? QFont::DemiBold : QFont::Normal));
        ui::setTextColor(text, active ? t.accent : t.textSecondary);
        line->addWidget(text, 1);
        m_arrow = iconLabel(QStringLiteral("north_east"), active ? t.accent : t.textMuted, this, 14);
        m_arrow->setVisible(active);
        line->addWidget(m_arrow);
        connect(this, &TapRow::hoverChanged, this, [this](bool on) { m_arrow->setVisible(m_active || on); });
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        TapRow::paintEvent(event);
        if (!m_active) return;
        QPainter p(this);
        p.fillRect(QRect(0, 0, 2, height()), KeltoThemeX::tokens().accent);
    }

private:
    bool m_active;
    QLabel* m_arrow;
};

} // namespace

bool CategoryTile::show(const CategoryInfo& category, const TopicChip& topic, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || category.title.toLower().contains(q)) return true;
    return LeftPanel::matchesTopic(topic, q);
}

std::optional<QString> CategoryTile::badgeText(const CategoryInfo& category, int workCount) {
    if (category.comingSoon) return std::nullopt;
    if (category.id == goalsId)
        return workCount > 0 ? std::optional<QString>(QString::number(workCount) + QStringLiteral(" active"))
                             : std::nullopt;
    int on = 0;
    for (const ConnectorInfo& c : category.connectors)
        if (c.connected && !c.builtin()) ++on;
    return on > 0 ? std::optional<QString>(QString::number(on) + QStringLiteral(" on")) : std::nullopt;
}

CategoryTile::CategoryTile(AppState* state, Spec spec, std::function<void()> afterPick, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_spec(std::move(spec))
    , m_afterPick(std::move(afterPick)) {
    setObjectName(QStringLiteral("categoryTile"));
    setProperty("categoryId", m_spec.category.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(makeHeader());
    if (m_spec.open) column->addWidget(makeBody());
}

QWidget* CategoryTile::makeHeader() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const CategoryInfo& c = m_spec.category;
    const bool bright = m_spec.focused || m_spec.open;
    auto* header = new TapRow(this);
    header->setObjectName(QStringLiteral("tileHeader"));
    if (m_spec.focused && !m_spec.focusedTopic)
        header->setFill([](const KeltoTokens& k) { return KeltoTokens::blendOver(k.accent, 0.12, k.panel); });
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(8, 7, 8, 7);
    line->setSpacing(8);
    auto* icon = textLabel(c.icon, 15, QFont::Normal, t.text, header);
    icon->setObjectName(QStringLiteral("tileIcon"));
    if (c.comingSoon) {
        auto* dim = new QGraphicsOpacityEffect(icon);
        dim->setOpacity(0.55);
        icon->setGraphicsEffect(dim);
    }
    line->addWidget(icon);
    auto* title = new ElidedLabel(c.title, header);
    title->setObjectName(QStringLiteral("tileTitle"));
    title->setFont(ui::textFont(14, bright ? QFont::DemiBold : QFont::Medium));
    ui::setTextColor(title, c.comingSoon ? t.textMuted : bright ? t.text : t.textSecondary);
    line->addWidget(title, 1);
    if (c.comingSoon) {
        auto* chip = new TintChip(QStringLiteral("Coming soon"), t.textMuted,
                                  KeltoTokens::blendOver(t.textMuted, 0.14, t.panel), header);
        chip->setObjectName(QStringLiteral("tileComingSoon"));
        line->addWidget(chip);
    }
    if (c.rollout == QLatin1String("testing")) {
        auto* chip = new TintChip(QStringLiteral("Admins only"), t.warning,
                                  KeltoTokens::blendOver(t.warning, 0.14, t.panel), header);
        chip->setObjectName(QStringLiteral("tileAdminsOnly"));
        line->addWidget(chip);
    }
    if (const std::optional<QString> badge = badgeText(c, m_state->workCount())) {
        auto* chip =
            new TintChip(*badge, t.success, KeltoTokens::blendOver(t.success, 0.15, t.panel), header);
        chip->setObjectName(QStringLiteral("tileBadge"));
        line->addWidget(chip);
    }
    line->addWidget(iconLabel(m_spec.open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                              t.textMuted, header, 18));
    connect(header, &TapRow::tapped, this, &CategoryTile::headerTapped);
    return header;
}

QWidget* CategoryTile::makeBody() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    const CategoryInfo& c = m_spec.category;
    auto* body = new TileBody(this);
    body->setObjectName(QStringLiteral("tileBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 2, 0, 6);
    column->setSpacing(1);
    QPointer<AppState> state(m_state);
    auto pick = [this, state](const QString& text) {
        return [this, state, text] {
            if (!state) return;
            state->send(text);
            if (m_afterPick) m_afterPick();
        };
    };

    const std::optional<DashboardSummary> dashboard = m_state->dashboardFor(c.id);
    if (dashboard) column->addWidget(new DashboardRow(m_state, *dashboard, body));

    for (const ConnectorInfo& connector : c.connectors)
        column->addWidget(new ConnectorRow(m_state, connector, body));

    for (const TopicChip& topic : c.topics) {
        if (!show(c, topic, m_spec.query)) continue;
        auto* row = new SubRow(topic.icon, topic.label, m_spec.focusedTopic == topic.label, body);
        connect(row, &TapRow::tapped, this, pick(topic.prompt));
        column->addWidget(row);
    }

    if (c.hasMore) {
        auto* row = new TapRow(body);
        row->setObjectName(QStringLiteral("moreApps"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 5, 8, 5);
        line->setSpacing(8);
        line->addWidget(iconLabel(QStringLiteral("apps"), t.textSecondary, row));
        const QString text = !c.moreQuery.isEmpty() || !c.moreCategory.isEmpty()
                                 ? QStringLiteral("More ") + c.title.toLower() + QStringLiteral(" apps")
                                 : QStringLiteral("More · all 1,500+ apps");
        auto* label = textLabel(text, 13, QFont::Normal, t.textSecondary, row);
        label->setObjectName(QStringLiteral("moreAppsLabel"));
        line->addWidget(label, 1);
        line->addWidget(iconLabel(QStringLiteral("chevron_right"), t.textMuted, row));
        connect(row, &TapRow::tapped, this, [this, state, query = c.moreQuery, category = c.moreCategory] {
            if (!state) return;
            state->setScreen(QStringLiteral("integrations"), QStringLiteral("all"));
            Navigator::push(this, appsPage(state, query, category), [state] {
                if (state) state->setScreen(QStringLiteral("chat"));
            });
        });
        column->addWidget(row);
    }

    if (c.id == goalsId) column->addWidget(new WorkList(m_state, body));

    if (c.connectors.isEmpty() && c.topics.isEmpty() && c.id != goalsId && !dashboard) {
        auto* note =
            textLabel(QStringLiteral("Built in — just ask in chat."), 12.5, QFont::Normal, t.textMuted, body);
        note->setObjectName(QStringLiteral("builtInNote"));
        note->setContentsMargins(8, 4, 8, 4);
        column->addWidget(note);
    }

    if (!c.prompts.isEmpty()) {
        auto* tryLabel = textLabel(QStringLiteral("TRY"), 11, QFont::Bold, t.textMuted, body);
        tryLabel->setObjectName(QStringLiteral("tryLabel"));
        QFont spaced = tryLabel->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        tryLabel->setFont(spaced);
        tryLabel->setContentsMargins(8, 8, 8, 2);
        column->addWidget(tryLabel);
        for (const QString& prompt : c.prompts) {
            auto* row = new TapRow(body);
            row->setObjectName(QStringLiteral("promptRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 5, 8, 5);
            line->setSpacing(8);
            line->addWidget(iconLabel(QStringLiteral("chat_bubble_outline"), t.textMuted, row, 14));
            auto* text = new ElidedLabel(prompt, row);
            text->setFont(ui::textFont(12.5));
            ui::setTextColor(text, t.textSecondary);
            line->addWidget(text, 1);
            connect(row, &TapRow::tapped, this, pick(prompt));
            column->addWidget(row);
        }
    }
    return body;
}
