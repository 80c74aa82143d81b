// SPDX-License-Identifier: MIT
#include "Frame.h"

#include <algorithm>

namespace korvel::link {

namespace {
void putLittleEndian32(std::string &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFFu));
}

} // namespace

std::uint32_t readLittleEndian32(const char *bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[i]);
    return value;
}

std::string encodeSync()
{
    std::string out;
    putLittleEndian32(out, kSyncMagic);
    putLittleEndian32(out, kSyncLength);
    return out;
}

std::string encodeSyncReply(std::uint32_t verdict)
{
    std::string out;
    putLittleEndian32(out, kSyncMagic);
    putLittleEndian32(out, verdict);
    return out;
}

void encodeHeader(std::int32_t slot, std::uint32_t length, char (&header)[kFrameHeaderSize])
{
    for (int i = 0; i < 4; ++i) {
        header[i] = char((std::uint32_t(slot) >> (8 * i)) & 0xFFu);
        header[4 + i] = char((length >> (8 * i)) & 0xFFu);
    }
}

std::string encodeFrame(std::int32_t slot, std::string_view text)
{
    char header[kFrameHeaderSize];
    encodeHeader(slot, std::uint32_t(text.size()), header);
    std::string frame;
    frame.reserve(kFrameHeaderSize + text.size());
    frame.append(header, kFrameHeaderSize);
    frame.append(text);
    return frame;
}

bool FrameDecoder::feed(
    const char *data, std::size_t size, const FrameSink &sink, const SyncSink *syncSink, const SkipSink *skipSink)
{
    while (size > 0) {
        if (m_headerFill < kFrameHeaderSize) {
            const std::size_t take = std::min(size, kFrameHeaderSize - m_headerFill);
            std::copy_n(data, take, m_header + m_headerFill);
            m_headerFill += take;
            data += take;
            size -= take;
            if (m_headerFill < kFrameHeaderSize)
                return true;
            m_slot = std::int32_t(readLittleEndian32(m_header));
            m_length = readLittleEndian32(m_header + 4);
            if (m_length == kSyncLength && std::uint32_t(m_slot) == kSyncMagic && syncSink) {
                m_headerFill = 0;
                (*syncSink)();
                continue;
            }
            if (m_length > kMaxFrameText)
                return false;
            m_text.clear();
            m_skipForRoom = false;
            if (m_filter && !m_filter(m_slot)) {
                m_skipping = true;
                m_skipped = 0;
            }
        }
        const std::size_t have = m_skipping ? m_skipped : m_text.size();
        if (!m_skipping && have == 0 && size >= m_length) {
            // A frame that lies whole in what came is handed out from there, in one copy.
            m_headerFill = 0;
            sink(m_slot, std::string(data, m_length));
            data += m_length;
            size -= m_length;
            continue;
        }
        const std::size_t take = std::min<std::size_t>(size, m_length - have);
        if (m_skipping) {
            if (m_skipForRoom && m_skipped == 0 && take > 0)
                m_skipEmpty = data[0] == '\0';
            m_skipped += std::uint32_t(take);
        } else {
            // Grows geometrically but never past the declared length, so what a
            // half-received frame holds is what it is charged.
            if (m_text.size() + take > m_text.capacity())
                grow(std::min<std::size_t>(std::max(m_text.capacity() * 2, m_text.size() + take), m_length));
            m_text.append(data, take);
        }
        data += take;
        size -= take;
        if (have + take == m_length) {
            m_headerFill = 0;
            if (m_skipping && m_skipForRoom && m_skipEmpty) {
                // An empty text takes no room, so it is taken as any empty text is.
                m_skipping = false;
                sink(m_slot, std::string());
            } else if (m_skipping) {
                m_skipping = false;
                if (skipSink)
                    (*skipSink)(m_slot);
            } else
                sink(m_slot, std::move(m_text));
            m_text = std::string();
        }
    }
    return true;
}

void FrameDecoder::grow(std::size_t capacity)
{
    // reserve() on a string that holds a block may round the request up to twice that
    // block; a fresh string's first block is what it asks for (at least twice the inline
    // buffer).
    std::string bigger;
    bigger.reserve(capacity);
    bigger.append(m_text);
    m_text.swap(bigger);
}

void FrameDecoder::skipCurrentFrame()
{
    if (!midFrame() || m_headerFill < kFrameHeaderSize || m_skipping)
        return;
    m_skipping = true;
    m_skipForRoom = true;
    // Whether the text is empty (starts with NUL) shows in its first byte, which may be
    // still to come.
    m_skipEmpty = !m_text.empty() && m_text[0] == '\0';
    m_skipped = std::uint32_t(m_text.size());
    m_text = std::string();
}

} // namespace korvel::link
