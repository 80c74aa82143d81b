// SPDX-License-Identifier: MIT
// SHA-256 through libcrypto's EVP interface, which picks the CPU's SHA instructions.
#include "session/Sha256.h"

#include <openssl/evp.h>

namespace korvel::tester {

// Hashes bytes piece by piece: the constructor readies a libcrypto context, add() feeds it, hex()
// finishes it, and State frees it with the object.
struct Sha256::State
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{
    EVP_DigestInit_ex(m_state->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes)
{
    EVP_DigestUpdate(m_state->context, bytes.data(), bytes.size());
}

std::string Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Finishing closes the context, so neither add() nor a second hex() may follow.
    EVP_DigestFinal_ex(m_state->context, digest, &size);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xA7 gives "a7", and 32 bytes give 64 letters.
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

} // namespace korvel::tester
