/*
 * Captures the default audio input as mono 16-bit samples at the decoder's rate and passes each
 * chunk on as an audio() signal. A device that does not support this format is refused, as nothing
 * here converts samples. stop() is the one teardown path, shared by a restart, the error handler
 * and the destructor.
 */
#include "MicrophoneFeed.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

#include "SphinxDecoder.h"

MicrophoneFeed::~MicrophoneFeed() {
    stop();
}

bool MicrophoneFeed::present() {
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool MicrophoneFeed::start() {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(SphinxDecoder::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return false;

    m_source = new QAudioSource(device, format, this);
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            stop();
            Q_EMIT failed(QStringLiteral("error_audio"));
        }
    });
    m_io = m_source->start();
    if (!m_io) {
        stop();
        return false;
    }
    connect(m_io, &QIODevice::readyRead, this, [this] {
        if (m_io) Q_EMIT audio(m_io->readAll());
    });
    return true;
}

void MicrophoneFeed::stop() {
    if (!m_source) return;
    auto* source = m_source;
    // Cleared and disconnected before the source stops, so its change to the stopped state cannot
    // re-enter the handler.
    m_source = nullptr;
    m_io = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
}
