#include "audio/effect_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QtDebug>

namespace fortaklya {

EffectPlayer::EffectPlayer(QObject* parent) : QObject(parent) {}

EffectPlayer::~EffectPlayer()
{
    stop();
}

QSoundEffect* EffectPlayer::effect_for(const QString& path)
{
    auto found = effects_.constFind(path);
    if (found != effects_.constEnd())
        return *found;
    auto* effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(path));
    effects_.insert(path, effect);
    return effect;
}

void EffectPlayer::play(const QString& path)
{
    // Without an output device QSoundEffect would warn at every call and its state
    // never settles; the game simply stays quiet then. The device list is cached by Qt.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        if (!told_no_device_) {
            told_no_device_ = true;
            qInfo("fortaklya: no audio output device, effects are silent");
        }
        return;
    }
    QSoundEffect* effect = effect_for(path);
    if (current_)
        current_->stop();
    current_ = effect;
    effect->play();
}

void EffectPlayer::stop()
{
    if (current_)
        current_->stop();
    current_ = nullptr;
}

} // namespace fortaklya
