// SPDX-License-Identifier: MIT
// The frame decoder takes any byte stream in pieces of any size. What it decodes,
// encoded again, gives back exactly the bytes it consumed; what is left over is either an
// unfinished frame or a header that declares a text beyond the bound.
#include "Frame.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "frame decoder: %s\n", what);
    std::abort();
}

std::uint32_t declaredLength(const std::string &header)
{
    std::uint32_t value = 0;
    for (int i = 7; i >= 4; --i)
        value = (value << 8) | std::uint8_t(header[std::size_t(i)]);
    return value;
}

struct Decoded
{
    std::string reencoded;
    bool accepted = true;
    bool midFrame = false;
};

Decoded decode(const std::string &stream, std::size_t piece)
{
    using namespace korvel::link;
    Decoded result;
    FrameDecoder decoder;
    const auto sink = [&](std::int32_t slot, std::string &&text) { result.reencoded += encodeFrame(slot, text); };
    for (std::size_t at = 0; at < stream.size() && result.accepted; at += piece)
        result.accepted = decoder.feed(stream.data() + at, std::min(piece, stream.size() - at), sink);
    result.midFrame = decoder.midFrame();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest arrives: in pieces of 1 to 64 bytes.
    const std::size_t piece = data[0] % 64 + 1;
    const std::string stream(reinterpret_cast<const char *>(data + 1), size - 1);

    const Decoded split = decode(stream, piece);
    check(stream.compare(0, split.reencoded.size(), split.reencoded) == 0,
        "a decoded frame does not encode to the bytes it came from");
    const std::string rest = stream.substr(split.reencoded.size());
    if (split.accepted) {
        check(split.midFrame == !rest.empty(), "unfinished frame not reported, or reported without one");
        if (rest.size() >= korvel::link::kFrameHeaderSize)
            check(declaredLength(rest) > rest.size() - korvel::link::kFrameHeaderSize,
                "a complete frame was left undecoded");
    } else {
        check(rest.size() >= korvel::link::kFrameHeaderSize && declaredLength(rest) > korvel::link::kMaxFrameText,
            "refused a stream whose next header is within the bound");
    }

    const Decoded whole = decode(stream, stream.size() + 1);
    check(whole.reencoded == split.reencoded && whole.accepted == split.accepted,
        "the result depends on how the bytes were split");
    return 0;
}
