// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel::tester {

// One quote of a tick file: its own bid and ask.
struct QuoteTick
{
    std::int64_t timeMs = 0; // milliseconds since 1970-01-01 UTC
    double bid = 0;
    double ask = 0;
};

// The ticks of a tick file in time order, each with its own quotes. They are held in
// fixed blocks of 65,536 ticks, taken one at a time as ticks arrive, each block as three
// parallel arrays: the times (8 bytes), the bids (8 bytes) and the asks as a 4-byte offset
// from the bid in units of 1e-8 of a price, 20 bytes a tick. The ask comes back as the
// nearest double to (bid and offset in units of 1e-8) / 1e8: bit for bit the ask that was
// added when both quotes have at most 8 decimals, and that ask rounded to 8 decimals when
// it lies within 1e-12 (relative) of it. An ask that is not so near a whole number of
// 1e-8, or whose offset does not fit (a spread wider than some 21.47 or a negative one
// beyond that), is kept exactly in a small side table, its offset marked as `askApart`.
// Memory is 20 bytes a tick plus at most one part-filled block, the small table of blocks
// and the side table, with no estimate of the count, no copy as it grows and no peak
// above what is held. A tick is found by a shift and a mask.
class TickSeries
{
public:
    static constexpr unsigned blockShift = 16;
    static constexpr std::size_t blockTicks = std::size_t(1) << blockShift;
    static constexpr std::size_t blockMask = blockTicks - 1;
    static constexpr std::size_t bytesPerTick = sizeof(std::int64_t) + sizeof(double) + sizeof(std::int32_t);
    static constexpr std::size_t blockBytes = blockTicks * bytesPerTick;
    // The offset of an ask kept apart, in the side table.
    static constexpr std::int32_t askApart = std::numeric_limits<std::int32_t>::min();
    // The bytes one ask kept apart is counted at: its index, its ask and a node's links.
    static constexpr std::size_t bytesPerAskApart = 64;

    class const_iterator;

    TickSeries() = default;
    // A moved-from store is left empty.
    TickSeries(TickSeries &&other) noexcept
        : m_blocks(std::move(other.m_blocks))
        , m_asksApart(std::move(other.m_asksApart))
        , m_last(std::exchange(other.m_last, Arrays {}))
        , m_size(std::exchange(other.m_size, 0))
    {
        other.m_blocks.clear();
        other.m_asksApart.clear();
    }
    TickSeries &operator=(TickSeries &&other) noexcept
    {
        if (this != &other) {
            m_blocks = std::move(other.m_blocks);
            other.m_blocks.clear();
            m_asksApart = std::move(other.m_asksApart);
            other.m_asksApart.clear();
            m_last = std::exchange(other.m_last, Arrays {});
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    TickSeries(const TickSeries &) = delete;
    TickSeries &operator=(const TickSeries &) = delete;

    void add(const QuoteTick &tick)
    {
        const std::size_t at = m_size & blockMask;
        if (at == 0)
            addBlock();
        m_last.times[at] = tick.timeMs;
        m_last.bids[at] = tick.bid;
        const std::int32_t offset = askOffset(tick.bid, tick.ask);
        m_last.askOffsets[at] = offset;
        if (offset == askApart)
            m_asksApart.emplace(m_size, tick.ask);
        ++m_size;
    }

    QuoteTick operator[](std::size_t i) const
    {
        const Arrays block = arraysOf(m_blocks[i >> blockShift].get());
        const std::size_t at = i & blockMask;
        const double bid = block.bids[at];
        const std::int32_t offset = block.askOffsets[at];
        return QuoteTick { block.times[at], bid, offset == askApart ? m_asksApart.at(i) : askOf(bid, offset) };
    }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    QuoteTick front() const { return (*this)[0]; }
    QuoteTick back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const;
    const_iterator end() const;
    // Calls `visit(tick)` for each tick in order, block by block: the fast walk of the whole
    // store, with no lookup of the block for each tick.
    template <typename Visit> void forEach(Visit visit) const
    {
        for (std::size_t b = 0, first = 0; b < m_blocks.size(); ++b, first += blockTicks) {
            const Arrays block = arraysOf(m_blocks[b].get());
            const std::size_t count = std::min(blockTicks, m_size - first);
            for (std::size_t at = 0; at < count; ++at) {
                const double bid = block.bids[at];
                const std::int32_t offset = block.askOffsets[at];
                visit(QuoteTick {
                    block.times[at], bid, offset == askApart ? m_asksApart.at(first + at) : askOf(bid, offset) });
            }
        }
    }

    // The bytes the store takes: its blocks, the table of them and the asks kept apart.
    std::size_t bytesHeld() const
    {
        return m_blocks.size() * blockBytes + m_blocks.capacity() * sizeof(Block)
            + m_asksApart.size() * bytesPerAskApart;
    }
    // How many asks are kept apart, in the side table.
    std::size_t asksApart() const { return m_asksApart.size(); }

private:
    // A price in units of 1e-8, rounded half away from zero; the same on the way in and out.
    static std::int64_t unitsOf(double price)
    {
        const double scaled = price * 1e8;
        return static_cast<std::int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    }
    static double askOf(double bid, std::int32_t offset) { return double(unitsOf(bid) + offset) / 1e8; }
    // The ask's offset from the bid in units of 1e-8, or askApart where the offset would not
    // give the ask back within 1e-12 of it (relative) or does not fit.
    static std::int32_t askOffset(double bid, double ask)
    {
        // Beyond 2^52 units (some 4.5e7 in price) a unit is no longer a whole double.
        constexpr double limit = 4.5e7;
        if (!(std::fabs(bid) < limit && std::fabs(ask) < limit))
            return askApart; // also NaN
        const std::int64_t offset = unitsOf(ask) - unitsOf(bid);
        if (offset <= askApart || offset > std::numeric_limits<std::int32_t>::max())
            return askApart;
        const auto fitting = static_cast<std::int32_t>(offset);
        return std::fabs(askOf(bid, fitting) - ask) <= 1e-12 * std::fabs(ask) ? fitting : askApart;
    }

    // A block is one allocation: the times, then the bids, then the ask offsets. Its ticks
    // are written before they are read, so it is taken uninitialised.
    struct Arrays
    {
        std::int64_t *times = nullptr;
        double *bids = nullptr;
        std::int32_t *askOffsets = nullptr;
    };
    static Arrays arraysOf(std::byte *block)
    {
        return Arrays { reinterpret_cast<std::int64_t *>(block),
            reinterpret_cast<double *>(block + blockTicks * sizeof(std::int64_t)),
            reinterpret_cast<std::int32_t *>(block + blockTicks * (sizeof(std::int64_t) + sizeof(double))) };
    }
    struct BlockFree
    {
        void operator()(std::byte *bytes) const { ::operator delete(bytes); }
    };
    using Block = std::unique_ptr<std::byte[], BlockFree>;

    void addBlock()
    {
        Block block(static_cast<std::byte *>(::operator new(blockBytes)));
        m_blocks.push_back(std::move(block));
        m_last = arraysOf(m_blocks.back().get());
    }

    std::vector<Block> m_blocks;
    std::unordered_map<std::size_t, double> m_asksApart; // tick index -> its exact ask
    Arrays m_last; // the last block, which the next tick goes to
    std::size_t m_size = 0;
};

// Walks the ticks in order. A tick is made as it is read, so the walk gives it by value.
class TickSeries::const_iterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = QuoteTick;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = QuoteTick;

    const_iterator() = default;
    const_iterator(const TickSeries *series, std::size_t at)
        : m_series(series)
        , m_at(at)
    { }

    reference operator*() const { return (*m_series)[m_at]; }
    const_iterator &operator++()
    {
        ++m_at;
        return *this;
    }
    const_iterator operator++(int)
    {
        const_iterator before = *this;
        ++m_at;
        return before;
    }
    bool operator==(const const_iterator &other) const { return m_at == other.m_at; }

private:
    const TickSeries *m_series = nullptr;
    std::size_t m_at = 0;
};

inline TickSeries::const_iterator TickSeries::begin() const
{
    return const_iterator(this, 0);
}

inline TickSeries::const_iterator TickSeries::end() const
{
    return const_iterator(this, m_size);
}

// One-minute bars of the ticks' bids: a minute's first, highest, lowest and last bid, and
// its number of ticks as the volume. Prices are rounded to `digits` decimals, which drops
// the float noise of some exports.
std::vector<Bar> minuteBarsOfBids(const TickSeries &ticks, int digits);

// The mean of ask minus bid over all ticks, in price units; 0 without ticks.
double averageSpread(const TickSeries &ticks);

} // namespace korvel::tester
