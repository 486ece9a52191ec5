#pragma once

#include "theme/KeltoTokens.h"
#include "ui/Themed.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

// A small label on a rounded pill with an optional icon. Given two theme colours, the text in `ink`
// on `fill`: the left panel's state labels, count badges and chips. Given one theme colour (a tone),
// it follows the theme: a bold label a little larger, in the tone's text shade on a 14 % tint of
// the tone, ending in an ellipsis when the chip is narrower than its label (the dashboards' chips).
class TintChip : public QWidget {
    Q_OBJECT
public:
    using TokenOf = QColor (*)(const KeltoTokens&);

    TintChip(const QString& text, ui::Tone ink, ui::Tone fill, QWidget* parent = nullptr,
             const QString& icon = {}, QFont::Weight weight = QFont::DemiBold);
    TintChip(const QString& text, TokenOf tone, const QString& icon = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // The colour the chip was given: its ink, or its tone in the present theme.
    QColor ink() const;
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintToned();

    QString m_text;
    ui::Tone m_ink;
    ui::Tone m_fill;
    TokenOf m_tone = nullptr;
    QString m_icon;
    QFont m_font;
    mutable std::optional<std::pair<QFont, QSize>> m_hint;
};
