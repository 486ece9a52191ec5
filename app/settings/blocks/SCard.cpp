/*
 * Puts the child, if there is one, into the frame's layout.
 */
#include "SCard.h"

#include <QVBoxLayout>

SCard::SCard(QWidget* child, QWidget* parent)
    : CardFrame(parent, 16, inner) {
    setObjectName(QStringLiteral("sCard"));
    content()->setSpacing(0);
    if (child) content()->addWidget(child);
}
