#pragma once

#include <QString>

class AppState;

// Speaks `text` in the voice `voice` and the stored voice language, for hearing a voice before
// choosing it; the stored voice stays as it is. Nothing happens without a speech engine.
void speakVoiceSample(AppState& state, const QString& text, const QString& voice);
