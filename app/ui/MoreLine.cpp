/*
 * Turns one count into both the wording and the visibility of a muted, centred line, which starts
 * hidden until a call reports entries left out.
 */
#include "MoreLine.h"

#include "ui/Fonts.h"
#include "ui/RowText.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

namespace ui {

MoreLine::MoreLine(const QString& name, QString one, QString many, QWidget* parent)
    : PlainLabel(parent)
    , m_one(std::move(one))
    , m_many(std::move(many)) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setFont(textFont(13));
    const auto restyle = [this] { setTextColor(this, KeltoThemeX::tokens().textMuted); };
    followTheme(this, restyle);
    restyle();
    hide();
}

void MoreLine::setMore(qsizetype more) {
    setText(moreText(more, m_one, m_many));
    // A count of zero or less hides the line.
    setVisible(more > 0);
}

} // namespace ui
