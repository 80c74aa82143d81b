// SPDX-License-Identifier: MIT
#pragma once

// Where a user's endpoints are found: the private runtime folder and the rendezvous files
// of the loopback TCP transport (each system's own, in platform/*/Rendezvous_*.cpp), and
// the handshake that proves both ends of a TCP connection know the file's secrets. The
// socket files are in LocalSocket.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::link {

inline constexpr std::size_t kProofSize = 32; // 256 bits from the operating system
using Proof = std::array<std::uint8_t, kProofSize>;

// Each side of a TCP connection sends this greeting followed by its proof: the client
// first, the listener only after the client's proof was right.
inline constexpr std::string_view kHandshakeMagic { "KVL1", 4 };
inline constexpr std::size_t kHandshakeSize = 4 + kProofSize;
// A rendezvous file is read whole into a buffer of this size; a longer one is refused.
inline constexpr std::size_t kMaxRendezvousSize = 4096;

struct Rendezvous
{
    std::uint16_t port = 0;
    std::uint32_t pid = 0;
    Proof clientProof {}; // what a client sends
    Proof serverProof {}; // what the listener answers
};

// Fresh secrets from the operating system's random source; false when it has none.
bool makeSecrets(Rendezvous &rendezvous);
std::string formatRendezvous(const Rendezvous &rendezvous);
// Strict: exactly the lines formatRendezvous writes.
std::optional<Rendezvous> parseRendezvous(std::string_view text);
std::string handshakeBytes(const Proof &proof);

// The folder that holds this user's endpoint files, created when missing and checked to
// be the user's own and closed to others. "" with a reason in error when there is none.
std::string runtimeFolder(std::string &error);
std::string rendezvousPath(const std::string &folder, std::int32_t id);

// Writes the file atomically (a private temporary file renamed over it), readable by
// this user only.
bool writeRendezvous(const std::string &path, const Rendezvous &rendezvous, std::string &error);
// Reads a rendezvous file of this user; nothing when it is missing, unreadable, not a
// plain file, not the user's own, writable by others or malformed.
std::optional<Rendezvous> readRendezvous(const std::string &path);
// Removes the file only while it still holds these secrets, so a successor's file stays.
void removeRendezvous(const std::string &path, const Rendezvous &mine);

} // namespace korvel::link
