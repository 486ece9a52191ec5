/*
 * Lays out one attachment as a fixed-size row and opens its address on a click. The constructor
 * decides everything that stays the same: the icon name, the link and which children exist.
 * Colours and pixmaps come from restyle(), which runs once the children are made and again through
 * followTheme. m_link is the switch shared by the constructor and the mouse handler: when it is
 * empty there is no open icon, no hand cursor and no reaction to a click.
 */
#include "AttachmentChip.h"

#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/InertText.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

QLabel* iconLabel(QWidget* parent, const QString& name) {
    auto* label = new ui::PlainLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// The match is exact and case-sensitive; an unknown kind, "other" included, gets the general file
// icon.
QString AttachmentChip::iconFor(const QString& kind) {
    if (kind == QLatin1String("image")) return QStringLiteral("image");
    if (kind == QLatin1String("pdf")) return QStringLiteral("picture_as_pdf");
    if (kind == QLatin1String("sheet")) return QStringLiteral("table_chart");
    if (kind == QLatin1String("doc")) return QStringLiteral("description");
    if (kind == QLatin1String("text")) return QStringLiteral("notes");
    return QStringLiteral("insert_drive_file");
}

AttachmentChip::AttachmentChip(AppState& state, const Attachment& attachment, std::function<void()> remove,
                               QWidget* parent)
    : RoundedPanel(12, parent)
    , m_state(state) {
    setObjectName(QStringLiteral("attachmentChip"));
    m_iconName = iconFor(attachment.kind.value_or(QStringLiteral("other")));
    // A remove action wins over an address, so a chip that has both gets no link and a click on
    // its body does nothing.
    if (!remove && attachment.url) m_link = ui::resolveFileUrl(*attachment.url, QUrl(state.api()->baseUrl()));
    const QString name = attachment.name.value_or(QStringLiteral("file"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, remove ? 4 : 12, 6);
    row->setSpacing(0);
    m_icon = iconLabel(this, QStringLiteral("chipIcon"));
    row->addWidget(m_icon);
    row->addSpacing(8);
    m_name = new ui::PlainLabel(this);
    m_name->setObjectName(QStringLiteral("chipName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(ui::textFont(13));
    // The cut is measured with the label's own font, so setFont() has to come first. The tooltip
    // and the accessible name keep the full name.
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, nameMaxWidth));
    m_name->setToolTip(ui::plainTip(name));
    m_name->setAccessibleName(name);
    row->addWidget(m_name);
    row->addSpacing(6);
    m_size = new ui::PlainLabel(ui::fileSizeText(attachment.size.value_or(0)), this);
    m_size->setObjectName(QStringLiteral("chipSize"));
    m_size->setFont(ui::textFont(11));
    row->addWidget(m_size);
    if (!m_link.isEmpty()) {
        row->addSpacing(6);
        m_open = iconLabel(this, QStringLiteral("chipOpenIcon"));
        row->addWidget(m_open);
        setCursor(Qt::PointingHandCursor);
        setToolTip(ui::plainTip(m_link.toString()));
    }
    if (remove) {
        row->addSpacing(4);
        QToolButton* close = IconButton::plain(QStringLiteral("chipRemove"), QStringLiteral("Remove"), this);
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(22, 22);
        close->setIconSize(QSize(14, 14));
        // The action moves into the connection here, so the parameter must not be tested or called
        // after this line.
        connect(close, &QToolButton::clicked, this, [remove = std::move(remove)] { remove(); });
        row->addWidget(close);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needs the icon, name and size labels to exist, as restyle() uses them without a check.
    restyle();
    ui::followTheme(this, &AttachmentChip::restyle);
}

void AttachmentChip::restyle() {
    const auto& t = KeltoThemeX::tokens();
    setFill(t.bg);
    setBorder(t.border, 1);
    m_icon->setPixmap(ui::iconPixmap(m_iconName, t.accent, 18, devicePixelRatioF()));
    ui::setTextColor(m_name, t.text);
    ui::setTextColor(m_size, t.textMuted);
    if (m_open)
        m_open->setPixmap(
            ui::iconPixmap(QStringLiteral("open_in_new"), t.textMuted, 13, devicePixelRatioF()));
    // The close button has no member and is found by its object name; a changed name in the
    // constructor would leave it without an icon.
    if (auto* close = findChild<QToolButton*>(QStringLiteral("chipRemove")))
        close->setIcon(ui::icon(QStringLiteral("close"), t.textSecondary, 14));
}

void AttachmentChip::mouseReleaseEvent(QMouseEvent* event) {
    RoundedPanel::mouseReleaseEvent(event);
    // A release outside the chip does not count, so a press can be taken back by dragging away.
    if (event->button() != Qt::LeftButton || m_link.isEmpty() ||
        !rect().contains(event->position().toPoint()))
        return;
    m_state.openUrl(m_link.toString(QUrl::FullyEncoded));
}
