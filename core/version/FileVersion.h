// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

// The program file's version lives in an ELF note written at build time: owner name
// "Korvel", type 1, four 16-bit numbers (major, minor, release, build). On Windows it is
// the fixed file version of the program file's version resource.
namespace FileVersion {

inline constexpr char kNoteOwner[] = "Korvel";
inline constexpr std::uint32_t kNoteType = 1;

// "major.minor.release.build" read from the ELF file at path, or "" when the file
// cannot be read, is no ELF file of this machine's kind or carries no version note.
QString readFromFile(const QString &path);

// The running program file's version ("1.0.6.1"), or "" when the file carries none; read from
// the running file itself, even if it was renamed or replaced since it started.
QString ofRunningProgram();

} // namespace FileVersion
