/*
 * Shows a written report that can be folded to its first section and copied as markdown. The
 * constructor builds the header, subtitle, figures and toggle once, while showSections refills the
 * m_shown container at the start and after each press of the toggle. The expanded flag lives in
 * the caller's ReportState, so both the button and the section list follow a value that outlasts
 * this widget. Copying goes through markdown, which works from the stored data and not from what
 * is on screen.
 */
#include "Report.h"

#include "CardParts.h"
#include "Stats.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/NoticeHost.h"
#include "ui/WhileShown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The texts, sections and figures are copied into members because the copy button and the toggle
// read them long after construction. AppState is held by reference and used on a later click, so
// it has to outlive the report as well.
Report::Report(AppState& state, ReportState& place, const QString& title,
               const std::optional<QString>& subtitle, const std::vector<Json>& sections,
               const std::vector<Json>& figures, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_place(place)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_sections(sections)
    , m_figures(figures) {
    setObjectName(QStringLiteral("report"));
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(cards::iconLabel(QStringLiteral("summarize_outlined"), tokens.accent, 16, this), 0,
                      Qt::AlignVCenter);
    QLabel* heading = cards::textLabel(title, 15, QFont::DemiBold, tokens.text, this);
    heading->setObjectName(QStringLiteral("reportTitle"));
    header->addWidget(heading, 1);
    QToolButton* copy =
        IconButton::plain(QStringLiteral("reportCopy"), QStringLiteral("Copy as Markdown"), this);
    copy->setIcon(QIcon(ui::icon(QStringLiteral("content_copy_rounded"), tokens.textMuted, 16)));
    copy->setIconSize(QSize(16, 16));
    connect(copy, &QToolButton::clicked, this, [this] {
        // The outcome of the copy arrives in a callback. The notice is posted only after a
        // successful copy and when a host is found for this widget; otherwise nothing is shown.
        m_state.copyText(markdown(m_title, m_subtitle, m_sections, m_figures),
                         ui::whileShown(this, [this](bool copied) {
                             NoticeHost* host = NoticeHost::find(this);
                             if (copied && host)
                                 host->post(Notice{QStringLiteral("Report copied"), 380, 1000, {}, {}});
                         }));
    });
    header->addWidget(copy, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    layout->addSpacing(8);
    if (subtitle) {
        QLabel* line = cards::textLabel(*subtitle, 12.5, QFont::Normal, tokens.textMuted, this);
        line->setObjectName(QStringLiteral("reportSubtitle"));
        layout->addWidget(line);
        layout->addSpacing(8);
    }
    if (!figures.empty()) {
        layout->addWidget(new Stats(figures, this));
        layout->addSpacing(10);
    }

    // The sections get a container of their own, so clearing its layout leaves the header, the
    // figures and the toggle alone.
    m_shown = new QWidget(this);
    auto* shown = new QVBoxLayout(m_shown);
    shown->setContentsMargins(0, 0, 0, 0);
    shown->setSpacing(0);
    layout->addWidget(m_shown);

    // With no section or just one there is nothing to unfold, so m_toggle stays null and
    // showSections has to test it.
    if (m_sections.size() >= 2) {
        auto* toggle = new IconButton(
            QStringLiteral("reportToggle"), QString(),
            {.iconSide = 18, .side = 0, .font = cards::cardFont(14, QFont::Medium), .pointer = false}, this);
        // Its text and icon follow the sections' state.
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(toggle, &QToolButton::clicked, this, [this] {
            // The flag is flipped before the call because showSections takes both the number of
            // sections and the button's text from it.
            m_place.expanded = !m_place.expanded;
            showSections();
        });
        m_toggle = toggle;
        layout->addWidget(toggle, 0, Qt::AlignLeft);
    }
    showSections();
}

void Report::showSections() {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* layout = static_cast<QVBoxLayout*>(m_shown->layout());
    ::clearLater(layout);
    // Five sections give 1 block when collapsed and 5 when expanded; an empty list gives 0 either
    // way, which keeps the index below in range.
    const size_t count = m_place.expanded ? m_sections.size() : std::min<size_t>(1, m_sections.size());
    for (size_t i = 0; i < count; ++i) {
        const Json& section = m_sections[i];
        auto* block = new QWidget(m_shown);
        block->setObjectName(QStringLiteral("reportSection"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 6, 0, 0);
        column->setSpacing(2);
        QLabel* heading =
            cards::textLabel(cards::textOr(section, "heading"), 14, QFont::DemiBold, tokens.text, block);
        heading->setObjectName(QStringLiteral("reportHeading"));
        column->addWidget(heading);
        column->addWidget(cards::md(m_state, cards::textOr(section, "body"), block));
        layout->addWidget(block);
    }
    if (m_toggle) {
        const bool expanded = m_place.expanded;
        m_toggle->setIcon(QIcon(ui::icon(
            expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), tokens.accent, 18)));
        m_toggle->setProperty("iconName",
                              expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
        // The number counts all sections, including the first one that is already visible.
        m_toggle->setText(expanded
                              ? QStringLiteral("Show less")
                              : QStringLiteral("Read the full report (%1 sections)").arg(m_sections.size()));
    }
}

QString Report::markdown(const QString& title, const std::optional<QString>& subtitle,
                         const std::vector<Json>& sections, const std::vector<Json>& figures) {
    QStringList lines{QStringLiteral("# ") + title};
    if (subtitle) lines << *subtitle;
    // A figure labelled Spend with value 40 and delta +5 becomes "- **Spend**: 40 (+5)"; without a
    // delta the brackets are left out.
    for (const Json& figure : figures) {
        QString line = QStringLiteral("- **") + cards::textOr(figure, "label") + QStringLiteral("**: ") +
                       cards::textOr(figure, "value");
        if (const auto delta = cards::optText(figure, "delta")) line += QStringLiteral(" (") + *delta + u')';
        lines << line;
    }
    // Each entry starts with a line break of its own, which together with the one from join puts a
    // blank line before the heading. A title Q1 and one section Food give "# Q1", an empty line,
    // "## Food", an empty line and the body.
    for (const Json& section : sections)
        lines << QStringLiteral("\n## ") + cards::textOr(section, "heading") + QStringLiteral("\n\n") +
                     cards::textOr(section, "body");
    return lines.join(u'\n');
}
