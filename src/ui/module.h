#pragma once
// Parts of the game that need large libraries (the sound, the network) are modules of their
// own, loaded after the start window has been painted instead of linked at start.
#include <QString>
#include <QtDebug>

namespace fortaklya {

// The function `entry` of the module `name` ("fortaklya-sound" for libfortaklya-sound.so),
// looked for beside the executable first, then wherever the system finds libraries (the
// tests link the modules). Null when it cannot be had; `error` then says why.
void* module_entry(const QString& name, const char* entry, QString* error);

// What the module's entry `T* entry()` returns; null when the module cannot be had, said on
// stderr after `missing` ("no sound, the sound module could not be loaded:").
template <typename T>
T* module_object(const QString& name, const char* entry, const char* missing)
{
    QString error;
    if (auto function = reinterpret_cast<T* (*)()>(module_entry(name, entry, &error)))
        return function();
    qWarning().noquote() << "fortaklya:" << missing << error;
    return nullptr;
}

} // namespace fortaklya
