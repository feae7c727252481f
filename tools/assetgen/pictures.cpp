// Placeholder until the real drawings land.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "assetgen.h"

namespace assetgen {

namespace {
bool plain(const QString& path, int w, int h, QColor c, QImage::Format f = QImage::Format_RGB32)
{
    QImage img(w, h, f);
    img.fill(c);
    return img.save(path);
}
} // namespace

int make_pictures(const QString& out, const QString& generated)
{
    QDir().mkpath(out + "/Textures/cards");
    QDir().mkpath(out + "/Textures/images");
    QDir().mkpath(generated);
    bool ok = plain(out + "/Textures/cards/back.jpg", 459, 603, QColor(120, 20, 30));
    for (int v = 2; v <= 13; ++v)
        for (int s = 1; s <= 4; ++s)
            ok &= plain(QString("%1/Textures/cards/%2_%3.jpg").arg(out).arg(v).arg(s), 459, 603, Qt::white);
    for (int i = 0; i < 3; ++i)
        ok &= plain(QString("%1/Textures/images/back_%2.jpg").arg(out).arg(i), 1050, 1215, QColor(20, 90, 40));
    for (int i = 0; i < 2; ++i)
        ok &= plain(QString("%1/Textures/images/logo_%2.jpg").arg(out).arg(i), 1488, 1104, QColor(30, 30, 60));
    ok &= plain(generated + "/logo.png", 1200, 1200, Qt::transparent, QImage::Format_ARGB32);
    ok &= plain(generated + "/icon.png", 256, 256, QColor(120, 20, 30));
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        QDir().mkpath(QString("%1/icons/%2").arg(generated).arg(size));
        ok &= plain(QString("%1/icons/%2/fortaklya.png").arg(generated).arg(size), size, size, QColor(120, 20, 30));
    }
    return ok ? 0 : 1;
}

} // namespace assetgen
