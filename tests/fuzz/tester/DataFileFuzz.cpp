// SPDX-License-Identifier: MIT
// libFuzzer target of the data file readers. The same bytes go to the text reader (whole,
// and through a stream that hands them out a few bytes at a time) and to the reader of the
// terminal's history files. Whatever the bytes:
//  - a reading either fails with a message of bounded length, or gives bars in strictly
//    rising time with finite prices above 0 whose high and low enclose the open and close,
//    or ticks in time order with a finite bid above 0 and an ask not below it;
//  - the text reader gives the same result whatever pieces the stream comes in.
#include "data/CsvReader.h"
#include "data/HstReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

using namespace korvel::tester;

namespace {

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// A stream that cannot seek and gives a few bytes at a time, as a pipe.
class PieceBuffer : public std::streambuf
{
public:
    PieceBuffer(std::string_view bytes, std::size_t piece)
        : m_bytes(bytes)
        , m_piece(piece)
    { }

protected:
    int_type underflow() override
    {
        if (m_at >= m_bytes.size())
            return traits_type::eof();
        const std::size_t size = std::min(m_piece, m_bytes.size() - m_at);
        char *start = const_cast<char *>(m_bytes.data()) + m_at;
        setg(start, start, start + size);
        m_at += size;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string_view m_bytes;
    std::size_t m_piece;
    std::size_t m_at = 0;
};

bool sanePrice(double price)
{
    return std::isfinite(price) && price > 0 && price <= 1e9;
}

void checkBars(const std::vector<Bar> &bars)
{
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar &bar = bars[i];
        if (!sanePrice(bar.open) || !sanePrice(bar.high) || !sanePrice(bar.low) || !sanePrice(bar.close))
            fail("a bar price that is not finite and above 0");
        if (bar.high < std::max(bar.open, bar.close) || bar.low > std::min(bar.open, bar.close))
            fail("high and low do not enclose open and close");
        if (bar.volume < 0)
            fail("a negative volume");
        if (i > 0 && bar.time <= bars[i - 1].time)
            fail("bar times do not rise");
    }
}

void checkError(const std::string &error, bool empty)
{
    if (error.empty() == empty)
        fail("an error without a failure, or a failure without an error");
    if (error.size() > 400)
        fail("an error message over 400 characters");
}

void checkCsv(const CsvResult &result)
{
    checkError(result.error, result.bars.empty() && result.ticks.empty());
    checkBars(result.bars);
    if (!result.bars.empty() && !result.ticks.empty())
        fail("both bars and ticks");
    const TickSeries &ticks = result.ticks;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (!sanePrice(ticks[i].bid) || !sanePrice(ticks[i].ask) || ticks[i].ask < ticks[i].bid)
            fail("a tick's bid and ask are not sane");
        if (i > 0 && ticks[i].timeMs < ticks[i - 1].timeMs)
            fail("tick times go back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const CsvResult whole = parseCsvBars(bytes);
    checkCsv(whole);
    PieceBuffer pieces(bytes, 1 + size % 7);
    std::istream piped(&pieces);
    const CsvResult inPieces = loadCsvBars(piped);
    if (inPieces.error != whole.error || inPieces.bars.size() != whole.bars.size()
        || inPieces.ticks.size() != whole.ticks.size())
        fail("the pieces a stream comes in change what is read");

    std::istringstream binary { std::string(bytes) };
    const Hst::Result history = Hst::read(binary);
    checkError(history.error, history.bars.empty());
    checkBars(history.bars);
    return 0;
}
