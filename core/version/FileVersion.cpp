// SPDX-License-Identifier: MIT
#include "core/version/FileVersion.h"

#include <QFile>
#include <cstring>
#include <elf.h>
#include <link.h>

namespace FileVersion {
namespace {

// Bounds the memory that a section header's size field can make the reader allocate: 1048576 bytes
// still pass, and a larger section is skipped.
constexpr qint64 kMaxNoteSectionSize = 1 << 20;

// A short read counts as failure. T must be a plain struct, as its bytes are overwritten directly.
template <typename T> bool readAt(QFile &file, qint64 offset, T &value)
{
    return file.seek(offset) && file.read(reinterpret_cast<char *>(&value), sizeof value) == qint64(sizeof value);
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. Sizes within 3 of the 32-bit limit wrap
// to 0.
constexpr std::uint32_t alignedTo4(std::uint32_t size)
{
    return (size + 3u) & ~3u;
}

// Looks for the version note among the notes of one section's bytes.
QString versionFromNotes(const QByteArray &notes)
{
    qsizetype pos = 0;
    while (pos + qsizetype(sizeof(ElfW(Nhdr))) <= notes.size()) {
        ElfW(Nhdr) header;
        // Copied because the byte array promises no alignment for the header type.
        std::memcpy(&header, notes.constData() + pos, sizeof header);
        pos += sizeof header;
        const qsizetype nameSpan = alignedTo4(header.n_namesz);
        const qsizetype descSpan = alignedTo4(header.n_descsz);
        // The raw sizes are tested as well because a wrapped span would pass the last test:
        // 0xFFFFFFFF aligns to 0.
        if (header.n_namesz > notes.size() || header.n_descsz > notes.size()
            || pos + nameSpan + descSpan > notes.size())
            return QString();
        const bool ours = header.n_type == kNoteType && header.n_namesz == sizeof kNoteOwner
            && std::memcmp(notes.constData() + pos, kNoteOwner, sizeof kNoteOwner) == 0
            && header.n_descsz == 4 * sizeof(std::uint16_t);
        if (ours) {
            std::uint16_t version[4];
            std::memcpy(version, notes.constData() + pos + nameSpan, sizeof version);
            return QStringLiteral("%1.%2.%3.%4")
                .arg(unsigned(version[0]))
                .arg(unsigned(version[1]))
                .arg(unsigned(version[2]))
                .arg(unsigned(version[3]));
        }
        // Name and descriptor are both padded, so the next header starts after the two aligned
        // spans.
        pos += nameSpan + descSpan;
    }
    return QString();
}

} // namespace

QString readFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    ElfW(Ehdr) elf;
    if (!readAt(file, 0, elf) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0)
        return QString();
    const unsigned char nativeClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
    // The native structs are read straight from the file, and the loop below steps by sizeof
    // section, so class and entry size must both match.
    if (elf.e_ident[EI_CLASS] != nativeClass || elf.e_shentsize != sizeof(ElfW(Shdr)))
        return QString();

    for (unsigned i = 0; i < elf.e_shnum; ++i) {
        ElfW(Shdr) section;
        // An unreadable header ends the search, while an unsuitable section is merely passed over.
        if (!readAt(file, qint64(elf.e_shoff + i * sizeof section), section))
            return QString();
        if (section.sh_type != SHT_NOTE || section.sh_size > kMaxNoteSectionSize)
            continue;
        if (!file.seek(qint64(section.sh_offset)))
            continue;
        const QByteArray notes = file.read(qint64(section.sh_size));
        // A short read is fine here, as parsing is bounded by the bytes actually received.
        const QString version = versionFromNotes(notes);
        if (!version.isEmpty())
            return version;
    }
    return QString();
}

QString ofRunningProgram()
{
    // On Linux this link leads to the running executable, whatever the working directory.
    return readFromFile(QStringLiteral("/proc/self/exe"));
}

} // namespace FileVersion
