/*
 * Swaps a section's single body for a new one; derived classes call rebuild() once their model is
 * ready, and density changes come back to it.
 */
#include "DashSection.h"

#include <QVBoxLayout>

DashSection::DashSection(const QString& objectName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void DashSection::densityChanged() {
    if (m_builtDense != DashDensity::of(this)) rebuild();
}

void DashSection::rebuild() {
    const bool dense = DashDensity::of(this);
    m_builtDense = dense;
    // The old body goes first, so the column holds one body at a time.
    delete m_body;
    m_body = build(dense);
    layout()->addWidget(m_body);
}
