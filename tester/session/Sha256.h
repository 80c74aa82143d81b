// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace korvel::tester {

// SHA-256 of bytes given in pieces. On Linux it is libcrypto's, which uses the CPU's SHA
// instructions where there are some (several times Qt's own); on Windows Qt's.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(std::string_view bytes);
    // The digest in hex, 64 small letters; ends the hashing.
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace korvel::tester
