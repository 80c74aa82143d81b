// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <memory>
#include <mutex>
#include <thread>

// Redirects the process's standard output (file descriptor 1, and with it printf,
// std::cout and every library writing to fd 1) into a pipe. A reader thread drains
// the pipe at once, so a writer never blocks however much it writes, and hands the
// bytes to the owner's thread through textAvailable(). Everything captured is also
// copied to the original standard output by a second thread, so a developer running
// the program from a terminal (or a test runner) still sees it.
//
// The copy is best effort and never holds the program: it is given up for good when
// the original output is a pipe whose reader has gone, and when stopping finds it
// still stuck (a pipe nobody drains) after a short grace period, the rest is dropped
// and standard output goes to /dev/null from then on.
class StdoutCapture : public QObject
{
    Q_OBJECT
public:
    explicit StdoutCapture(QObject *parent = nullptr);
    ~StdoutCapture() override;

    // Starts the capture; false (and nothing changed) when the pipe cannot be set up.
    bool start();
    // Flushes the stdio buffers, gives fd 1 back and stops both threads. Waits at most
    // a short grace period for the copy to the original output.
    void stop();
    bool isActive() const { return m_active; }

    // Text written since the last call, in order. Includes every byte the caller's own
    // thread wrote before the call, also what the reader thread has not picked up yet.
    QString takeText();

signals:
    // Emitted in the owner's thread when takeText() has something new.
    void textAvailable();

private:
    struct CopyChannel;

    // Per platform (platform/StdoutCapture_*.cpp): the pipe, its reader thread, giving fd 1 back.
    void readerLoop();
    // Moves whatever the pipe holds into the pending buffers; needs m_mutex. Returns whether
    // more may be waiting.
    bool drainPipeLocked();

    // Shared by the platforms (StdoutCapture.cpp).
    // Keeps bytes read from the pipe for takeText() and the copy, and queues one
    // textAvailable(); needs m_mutex.
    void keepLocked(const char *data, qsizetype size);
    // Starts the copy to the original output on descriptor `fd` (owned from then on).
    void startCopy(int fd);
    bool copyBroken();
    // Only one capture runs at a time: it owns descriptor 1. The active one is stopped at exit.
    static bool anotherIsActive();
    void becomeActive();
    void stopBeingActive();
    // Ends the copy thread: joined when it finishes within the grace period, else left
    // to end with the process. Returns whether the original output may be used again.
    bool finishCopy();

    bool m_active = false;
    int m_savedStdout = -1;
    int m_readEnd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;

    std::mutex m_mutex;
    QByteArray m_pending; // for takeText()
    bool m_notifyQueued = false;
    bool m_stopping = false;
    QStringDecoder m_decoder { QStringDecoder::Utf8 };

    std::shared_ptr<CopyChannel> m_copy; // shared with the copy thread, which may outlive stop()
    std::thread m_reader;
    std::thread m_copyThread;
};
