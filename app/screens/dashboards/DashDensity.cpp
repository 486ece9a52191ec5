/*
 * Passes a change of the dense flag down the widget tree. Both setDense() and adopt() gather
 * widgets and hand them to tellAll(), which notifies those whose nearest host is this one.
 */
#include "DashDensity.h"

#include <QPointer>

DashDensity::DashDensity(QWidget* parent)
    : QWidget(parent) {}

void DashDensity::setDense(bool dense) {
    if (m_dense == dense) return;
    m_dense = dense;
    tellAll(findChildren<QWidget*>());
}

void DashDensity::adopt(QWidget* view) {
    // findChildren() returns descendants only, so the view itself is added by hand.
    tellAll(QList<QWidget*>{view} + view->findChildren<QWidget*>());
}

void DashDensity::tellAll(const QList<QWidget*>& views) {
    // A view that rebuilds itself on the news deletes some of the others.
    QList<QPointer<QWidget>> alive;
    for (QWidget* view : views)
        alive.append(view);
    for (const QPointer<QWidget>& view : alive)
        if (view) tell(view);
}

void DashDensity::tell(QWidget* view) {
    auto* dependant = dynamic_cast<DenseView*>(view);
    if (dependant && nearest(view) == this) dependant->densityChanged();
}

DashDensity* DashDensity::nearest(const QWidget* view) {
    // The walk starts at the parent, so a host nested in another finds the outer one, not itself.
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* host = qobject_cast<DashDensity*>(up)) return host;
    return nullptr;
}

bool DashDensity::of(const QWidget* view) {
    const DashDensity* host = nearest(view);
    return host && host->dense();
}
