#include "audio/effect_player.h"

namespace fortaklya {

EffectPlayer::EffectPlayer(QObject* parent) : QObject(parent) {}
EffectPlayer::~EffectPlayer() = default;
void EffectPlayer::play(const QString&) {}
void EffectPlayer::stop() {}

} // namespace fortaklya
