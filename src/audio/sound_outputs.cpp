#include "audio/sound_outputs.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>
#include <QtDebug>

namespace fortaklya {

SoundOutputs* sound_outputs()
{
    static SoundOutputs* const outputs = [] () -> SoundOutputs* {
        const QString name = QStringLiteral("fortaklya-sound");
        QStringList tried;
        // Beside the program first: the build tree and the installed game alike.
        for (const QString& candidate : {QCoreApplication::applicationDirPath() + u'/' + name, name}) {
            QLibrary library(candidate);
            using Entry = SoundOutputs* (*)();
            if (auto entry = reinterpret_cast<Entry>(library.resolve("fortaklya_sound_outputs")))
                return entry();
            tried << library.errorString();
        }
        qWarning().noquote() << "fortaklya: no sound, the sound module could not be loaded:" << tried.join(QStringLiteral("; "));
        return nullptr;
    }();
    return outputs;
}

} // namespace fortaklya
