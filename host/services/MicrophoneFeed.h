/*
 * Feeds microphone audio to listeners as signals; between calls, the source and its device are
 * both set or both null.
 */
#pragma once

#include "AudioFeed.h"

class QAudioSource;
class QIODevice;

// Audio from the default microphone.
class MicrophoneFeed : public AudioFeed {
    Q_OBJECT
public:
    using AudioFeed::AudioFeed;
    ~MicrophoneFeed() override;

    static bool present();

    bool start() override;
    void stop() override;

private:
    QAudioSource* m_source = nullptr;
    QIODevice* m_io = nullptr;
};
