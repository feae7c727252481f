#include "audio/sound_outputs.h"

#include <QtDebug>

#include "ui/module.h"

namespace fortaklya {

SoundOutputs* sound_outputs()
{
    static SoundOutputs* const outputs = [] () -> SoundOutputs* {
        QString error;
        using Entry = SoundOutputs* (*)();
        if (auto entry = reinterpret_cast<Entry>(module_entry(QStringLiteral("fortaklya-sound"), kSoundModuleEntry, &error)))
            return entry();
        qWarning().noquote() << "fortaklya: no sound, the sound module could not be loaded:" << error;
        return nullptr;
    }();
    return outputs;
}

} // namespace fortaklya
