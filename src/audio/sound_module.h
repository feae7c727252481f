#pragma once
// Inside the sound module: the outputs, on Qt Multimedia's sinks.
#include "audio/sound_outputs.h"

namespace fortaklya {

std::unique_ptr<EffectOutput> make_effect_output_on_sink();
std::unique_ptr<MusicOutput> make_music_output_on_sink(std::function<void(unsigned track)> heard);

} // namespace fortaklya
