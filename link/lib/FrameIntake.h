// SPDX-License-Identifier: MIT
#pragma once

#include "Frame.h"
#include "Transport.h"

#include <cstddef>
#include <string>

namespace korvel::link {

// What a server makes of one connection's bytes once any handshake is done: frames go to
// the endpoint's hooks, sync requests get their replies, and a half-received frame is
// charged to the store while it arrives (and let go when it cannot fit). Every transport
// serves its connections through one of these, so they all treat a peer alike.
class FrameIntake
{
public:
    explicit FrameIntake(const ServerHooks &hooks);
    FrameIntake(const FrameIntake &) = delete; // its sinks point at it
    FrameIntake &operator=(const FrameIntake &) = delete;

    // Takes the next bytes of the stream. `partialTotal` is what the half-received frames
    // of all the transport's connections hold, kept up to date. False once the peer broke
    // the protocol: the connection is to be closed. `completed` tells whether a whole frame
    // (stored, refused or skipped) came in.
    bool take(const char *data, std::size_t size, std::size_t &partialTotal, bool &completed);

    // Sync replies not yet written to the peer.
    std::string &replies() { return m_out; }

    bool framed() const { return m_framed; } // has sent a whole frame
    bool midFrame() const { return m_decoder.midFrame(); }
    // What the half-received frame is charged, to be given back when the connection goes.
    std::size_t partial() const { return m_partial; }

private:
    const ServerHooks &m_hooks;
    FrameDecoder m_decoder;
    // Made once: the decoder calls them for every frame of every chunk.
    FrameDecoder::FrameSink m_sink;
    FrameDecoder::SyncSink m_sync;
    FrameDecoder::SkipSink m_skip;
    bool m_completed = false;
    Verdict m_last = Verdict::Taken;
    bool m_framed = false;
    std::size_t m_partial = 0;
    std::string m_out;
};

} // namespace korvel::link
