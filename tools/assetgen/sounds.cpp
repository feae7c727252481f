// Placeholder until the real effects land: short silent 16-bit PCM WAV files.
#include <QDir>
#include <QFile>
#include <QtEndian>

#include "assetgen.h"

namespace assetgen {

int make_sounds(const QString& out)
{
    QDir().mkpath(out + "/sounds");
    const int rate = 44100, samples = rate / 10;
    for (const char* name : {"button", "shuffle", "alarm", "card", "pencil", "beep", "win", "ring"}) {
        QFile f(QString("%1/sounds/%2.wav").arg(out, name));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray h;
        auto u32 = [&h](quint32 v) { char b[4]; qToLittleEndian(v, b); h.append(b, 4); };
        auto u16 = [&h](quint16 v) { char b[2]; qToLittleEndian(v, b); h.append(b, 2); };
        h.append("RIFF"); u32(36 + samples * 2); h.append("WAVEfmt ");
        u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
        h.append("data"); u32(samples * 2);
        f.write(h);
        f.write(QByteArray(samples * 2, '\0'));
    }
    return 0;
}

} // namespace assetgen
