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
// A header with this slot and this length is a sync request, not a frame: the receiver
// answers with a sync reply, kSyncMagic then its verdict on the frame before the request.
inline constexpr std::uint32_t kSyncMagic = 0x434E5953u; // "SYNC" on the wire
inline constexpr std::uint32_t kSyncLength = 0xFFFFFFFFu;
inline constexpr std::size_t kSyncReplySize = 8;
enum SyncVerdict : std::uint32_t
{
    kSyncTaken = 0, // the frame before was stored, or there was none
    kSyncRefused = 1, // the frame before was refused
};

// One frame on the wire: slot (int32 little-endian), text length (uint32 little-endian), text.
std::string encodeFrame(std::int32_t slot, std::string_view text);
// The header alone, for a frame whose text is written from where it already lies.
void encodeHeader(std::int32_t slot, std::uint32_t length, char (&header)[kFrameHeaderSize]);
std::string encodeSync();
std::string encodeSyncReply(std::uint32_t verdict);
std::uint32_t readLittleEndian32(const char *bytes);

// Splits a byte stream into frames. Bytes may arrive in pieces of any size.
class FrameDecoder
{
public:
    using FrameSink = std::function<void(std::int32_t slot, std::string &&text)>;
    using SyncSink = std::function<void()>;
    using SkipSink = std::function<void(std::int32_t slot)>;

    // Hands every completed frame to the sink and every sync request to syncSink.
    // Returns false once a frame declares a text longer than kMaxFrameText (or a sync
    // request arrives where none is expected); the stream is unusable after that.
    // A frame skipped with skipCurrentFrame() goes to skipSink once its last byte is read.
    bool feed(const char *data, std::size_t size, const FrameSink &sink, const SyncSink *syncSink = nullptr,
        const SkipSink *skipSink = nullptr);

    // Frames for slots the filter turns down are skipped from their header on.
    void setSlotFilter(std::function<bool(std::int32_t slot)> filter) { m_filter = std::move(filter); }

    // Frees what was received of the current frame and reads the rest of it without
    // keeping it, as it cannot fit. Its text is then refused (to skipSink), unless it is
    // empty (starts with NUL): that goes to the sink as an empty text, as it takes no room.
    void skipCurrentFrame();

    // True while a frame has started but not completed.
    bool midFrame() const { return m_headerFill > 0; }
    // Memory held by the frame being received.
    std::size_t partialBytes() const { return m_text.capacity(); }

private:
    void grow(std::size_t capacity);

    char m_header[kFrameHeaderSize] = {};
    std::size_t m_headerFill = 0;
    std::int32_t m_slot = 0;
    std::uint32_t m_length = 0;
    std::string m_text;
    std::function<bool(std::int32_t)> m_filter;
    bool m_skipping = false;
    bool m_skipForRoom = false; // skipped as it cannot fit, not for its slot
    bool m_skipEmpty = false; // skipped for room, and its text starts with NUL
    std::uint32_t m_skipped = 0;
};

} // namespace korvel::link
