// SPDX-License-Identifier: MIT
// The Windows part of PeerWait.h: Winsock has no wait that also hears a frame taken, so
// there is none; readers poll all their sockets.
#include "PeerWait.h"

namespace korvel::link {

void SentSocket::reset(net::UniqueSocket s)
{
    m_socket = std::move(s);
}

PeerWait::PeerWait() = default;
PeerWait::~PeerWait() = default;

bool PeerWait::valid() const
{
    return false;
}

bool PeerWait::watch(net::Socket)
{
    return false;
}

bool PeerWait::wait(int, bool)
{
    return false;
}

} // namespace korvel::link
