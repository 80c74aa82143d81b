// SPDX-License-Identifier: MIT
// The program file's version, kept in the file itself as an ELF note so the about
// window reads it from the running file. Linked straight into the executable (not the
// static library), so the linker always keeps it.
#include "core/version/FileVersion.h"

#include <cstdint>

namespace {

struct VersionNote
{
    std::uint32_t nameSize;
    std::uint32_t descriptionSize;
    std::uint32_t type;
    char name[8]; // "Korvel" and its terminating zero, padded to 4 bytes
    std::uint16_t version[4];
};

static_assert(sizeof(FileVersion::kNoteOwner) <= sizeof(VersionNote::name));

[[gnu::used, gnu::section(".note.korvel.version"), gnu::aligned(4)]] const VersionNote versionNote = {
    sizeof(FileVersion::kNoteOwner),
    sizeof(VersionNote::version),
    FileVersion::kNoteType,
    { 'K', 'o', 'r', 'v', 'e', 'l', '\0', '\0' },
    { KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH, KORVEL_VERSION_TWEAK },
};

} // namespace
