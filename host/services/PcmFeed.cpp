/*
 * Replays PCM bytes from memory as timed audio() signals and finishes with ended(). readWav()
 * extracts such bytes from a file, and start() rewinds, so one feed can be played again.
 */
#include "PcmFeed.h"

#include <QFile>
#include <QtEndian>

#include "SphinxDecoder.h"

namespace {
// At 16000 samples a second, a tenth is 1600 samples of 2 bytes each, so 3200 bytes.
constexpr qsizetype pieceBytes = SphinxDecoder::sampleRate / 10 * 2;
}

PcmFeed::PcmFeed(QByteArray pcm, int intervalMs, QObject* parent)
    : AudioFeed(parent)
    , m_pcm(std::move(pcm)) {
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PcmFeed::next);
}

QByteArray PcmFeed::readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE") return {};
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    bool formatOk = false;
    qsizetype at = 12;
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        // Checked by subtraction, so a huge declared size cannot push the sum past the buffer's
        // end.
        if (size > data.size() - body) return {};
        if (id == "fmt " && size >= 16) {
            formatOk = u16(body) == 1 && u16(body + 2) == 1 &&
                       u32(body + 4) == quint32(SphinxDecoder::sampleRate) && u16(body + 14) == 16;
        } else if (id == "data") {
            return formatOk ? data.mid(body, size) : QByteArray();
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26.
        at = body + size + (size % 2);
    }
    return {};
}

bool PcmFeed::start() {
    m_pos = 0;
    m_timer.start();
    return true;
}

void PcmFeed::stop() {
    m_timer.stop();
}

void PcmFeed::next() {
    // The end is noticed one tick after the last piece, so an empty buffer gives ended() without
    // any audio().
    if (m_pos >= m_pcm.size()) {
        m_timer.stop();
        Q_EMIT ended();
        return;
    }
    const QByteArray piece = m_pcm.mid(m_pos, pieceBytes);
    m_pos += piece.size();
    Q_EMIT audio(piece);
}
