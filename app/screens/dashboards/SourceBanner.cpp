/*
 * Turns a loose payload into a few finished texts and shows them in a tinted card.
 * SourceModel::read does all the wording, and rebuild() makes the card anew from the stored model.
 * Construction, a changed model, a theme change and a change of density all lead to rebuild(), so
 * nothing in the card is updated in place. The density decides whether the note is an icon with a
 * tooltip or a line of its own.
 */
#include "SourceBanner.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dash;

namespace {

QColor sky(double opacity) {
    QColor color = QColor::fromRgba(sourceBlue);
    color.setAlphaF(float(opacity));
    return color;
}
// The tint and the edge ignore the tokens, so the card keeps the same blue in every theme.
QColor skyFill(const KeltoTokens&) {
    return sky(0.10);
}
QColor skyEdge(const KeltoTokens&) {
    return sky(0.30);
}
// The colour and the pixel ratio are fixed in the pixmap when it is made, so a new theme colour
// needs a new label.
QLabel* iconLabel(const QString& name, const QColor& color, int px, QWidget* parent) {
    auto* label = new ui::PlainLabel(parent);
    label->setPixmap(ui::iconPixmap(name, color, px, parent->devicePixelRatioF()));
    label->setFixedSize(px, px);
    return label;
}

} // namespace

// Builds the summary from the parts the payload can fill, joined by dots; a part whose value is
// missing or unreadable is left out. Only the opening part about Gmail is there regardless, with
// the masked addresses when there are some.
SourceModel SourceModel::read(const Json& payload) {
    SourceModel m;
    QStringList masked;
    for (const Json& box : readMaps(payload, "mailboxes"))
        if (const QString email = readText(box, "email"); !email.isEmpty()) masked << maskEmail(email);
    QStringList parts;
    parts << (masked.isEmpty() ? QStringLiteral("From your Gmail")
                               : QStringLiteral("From your Gmail ") + masked.join(QStringLiteral(", ")));
    const QString from = readText(payload, "from");
    const QString to = readText(payload, "to");
    // A period needs both ends; one alone is not shown.
    const bool period = !from.isEmpty() && !to.isEmpty();
    // With months and a period this gives "3 months of mails (5 Jan → 2 Apr)". Without a readable
    // month count the period stands alone as "mails from 5 Jan to 2 Apr".
    if (const auto months = readInt(payload, "months")) {
        QString part = plural(*months, QStringLiteral("month")) + QStringLiteral(" of mails");
        if (period)
            part += QStringLiteral(" (") + shortDate(from) + QStringLiteral(" → ") + shortDate(to) + ')';
        parts << part;
    } else if (period) {
        parts << QStringLiteral("mails from ") + shortDate(from) + QStringLiteral(" to ") + shortDate(to);
    }
    if (const auto purchases = readInt(payload, "purchases"))
        parts << plural(*purchases, QStringLiteral("purchase"));
    // The age is worked out here and kept as text, so it does not grow older until a payload is
    // read again.
    if (const auto synced = json::parseIsoDate(readText(payload, "last_synced_at")))
        parts << QStringLiteral("synced ") + agoText(synced->toLocalTime());
    // A ready-made text replaces all the parts gathered above.
    if (const QString text = readText(payload, "text"); !text.isEmpty()) parts = QStringList{text};
    m.summary = parts.join(QStringLiteral(" · "));
    m.morePrompt = readText(payload, "more_prompt");
    m.note = readText(payload, "note");
    return m;
}

SourceBanner::SourceBanner(const Json& payload, std::function<void(const QString&)> onAsk, QWidget* parent)
    : QWidget(parent)
    , m_model(SourceModel::read(payload))
    , m_onAsk(std::move(onAsk)) {
    setObjectName(QStringLiteral("sourceBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ui::followTheme(this, &SourceBanner::rebuild);
    rebuild();
}

void SourceBanner::setPayload(const Json& payload) {
    SourceModel next = SourceModel::read(payload);
    // The comparison is between models, not payloads, so a payload that differs only in unused
    // fields leaves the card as it is.
    if (next == m_model) return;
    m_model = std::move(next);
    rebuild();
}

void SourceBanner::densityChanged() {
    // m_builtDense holds the density of the last build and is none before the first, which counts
    // as different.
    if (m_builtDense != DashDensity::of(this)) rebuild();
}

void SourceBanner::rebuild() {
    const bool dense = DashDensity::of(this);
    m_builtDense = dense;
    const KeltoTokens& t = KeltoThemeX::tokens();
    // The card is the parent of the labels and the button, so they are deleted with it. Pointers
    // to them must not be kept across a rebuild.
    delete m_card;
    m_card = new SectionCard(QMargins(14, 12, 14, 12), this);
    m_card->setColors(skyFill, skyEdge);
    layout()->addWidget(m_card);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("mark_email_read_outlined"), sky(1), 18, m_card), 0,
                   Qt::AlignTop);
    // The summary, then the note's icon and the history button, in one wrapping run: they follow
    // the summary's end where it leaves room, each centred on its line.
    auto* run = new WrapLayout(10, 6);
    auto* summary = new SectionText(m_model.summary, 13, textOf, m_card);
    summary->setObjectName(QStringLiteral("source-summary"));
    summary->setLineHeight(1.4);
    // Its whole length on one line where the card has room; the run wraps it where not.
    summary->setHintWidth(QWIDGETSIZE_MAX);
    run->addWidget(summary);
    // In the dense form the note costs only an icon; its text moves to the tooltip.
    if (dense && !m_model.note.isEmpty()) {
        QLabel* info = iconLabel(QStringLiteral("info_outline"), t.textMuted, 16, m_card);
        info->setObjectName(QStringLiteral("source-note-icon"));
        info->setToolTip(ui::plainTip(m_model.note));
        run->addWidget(info);
    }
    if (!m_model.morePrompt.isEmpty()) {
        auto* more = new IconButton(QStringLiteral("source-more"), QString(),
                                    {.icon = QStringLiteral("history"),
                                     .ink = ui::accentOf,
                                     .iconSide = 16,
                                     .side = 0,
                                     .text = QStringLiteral("Get more history"),
                                     .textInk = ui::accentOf,
                                     .font = ui::textFont(12, QFont::DemiBold)},
                                    m_card);
        connect(more, &QToolButton::clicked, this, [this] {
            // The prompt is read from m_model at the click, not copied when the button is made.
            if (m_onAsk) m_onAsk(m_model.morePrompt);
        });
        run->addWidget(more);
    }
    // The stretch gives the run all the width beside the icon, which is what it wraps in.
    row->addLayout(run, 1);
    m_card->content()->addLayout(row);

    if (!dense && !m_model.note.isEmpty()) {
        auto* note = new SectionText(m_model.note, 12, mutedOf, m_card);
        note->setObjectName(QStringLiteral("source-note"));
        // The left margin of 28 is the icon's 18 plus the row's spacing of 10, which lines the
        // note up with the summary.
        note->setContentsMargins(28, 6, 0, 0);
        m_card->content()->addWidget(note);
    }
}
