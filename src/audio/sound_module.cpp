/*
 * Exports the module's one entry point, which hands out SinkOutputs, building each output on Qt
 * Multimedia sinks.
 */
#include "audio/sound_module.h"

namespace fortaklya {

namespace {

class SinkOutputs : public SoundOutputs {
public:
    std::unique_ptr<EffectOutput> make_effect_output() override { return make_effect_output_on_sink(); }
    std::unique_ptr<MusicOutput> make_music_output(std::function<void(unsigned track)> heard) override
    {
        return make_music_output_on_sink(std::move(heard));
    }
};

} // namespace

} // namespace fortaklya

extern "C" Q_DECL_EXPORT fortaklya::SoundOutputs* fortaklya_sound_outputs_1()
{
    // A function-local static, so every call returns the same object.
    static fortaklya::SinkOutputs outputs;
    return &outputs;
}
