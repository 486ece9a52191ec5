#pragma once

#include "ui/EmptyState.h"

// The box a section shows for an empty list, a failure, or "Loading…".
class SEmpty : public EmptyState {
    Q_OBJECT
public:
    explicit SEmpty(const QString& text, QWidget* parent = nullptr);
};
