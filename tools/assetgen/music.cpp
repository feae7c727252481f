// Placeholder until the real tracks land: no music files are written.
#include <QDir>
#include <QFile>

#include "assetgen.h"

namespace assetgen {

int make_music(const QString& out)
{
    QDir().mkpath(out + "/music");
    for (int n = 1; n <= 8; ++n) {
        QFile f(QString("%1/music/%2.mp3").arg(out).arg(n, 2, 10, QChar('0')));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
    }
    return 0;
}

} // namespace assetgen
