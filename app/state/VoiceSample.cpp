/*
 * Hands one text to the speech engine with the voice passed per call.
 */
#include "VoiceSample.h"

#include "services/Speech.h"
#include "state/AppState.h"

void speakVoiceSample(AppState& state, const QString& text, const QString& voice) {
    if (Speech* speech = state.speech()) speech->speak(text, state.voiceLanguage(), voice);
}
