/*
 * Turns raw 16-bit audio into words through pocketsphinx. The constructor loads the model once;
 * after that an utterance runs from begin() through any number of feed() calls to finish().
 * m_active marks the open stretch, and outside it the calls take no audio and give no words.
 */
#include "SphinxDecoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QFileInfo>

#ifndef MORVIK_POCKETSPHINX_MODELDIR
#define MORVIK_POCKETSPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

SphinxDecoder::SphinxDecoder() {
    // The library writes its progress to stderr unless told otherwise.
    err_set_logfp(nullptr);
    const QByteArray base = QByteArrayLiteral(MORVIK_POCKETSPHINX_MODELDIR "/en-us");
    const QByteArray hmm = base + "/en-us";
    const QByteArray lm = base + "/en-us.lm.bin";
    const QByteArray dict = base + "/cmudict-en-us.dict";
    // Missing model files end the constructor with m_ps still null, which is what valid() and
    // begin() test.
    if (!QFileInfo(QString::fromLocal8Bit(hmm)).isDir() || !QFileInfo::exists(QString::fromLocal8Bit(lm)) ||
        !QFileInfo::exists(QString::fromLocal8Bit(dict)))
        return;
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                           dict.constData(), "-logfn", "/dev/null", "-samprate", "16000", nullptr);
    if (!m_config) return;
    m_ps = ps_init(m_config);
}

SphinxDecoder::~SphinxDecoder() {
    if (m_ps) ps_free(m_ps);
    if (m_config) cmd_ln_free_r(m_config);
}

bool SphinxDecoder::begin() {
    if (!m_ps) return false;
    // An utterance left open is ended first, since pocketsphinx refuses to start one inside
    // another.
    if (m_active) ps_end_utt(m_ps);
    m_pending.clear();
    m_active = ps_start_utt(m_ps) == 0;
    return m_active;
}

qsizetype SphinxDecoder::feed(const QByteArray& pcm) {
    if (!m_active) return 0;
    QByteArray bytes = m_pending + pcm;
    m_pending.clear();
    // A chunk may split a sample: 5 bytes give 2 samples and leave 1 byte, which leads the next
    // chunk.
    if (bytes.size() % 2) {
        m_pending = bytes.right(1);
        bytes.chop(1);
    }
    const qsizetype samples = bytes.size() / 2;
    if (samples == 0) return 0;
    ps_process_raw(m_ps, reinterpret_cast<const int16*>(bytes.constData()), size_t(samples), FALSE, FALSE);
    return samples;
}

bool SphinxDecoder::inSpeech() const {
    return m_active && ps_get_in_speech(m_ps);
}

QString SphinxDecoder::hypothesis() const {
    if (!m_active) return {};
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_ps, &score);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
}

QString SphinxDecoder::finish() {
    if (!m_active) return {};
    m_active = false;
    m_pending.clear();
    // Ending the utterance completes the search, so the words read below can differ from the last
    // hypothesis().
    ps_end_utt(m_ps);
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_ps, &score);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
}
