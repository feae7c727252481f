/*
 * Loads the sound module on the first call and caches the pointer, null included, for every later
 * call.
 */
#include "audio/sound_outputs.h"

#include "ui/module.h"

namespace fortaklya {

SoundOutputs* sound_outputs()
{
    static SoundOutputs* const outputs = module_object<SoundOutputs>(
        QStringLiteral("fortaklya-sound"), kSoundModuleEntry, "no sound, the sound module could not be loaded:");
    return outputs;
}

} // namespace fortaklya
