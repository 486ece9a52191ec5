#pragma once

#include <QFileInfo>

#include "platform/SoundPlayer.h"

// A silent player for tests that records what it was asked to do.
class FakeSoundPlayer : public SoundPlayer {
    Q_OBJECT
public:
    using SoundPlayer::SoundPlayer;

    QString source;
    bool looping = false;
    bool playing = false;
    int plays = 0;
    int stops = 0;

    bool setSource(const QString& filePath) override {
        source = filePath;
        return QFileInfo(filePath).isFile();
    }
    void setLooping(bool loop) override { looping = loop; }
    void play() override {
        ++plays;
        playing = true;
    }
    void stop() override {
        ++stops;
        playing = false;
    }
};
