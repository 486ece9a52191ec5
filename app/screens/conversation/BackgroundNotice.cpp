/*
 * Sets a small busy ring beside a fixed, wrapping sentence; nothing changes after construction
 * except the colours, which follow the theme.
 */
#include "screens/conversation/BackgroundNotice.h"

#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/Themed.h"

#include <QHBoxLayout>
#include <QLabel>

BackgroundNotice::BackgroundNotice(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("backgroundNotice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The ring stands beside the first line when the text wraps, not between the lines.
    row->addWidget(new BusyRing(12, 1.5, BusyRing::Tone::Accent, this), 0, Qt::AlignTop);
    auto* text = new ui::PlainLabel(
        QStringLiteral("Working in the background — keep chatting, you will be notified when it is done"),
        this);
    text->setObjectName(QStringLiteral("backgroundText"));
    text->setWordWrap(true);
    // QLabel centres its text vertically by default; top alignment keeps the first line level with
    // the ring when the label is taller than its text.
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setFont(ui::textFont(12.5));
    ui::themedTextColor(text, ui::ink(&KeltoTokens::textSecondary));
    row->addWidget(text, 1);
}
