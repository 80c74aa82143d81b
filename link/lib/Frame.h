// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvel::link {

// Largest text a frame may declare; a larger length means the peer is broken or hostile.
inline constexpr std::uint32_t kMaxFrameText = 16u * 1024u * 1024u;
inline constexpr std::size_t kFrameHeaderSize = 8;

// One frame on the wire: slot (int32 little-endian), text length (uint32 little-endian), text.
std::string encodeFrame(std::int32_t slot, std::string_view text);

// Splits a byte stream into frames. Bytes may arrive in pieces of any size.
class FrameDecoder
{
public:
    using FrameSink = std::function<void(std::int32_t slot, std::string &&text)>;

    // Hands every completed frame to the sink. Returns false once a frame declares a text
    // longer than kMaxFrameText; the stream is unusable after that.
    bool feed(const char *data, std::size_t size, const FrameSink &sink);

    // True while a frame has started but not completed.
    bool midFrame() const { return m_headerFill > 0; }

private:
    char m_header[kFrameHeaderSize] = {};
    std::size_t m_headerFill = 0;
    std::int32_t m_slot = 0;
    std::uint32_t m_length = 0;
    std::string m_text;
};

} // namespace korvel::link
