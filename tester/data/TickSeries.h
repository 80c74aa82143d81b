// SPDX-License-Identifier: MIT
#pragma once

#include "PriceSeries.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// One quote of a tick file: its own bid and ask. 24 bytes.
struct QuoteTick
{
    std::int64_t timeMs = 0; // milliseconds since 1970-01-01 UTC
    double bid = 0;
    double ask = 0;
};

// The ticks of a tick file in time order, each with its own quotes. They are held in
// fixed blocks of 65,536 ticks (1.5 MiB), taken one at a time as ticks arrive: memory is
// 24 bytes a tick plus at most one part-filled block and a small table of blocks, with no
// estimate of the count, no copy as it grows and no peak above what is held. A tick is
// found by a shift and a mask.
class TickSeries
{
public:
    static constexpr unsigned blockShift = 16;
    static constexpr std::size_t blockTicks = std::size_t(1) << blockShift;
    static constexpr std::size_t blockMask = blockTicks - 1;
    static constexpr std::size_t blockBytes = blockTicks * sizeof(QuoteTick);

    class const_iterator;

    TickSeries() = default;
    // A moved-from store is left empty.
    TickSeries(TickSeries &&other) noexcept
        : m_blocks(std::move(other.m_blocks))
        , m_last(std::exchange(other.m_last, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    {
        other.m_blocks.clear();
    }
    TickSeries &operator=(TickSeries &&other) noexcept
    {
        if (this != &other) {
            m_blocks = std::move(other.m_blocks);
            other.m_blocks.clear();
            m_last = std::exchange(other.m_last, nullptr);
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
        m_last[at] = tick;
        ++m_size;
    }

    const QuoteTick &operator[](std::size_t i) const { return m_blocks[i >> blockShift][i & blockMask]; }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    const QuoteTick &front() const { return (*this)[0]; }
    const QuoteTick &back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const;
    const_iterator end() const;

    // The bytes the store takes: its blocks and the table of them.
    std::size_t bytesHeld() const { return m_blocks.size() * blockBytes + m_blocks.capacity() * sizeof(Block); }

private:
    // A block's ticks are written before they are read, so it is taken uninitialised.
    struct BlockFree
    {
        void operator()(QuoteTick *ticks) const { std::allocator<QuoteTick>().deallocate(ticks, blockTicks); }
    };
    using Block = std::unique_ptr<QuoteTick[], BlockFree>;

    void addBlock()
    {
        Block block(std::allocator<QuoteTick>().allocate(blockTicks));
        m_blocks.push_back(std::move(block));
        m_last = m_blocks.back().get();
    }

    std::vector<Block> m_blocks;
    QuoteTick *m_last = nullptr; // the last block, which the next tick goes to
    std::size_t m_size = 0;
};

// Walks the ticks in order.
class TickSeries::const_iterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = QuoteTick;
    using difference_type = std::ptrdiff_t;
    using pointer = const QuoteTick *;
    using reference = const QuoteTick &;

    const_iterator() = default;
    const_iterator(const TickSeries *series, std::size_t at)
        : m_series(series)
        , m_at(at)
    { }

    reference operator*() const { return (*m_series)[m_at]; }
    pointer operator->() const { return &(*m_series)[m_at]; }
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
