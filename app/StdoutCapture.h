#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <condition_variable>
#include <mutex>
#include <thread>

// Redirects the process's standard output (file descriptor 1, and with it printf,
// std::cout and every library writing to fd 1) into a pipe. A reader thread drains
// the pipe at once, so a writer never blocks however much it writes, and hands the
// bytes to the owner's thread through textAvailable(). Everything captured is also
// copied to the original standard output by a second thread, so a developer running
// the program from a terminal (or a test runner) still sees it.
class StdoutCapture : public QObject
{
    Q_OBJECT
public:
    explicit StdoutCapture(QObject *parent = nullptr);
    ~StdoutCapture() override;

    // Starts the capture; false (and nothing changed) when the pipe cannot be set up.
    bool start();
    // Flushes the stdio buffers, gives fd 1 back and stops both threads.
    void stop();
    bool isActive() const { return m_active; }

    // Text written since the last call, in order. Includes every byte the caller's own
    // thread wrote before the call, also what the reader thread has not picked up yet.
    QString takeText();

signals:
    // Emitted in the owner's thread when takeText() has something new.
    void textAvailable();

private:
    void readerLoop();
    void teeLoop();
    // Moves whatever the pipe holds into the pending buffers; needs m_mutex.
    bool drainPipeLocked();

    bool m_active = false;
    int m_savedStdout = -1;
    int m_readEnd = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;

    std::mutex m_mutex;
    std::condition_variable m_teeWake;
    QByteArray m_pending; // for takeText()
    QByteArray m_teeBacklog; // for the original standard output
    bool m_notifyQueued = false;
    bool m_stopping = false;
    bool m_readerDone = false;
    bool m_teeEnabled = true;
    QStringDecoder m_decoder { QStringDecoder::Utf8 };

    std::thread m_reader;
    std::thread m_tee;
};
