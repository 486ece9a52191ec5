/*
 * Builds the base of a settings view: state changes and loader changes both go to one binding,
 * whose callback runs the section's refresh().
 */
#include "SettingsSection.h"

#include "state/Loader.h"
#include "ui/ViewBinding.h"

#include <QVBoxLayout>

SectionView::SectionView(AppState& state, AppState::Changes follows, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_column(new QVBoxLayout(this))
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // With no kinds given, the state's changes are not connected.
    if (follows.toInt() != 0) m_binding->followChanges(&state, &AppState::changed, follows);
}

void SectionView::follow(LoaderBase* loader) {
    connect(loader, &LoaderBase::changed, m_binding, &ViewBinding::request);
}
