// SPDX-License-Identifier: MIT
// Windows: standard output (C runtime descriptor 1 and the process's STD_OUTPUT_HANDLE)
// goes into an anonymous pipe. A program of the windows subsystem starts without any
// standard output; then there is no original output to copy to.
//
// Unlike on Linux, takeText() does not read the pipe itself: a synchronous pipe handle
// serialises its reads, so the owner's thread would wait for the reader thread's pending
// read. It returns what the reader thread has picked up, which announces everything it
// reads through textAvailable().
#include "app/StdoutCapture.h"

#include "app/platform/OutputDescriptor.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace {

// How long stopping waits for the reader thread to see the end of the pipe before it
// cancels the thread's read.
constexpr DWORD kReaderEndWait = 200;

constexpr int kStdout = 1;

HANDLE savedStdHandle = nullptr;
std::atomic<HANDLE> readerThread { nullptr }; // published by the reader thread itself
std::atomic<bool> readerDone { false };

void closeFd(int &fd)
{
    if (fd >= 0)
        ::_close(fd);
    fd = -1;
}

HANDLE osHandle(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

} // namespace

bool StdoutCapture::start()
{
    if (m_active)
        return true;
    if (anotherIsActive())
        return false;
    std::cout.flush();
    std::fflush(stdout);

    HANDLE readHandle = nullptr;
    HANDLE writeHandle = nullptr;
    if (!CreatePipe(&readHandle, &writeHandle, nullptr, 1 << 16))
        return false;
    const int readFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(readHandle), _O_RDONLY | _O_BINARY);
    const int writeFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(writeHandle), _O_WRONLY | _O_BINARY);
    if (readFd < 0 || writeFd < 0) {
        readFd >= 0 ? void(::_close(readFd)) : void(CloseHandle(readHandle));
        writeFd >= 0 ? void(::_close(writeFd)) : void(CloseHandle(writeHandle));
        return false;
    }

    // Descriptor 1 may not be open (a windows-subsystem program started from Explorer).
    m_savedStdout = ::_dup(kStdout);
    savedStdHandle = GetStdHandle(STD_OUTPUT_HANDLE);
    m_readEnd = readFd;

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (::_dup2(writeFd, kStdout) != 0) {
        ::_close(writeFd);
        closeFd(m_readEnd);
        closeFd(m_savedStdout);
        return false;
    }
    ::_close(writeFd);
    // The pipe's only writer is descriptor 1: no child process inherits it, so the
    // reader sees the end of the pipe as soon as descriptor 1 is given back.
    SetHandleInformation(osHandle(kStdout), HANDLE_FLAG_INHERIT, 0);
    SetStdHandle(STD_OUTPUT_HANDLE, osHandle(kStdout));

    const int copyFd = m_savedStdout >= 0 ? ::_dup(m_savedStdout) : -1;
    if (copyFd >= 0)
        startCopy(copyFd);
    m_stopping = false;
    m_active = true;
    readerDone = false;
    m_reader = std::thread([this] { readerLoop(); });
    becomeActive();
    return true;
}

void StdoutCapture::stop()
{
    if (!m_active)
        return;
    std::cout.flush();
    std::fflush(stdout);
    const bool broken = copyBroken();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Giving descriptor 1 back closes the pipe's last writer: the reader reads to the end.
    if (m_savedStdout >= 0 && !broken) {
        ::_dup2(m_savedStdout, kStdout);
        SetStdHandle(STD_OUTPUT_HANDLE, savedStdHandle);
    } else if (m_savedStdout >= 0) {
        OutputDescriptor::pointStdoutAtNull();
    } else {
        ::_close(kStdout);
        SetStdHandle(STD_OUTPUT_HANDLE, savedStdHandle);
    }

    // A writer that still holds a copy of the pipe's write handle would keep the reader
    // waiting: its read is cancelled then.
    for (DWORD waited = 0; !readerDone && waited < 5 * kReaderEndWait; waited += 10) {
        if (waited >= kReaderEndWait) {
            if (HANDLE thread = readerThread.load())
                CancelSynchronousIo(thread);
        }
        Sleep(10);
    }
    if (readerDone)
        m_reader.join();
    else
        m_reader.detach(); // still blocked; it ends with the process
    if (HANDLE thread = readerThread.exchange(nullptr))
        CloseHandle(thread);

    if (!finishCopy() && m_savedStdout >= 0)
        OutputDescriptor::pointStdoutAtNull();

    closeFd(m_readEnd);
    closeFd(m_savedStdout);
    m_active = false;
    stopBeingActive();
}

bool StdoutCapture::drainPipeLocked()
{
    return false; // the reader thread alone reads the pipe
}

void StdoutCapture::readerLoop()
{
    HANDLE self = nullptr;
    if (DuplicateHandle(
            GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE, DUPLICATE_SAME_ACCESS))
        readerThread = self;
    char buffer[65536];
    for (;;) {
        const int n = ::_read(m_readEnd, buffer, sizeof buffer);
        if (n <= 0)
            break; // the end of the pipe, or a cancelled read
        std::lock_guard lock(m_mutex);
        keepLocked(buffer, n);
    }
    readerDone = true;
}
