#pragma once
// Entry points of the asset generator; each writes its files deterministically.
#include <QString>

namespace assetgen {

// Cards, table backgrounds and start pictures into <out>/Textures; the title logo,
// the window icon and the desktop icon sizes into <generated>. The pictures with letters
// are drawn in each language, the English ones into folders "en" beside the others.
int make_pictures(const QString& out, const QString& generated);
// The eight effects into <out>/sounds (16-bit PCM WAV).
int make_sounds(const QString& out);
// The eight tracks into <out>/music (MP3).
int make_music(const QString& out);

} // namespace assetgen
