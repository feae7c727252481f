/*
 * Checks a module file before the system loader maps it, then finds a named entry function in it.
 * elf_damage reads the identification bytes, turns away a wrong magic, the other byte order or an
 * unknown class, and hands the 32- or 64-bit header types to program_headers_damage, which walks
 * the program header table and compares each segment's file range with the file's size.
 * module_entry runs that check on the copy beside the program, resolves the entry there, and
 * otherwise falls back to the system's search, joining each failure into one message. The
 * two-argument overload uses the executable's folder.
 */
#include "ui/module.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QSysInfo>
#include <cstring>
#include <elf.h>

namespace fortaklya {

namespace {

// Expects the file positioned at its start, which elf_damage ensures with seek(0); an empty result
// means the header and every program header fit inside `size`.
template <typename Header, typename ProgramHeader>
QString program_headers_damage(QFile& file, quint64 size)
{
    Header header;
    if (size < sizeof header || file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
        return QStringLiteral("its ELF header is cut short");
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ProgramHeader))
        return QStringLiteral("its ELF header names no program headers it could have");
    const quint64 table = quint64(header.e_phnum) * header.e_phentsize;
    // Checked as a subtraction after bounding e_phoff, so a huge offset or count cannot wrap: size
    // 1000, offset 64 and 9 entries of 56 bytes need 504, within the 936 left.
    if (header.e_phoff > size || table > size - header.e_phoff)
        return QStringLiteral("its program headers lie past its end");
    if (!file.seek(qint64(header.e_phoff)))
        return QStringLiteral("its program headers cannot be read");
    for (int i = 0; i < header.e_phnum; ++i) {
        ProgramHeader part;
        if (file.read(reinterpret_cast<char*>(&part), sizeof part) != qint64(sizeof part))
            return QStringLiteral("its program headers cannot be read");
        // What the loader would map beyond the end of the file kills the process when touched.
        if (part.p_offset > size || part.p_filesz > size - part.p_offset)
            return QStringLiteral("part %1 of it (bytes %2 to %3) lies past its end")
                .arg(i)
                .arg(quint64(part.p_offset))
                .arg(quint64(part.p_offset) + quint64(part.p_filesz));
    }
    return {};
}

} // namespace

QString elf_damage(const QString& path)
{
    QFile file(path);
    // isFile() turns away directories and missing paths before open() is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read").arg(path);
    const auto size = quint64(file.size());
    unsigned char ident[EI_NIDENT] = {};
    QString why;
    if (file.read(reinterpret_cast<char*>(ident), EI_NIDENT) != EI_NIDENT)
        why = QStringLiteral("it is too short to be an ELF object");
    else if (std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        why = QStringLiteral("it is no ELF object");
    else if (ident[EI_DATA] != (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB))
        why = QStringLiteral("it is made for a machine of the other byte order");
    else if (!file.seek(0))
        why = QStringLiteral("it cannot be read");
    else if (ident[EI_CLASS] == ELFCLASS64)
        why = program_headers_damage<Elf64_Ehdr, Elf64_Phdr>(file, size);
    else if (ident[EI_CLASS] == ELFCLASS32)
        why = program_headers_damage<Elf32_Ehdr, Elf32_Phdr>(file, size);
    else
        why = QStringLiteral("its ELF class is unknown");
    if (why.isEmpty())
        return {};
    return QStringLiteral("%1 is damaged or cut short (%2 bytes): %3").arg(path).arg(size).arg(why);
}

void* module_entry(const QString& folder, const QString& name, const char* entry, QString* error)
{
    QStringList tried;
    // Beside the program: the build tree and the installed game alike.
    const QString beside = folder + QStringLiteral("/lib") + name + QStringLiteral(".so");
    // A damaged file here ends the search at once, so a broken copy beside the program is reported
    // rather than hidden by another copy found on the system.
    if (QFileInfo::exists(beside)) {
        if (const QString damage = elf_damage(beside); !damage.isEmpty()) {
            *error = damage;
            return nullptr;
        }
        QLibrary library(beside);
        if (QFunctionPointer function = library.resolve(entry))
            return reinterpret_cast<void*>(function);
        // resolve() loads the library itself; its error text is kept for the message in case the
        // system search fails too.
        tried << library.errorString();
    } else {
        tried << QStringLiteral("%1: no such file").arg(beside);
    }
    // Wherever the system finds libraries; the tests have the modules linked in.
    QLibrary library(name);
    if (QFunctionPointer function = library.resolve(entry))
        return reinterpret_cast<void*>(function);
    tried << library.errorString();
    *error = tried.join(QStringLiteral("; "));
    return nullptr;
}

void* module_entry(const QString& name, const char* entry, QString* error)
{
    return module_entry(QCoreApplication::applicationDirPath(), name, entry, error);
}

} // namespace fortaklya
