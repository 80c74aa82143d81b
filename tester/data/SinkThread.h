// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace korvel::tester {

// Hands bytes to a sink on a thread of its own, in the order they were added, so the sink's
// work (hashing a file) runs beside the caller's (parsing it) instead of after it. The bytes
// are copied into a few fixed blocks: a full block goes to the thread, and `add` waits for
// a free one when all are taken, so at most `blockCount` blocks are ever held however long
// the input. Where no thread can be started, the sink is called at once instead.
class SinkThread
{
public:
    using Sink = std::function<void(std::string_view)>;
    static constexpr std::size_t blockBytes = 1 << 20;
    static constexpr std::size_t blockCount = 4;

    // `sink` is called on the thread, never on two at once; it must not throw.
    explicit SinkThread(Sink sink);
    // Finishes first.
    ~SinkThread();
    SinkThread(const SinkThread &) = delete;
    SinkThread &operator=(const SinkThread &) = delete;

    void add(std::string_view bytes);
    // Returns once the sink has had every byte added; bytes added after go to the sink at once.
    void finish();

private:
    struct Full
    {
        char *bytes;
        std::size_t size;
    };

    // A free block, taken from those the thread gave back or made while fewer exist.
    char *freeBlock();
    void handOn(); // the block being filled goes to the thread
    void run();

    Sink m_sink;
    std::vector<std::unique_ptr<char[]>> m_blocks; // all made so far
    char *m_filling = nullptr; // the block `add` copies into
    std::size_t m_filled = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Full> m_full; // for the thread, in order
    std::vector<char *> m_free; // given back by the thread
    bool m_finishing = false;
    bool m_finished = false;
    std::thread m_thread; // not joinable: the sink is called at once
};

} // namespace korvel::tester
