#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// A source of 16 kHz mono 16-bit little-endian audio for the recogniser.
class AudioFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void audio(const QByteArray& pcm);
    // The source has no more audio.
    void ended();
    // The source broke off; `code` is a recogniser error code.
    void failed(const QString& code);
};
