#include "screens/conversation/BackgroundNotice.h"

#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/TextColor.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BackgroundNotice::BackgroundNotice(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("backgroundNotice"));
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    constexpr int ringSize = 12;
    const QFont font = ui::textFont(12.5);
    // The ring stands beside the first line when the text wraps, not between the lines.
    auto* ring = new QVBoxLayout;
    ring->setContentsMargins(0, qMax(0, (QFontMetrics(font).height() - ringSize) / 2), 0, 0);
    ring->addWidget(new BusyRing(ringSize, 1.5, BusyRing::Tone::Accent, this));
    row->addLayout(ring);
    row->setAlignment(ring, Qt::AlignTop);
    auto* text = new QLabel(
        QStringLiteral("Working in the background — keep chatting, you will be notified when it is done"),
        this);
    text->setObjectName(QStringLiteral("backgroundText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setFont(font);
    ui::setTextColor(text, t.textSecondary);
    row->addWidget(text, 1);
}
