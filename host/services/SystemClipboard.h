/*
 * Puts text on the desktop clipboard and reports whether it stayed.
 */
#pragma once

#include "platform/Clipboard.h"

// The desktop's clipboard.
class SystemClipboard : public Clipboard {
    Q_OBJECT
public:
    using Clipboard::Clipboard;

    bool setText(const QString& text) override;
};
