/*
 * Hands text and parent to EmptyState; only the object name differs.
 */
#include "SEmpty.h"

SEmpty::SEmpty(const QString& text, QWidget* parent)
    : EmptyState(text, parent) {
    setObjectName(QStringLiteral("sEmpty"));
}
