#pragma once

#include "ui/PageFrame.h"

class AppState;

// The ideas page; loads the new ideas when it opens.
class IdeasScreen : public PageFrame {
    Q_OBJECT
public:
    explicit IdeasScreen(AppState* state, QWidget* parent = nullptr);
};
