// SPDX-License-Identifier: MIT
// The system calls the standard-output capture needs, one source file per platform.
#pragma once

#include <QtGlobal>

namespace OutputDescriptor {

// Writes all bytes to the descriptor; false once the output is gone or broken.
bool writeAll(int fd, const char *data, qsizetype size);
void close(int fd);
// Points descriptor 1 at the null device, so later writes cost nothing and never block.
void pointStdoutAtNull();

// Keeps the signal a write to a pipe without reader raises from ending the process while
// the calling thread copies output (nothing to do where no such signal exists).
class BrokenPipeGuard
{
public:
    BrokenPipeGuard();
    // Takes back the signal a failed write left pending, so it never reaches the process.
    void discardPending();
};

} // namespace OutputDescriptor
