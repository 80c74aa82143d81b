// SPDX-License-Identifier: MIT
// The poller's waker: wakes that come while one is pending are folded into it, and a
// wake after the poller has drained is seen again.
#include "Net.h"

#include <gtest/gtest.h>

namespace {

using korvel::link::net::PollFd;
using korvel::link::net::Waker;

bool pollerIsWoken(const Waker &waker)
{
    PollFd fd {};
    fd.fd = waker.pollHandle();
    fd.events = POLLIN;
    return korvel::link::net::pollSockets(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
}

TEST(Waker, FoldsPendingWakesAndWakesAgainAfterADrain)
{
    Waker waker;
    ASSERT_TRUE(waker.valid());
    EXPECT_FALSE(pollerIsWoken(waker));
    waker.wake();
    waker.wake();
    EXPECT_TRUE(pollerIsWoken(waker));
    waker.drain();
    EXPECT_FALSE(pollerIsWoken(waker));
    waker.wake();
    EXPECT_TRUE(pollerIsWoken(waker)) << "a wake after a drain was lost";
    waker.drain();
    EXPECT_FALSE(pollerIsWoken(waker));
}

} // namespace
