/*
 * Forwards play and stop to an effect output made at the first play; with none, both do nothing.
 */
#include "audio/effect_player.h"

#include "audio/sound_outputs.h"

namespace fortaklya {

EffectPlayer::EffectPlayer(QObject* parent) : QObject(parent) {}

EffectPlayer::~EffectPlayer() = default;

void EffectPlayer::play(const QString& path)
{
    // Asked only once, so a null from sound_outputs is never retried.
    if (!tried_) {
        tried_ = true;
        if (SoundOutputs* outputs = sound_outputs())
            output_ = outputs->make_effect_output();
    }
    if (output_)
        output_->play(path);
}

void EffectPlayer::stop()
{
    if (output_)
        output_->stop();
}

} // namespace fortaklya
