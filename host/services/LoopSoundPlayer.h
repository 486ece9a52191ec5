#pragma once

#include "platform/SoundPlayer.h"

class QSoundEffect;

// Plays a WAV file with Qt Multimedia, looped without gaps when asked.
class LoopSoundPlayer : public SoundPlayer {
    Q_OBJECT
public:
    using SoundPlayer::SoundPlayer;

    bool setSource(const QString& filePath) override;
    void setLooping(bool looping) override;
    void play() override;
    void stop() override;

private:
    QSoundEffect* effect();

    QSoundEffect* m_effect = nullptr;
};
