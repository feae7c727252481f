#pragma once
// Parts of the game that need large libraries (the sound, the network) are modules of their
// own, loaded after the start window has been painted instead of linked at start.
#include <QString>
#include <QtDebug>

#include "ui/logging.h"

namespace fortaklya {

// Why the file at `path` is no whole ELF object that this machine could load, or empty when
// it is one. Only the ELF header and the program headers are read, never the sections, so
// a module stripped by packaging tools passes; one cut short or damaged (a segment ending
// past the end of the file) is refused before the system's loader maps it and dies of it.
QString elf_damage(const QString& path);

// The function `entry` of the module `name` ("fortaklya-sound" for libfortaklya-sound.so),
// looked for in `folder` first, then wherever the system finds libraries (the tests link
// the modules). A damaged file in `folder` is refused and nothing else is tried. Null when
// it cannot be had; `error` then says why.
void* module_entry(const QString& folder, const QString& name, const char* entry, QString* error);
// The same, beside the executable.
void* module_entry(const QString& name, const char* entry, QString* error);

// What the module's entry `T* entry()` returns; null when the module cannot be had, said on
// stderr after `missing` ("no sound, the sound module could not be loaded:").
template <typename T>
T* module_object(const QString& name, const char* entry, const char* missing)
{
    QString error;
    if (auto function = reinterpret_cast<T* (*)()>(module_entry(name, entry, &error)))
        return function();
    qCWarning(ui_log).noquote() << missing << error;
    return nullptr;
}

} // namespace fortaklya
