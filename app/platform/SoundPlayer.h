#pragma once

#include <QObject>
#include <QString>

// Plays one sound file, once or looped until stopped.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when the file cannot be used as a sound.
    virtual bool setSource(const QString& filePath) = 0;
    virtual void setLooping(bool looping) = 0;
    // Starts without waiting for the sound to end.
    virtual void play() = 0;
    virtual void stop() = 0;
};
