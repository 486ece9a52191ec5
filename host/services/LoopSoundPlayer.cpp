/*
 * Plays one local sound file through a single QSoundEffect, made on first need and then reused. A
 * path that is not a readable file is refused and leaves the earlier source in place.
 */
#include "LoopSoundPlayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

QSoundEffect* LoopSoundPlayer::effect() {
    if (!m_effect) m_effect = new QSoundEffect(this);
    return m_effect;
}

bool LoopSoundPlayer::setSource(const QString& filePath) {
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable()) return false;
    effect()->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    return true;
}

void LoopSoundPlayer::setLooping(bool looping) {
    effect()->setLoopCount(looping ? QSoundEffect::Infinite : 1);
}

void LoopSoundPlayer::play() {
    effect()->play();
}

void LoopSoundPlayer::stop() {
    if (m_effect) m_effect->stop();
}
