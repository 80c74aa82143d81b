// SPDX-License-Identifier: MIT
// SHA-256 on Windows: Qt's, as the Windows build carries no libcrypto.
#include "session/Sha256.h"

#include <QCryptographicHash>

namespace korvel::tester {

struct Sha256::State
{
    QCryptographicHash hash { QCryptographicHash::Sha256 };
};

Sha256::Sha256()
    : m_state(std::make_unique<State>())
{ }

Sha256::~Sha256() = default;

void Sha256::add(std::string_view bytes)
{
    m_state->hash.addData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string Sha256::hex()
{
    return m_state->hash.result().toHex().toStdString();
}

} // namespace korvel::tester
