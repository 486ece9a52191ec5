#pragma once

#include "theme/KeltoTokens.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A small fully rounded chip in one colour: an optional icon and a bold label over a 14 % tint.
class ToneChip : public QWidget {
    Q_OBJECT
public:
    // The chip's colour, picked from the theme so that it follows theme changes.
    using TokenOf = QColor (*)(const KeltoTokens&);

    ToneChip(const QString& label, TokenOf tone, const QString& iconName = {}, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    TokenOf m_tone;
    QString m_iconName;
};
