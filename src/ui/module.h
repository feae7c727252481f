#pragma once
// Parts of the game that need large libraries (the sound, the network) are modules of their
// own, loaded after the start window has been painted instead of linked at start.
#include <QString>

namespace fortaklya {

// The function `entry` of the module `name` ("fortaklya-sound" for libfortaklya-sound.so),
// looked for beside the executable first, then wherever the system finds libraries (the
// tests link the modules). Null when it cannot be had; `error` then says why.
void* module_entry(const QString& name, const char* entry, QString* error);

} // namespace fortaklya
