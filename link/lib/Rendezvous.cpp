// SPDX-License-Identifier: MIT
// The rendezvous file's text and the handshake, alike on both systems; where the files
// live and how they are written is each system's own (platform/*/Rendezvous_*.cpp).
#include "Rendezvous.h"

#include "Net.h"

#include <charconv>
#include <cstring>

namespace korvel::link {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string hex(const Proof &proof)
{
    std::string out;
    for (const std::uint8_t byte : proof) {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

bool unhex(std::string_view text, Proof &proof)
{
    if (text.size() != 2 * kProofSize)
        return false;
    for (std::size_t i = 0; i < kProofSize; ++i) {
        int value = 0;
        for (int half = 0; half < 2; ++half) {
            const char c = text[2 * i + std::size_t(half)];
            const char *at = std::strchr(kHex, c);
            if (c == '\0' || !at)
                return false;
            value = value * 16 + int(at - kHex);
        }
        proof[i] = std::uint8_t(value);
    }
    return true;
}

// Takes "key value\n" from the front of text.
bool takeLine(std::string_view &text, std::string_view key, std::string_view &value)
{
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return false;
    value = line.substr(key.size() + 1);
    return !value.empty();
}

template <typename T> bool number(std::string_view text, T &value)
{
    if (text.empty() || text[0] == '0' || text.size() > 10)
        return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

bool makeSecrets(Rendezvous &rendezvous)
{
    return net::randomBytes(rendezvous.clientProof.data(), kProofSize)
        && net::randomBytes(rendezvous.serverProof.data(), kProofSize);
}

std::string formatRendezvous(const Rendezvous &r)
{
    return "korvel-link 1\nport " + std::to_string(r.port) + "\npid " + std::to_string(r.pid) + "\nclient-proof "
        + hex(r.clientProof) + "\nserver-proof " + hex(r.serverProof) + "\n";
}

std::optional<Rendezvous> parseRendezvous(std::string_view text)
{
    Rendezvous r;
    std::string_view version, port, pid, client, server;
    if (!takeLine(text, "korvel-link", version) || version != "1" || !takeLine(text, "port", port)
        || !takeLine(text, "pid", pid) || !takeLine(text, "client-proof", client)
        || !takeLine(text, "server-proof", server) || !text.empty())
        return std::nullopt;
    if (!number(port, r.port) || !number(pid, r.pid) || !unhex(client, r.clientProof) || !unhex(server, r.serverProof))
        return std::nullopt;
    return r;
}

std::string handshakeBytes(const Proof &proof)
{
    std::string bytes(kHandshakeMagic);
    bytes.append(reinterpret_cast<const char *>(proof.data()), proof.size());
    return bytes;
}

} // namespace korvel::link
