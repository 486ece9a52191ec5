#pragma once

#include "theme/KeltoTokens.h"

#include <QToolButton>

// A flat, square button that shows one named icon in a theme colour (the secondary text colour
// unless told otherwise); the tooltip doubles as its accessible name.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    using TokenOf = QColor (*)(const KeltoTokens&);

    static constexpr int side = 40;
    static constexpr int iconSide = 20;

    IconButton(const QString& objectName, const QString& icon, const QString& tip, QWidget* parent = nullptr,
               TokenOf ink = nullptr);

private:
    void restyle();

    QString m_icon;
    TokenOf m_ink;
};
