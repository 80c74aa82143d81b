// SPDX-License-Identifier: MIT
#include "app/Application.h"
#include "app/StdoutCapture.h"
#include "gui/windows/DebugConsoleWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs StdoutCapture and DebugConsoleWindow together through Application::feedConsole and checks
// that text written to standard output reaches both the console window and the place standard
// output led to before. The fixture first points descriptor 1 at a temporary file, which plays the
// terminal, and then starts the capture on top of it, so teardown has to undo these layers in
// reverse. Tests write with cout, printf or a raw write and then pump events until the window
// shows the expected text. A second fixture puts a pipe that cannot take the copy in the
// terminal's place.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // The test runs in the thread that owns the window, so the window can change only while
        // events are processed here. Sleeping alone would let the wait run into its timeout.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void writeRaw(const std::string &text)
{
    // Goes straight to the descriptor, past the buffers of stdio and cout. A short write counts as
    // a failure, so the text is either written whole or the test fails.
    ASSERT_EQ(::write(STDOUT_FILENO, text.data(), text.size()), ssize_t(text.size()));
}

// Points the test process's standard output at a file while it lives, so the test can
// read what reached "the terminal", and so the console's copies stay out of the test log.
class StdoutToFile
{
public:
    StdoutToFile()
    {
        // Text still in stdio's buffer belongs to the test log. Without the flush it would be
        // written after the switch and end up in the file.
        std::fflush(stdout);
        // The file gets its descriptor and its name on opening, and both are used afterwards, so
        // this comes before dup2.
        m_file.open();
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutToFile()
    {
        // Buffered text of the test must reach the file before descriptor 1 leads back to the log.
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    QByteArray contents() const
    {
        // Opens the file a second time by name. The new descriptor has a read position of its own,
        // so reading does not move the place where standard output writes next.
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The redirection comes before the capture starts, so what the capture takes for the
        // terminal is the file. The console is connected before start() so that no early output is
        // missed.
        m_stdout = std::make_unique<StdoutToFile>();
        console = new DebugConsoleWindow;
        capture = new StdoutCapture;
        Application::feedConsole(*capture, *console);
        capture->start();
    }
    void TearDown() override
    {
        // The capture goes first, while the window it feeds still exists. A test that has deleted
        // one of the two itself sets the pointer to null, which makes the delete here do nothing.
        delete capture;
        delete console;
        // Read before the reset, because the temporary file is removed together with its object.
        const QByteArray captured = m_stdout->contents();
        m_stdout.reset();
        // gtest reports failures on standard output, which went to the file meanwhile.
        if (HasFailure())
            std::fwrite(captured.right(64 * 1024).constData(), 1,
                size_t(std::min<qsizetype>(captured.size(), 64 * 1024)), stdout);
    }
    QString memoText() const { return console->controls().outputBox->toPlainText(); }
    bool waitForMemo(const QString &expected) const
    {
        return waitFor([&] { return memoText() == expected; });
    }
    QByteArray terminalOutput() const { return m_stdout->contents(); }

    DebugConsoleWindow *console = nullptr;
    StdoutCapture *capture = nullptr;

private:
    std::unique_ptr<StdoutToFile> m_stdout;
};

TEST_F(ConsoleTest, ShowsCoutPrintfAndRawWritesInOrderAndOpensItself)
{
    ASSERT_TRUE(capture->isActive());
    ASSERT_FALSE(console->isVisible());

    std::cout << "cout line\n";
    std::printf("printf %d", 42);
    // Follows a printf without a line end. The text comes out as "printf 42 raw" only if stdio
    // does not hold "printf 42" back in its buffer until later.
    writeRaw(" raw\n");
    std::cout << "tail " << 1.5 << std::flush;

    EXPECT_TRUE(waitForMemo(QStringLiteral("cout line\nprintf 42 raw\ntail 1.5")));
    EXPECT_TRUE(console->isVisible());
}

TEST_F(ConsoleTest, KeepsTheLastLineInView)
{
    console->show();
    for (int i = 0; i < 300; ++i)
        std::printf("line %d\n", i);
    ASSERT_TRUE(waitFor([&] { return memoText().endsWith(QStringLiteral("line 299\n")); }));
    QScrollBar *bar = console->controls().outputBox->verticalScrollBar();
    // Shows that the text is taller than the box. Otherwise value and maximum would both be 0 and
    // the next check would prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(console->controls().outputBox->textCursor().atEnd());
}

TEST_F(ConsoleTest, ClearEmptiesTheBoxAndDropsWhatWasWrittenBefore)
{
    std::cout << "one\ntwo\n" << std::flush;
    ASSERT_TRUE(waitForMemo(QStringLiteral("one\ntwo\n")));

    // Written but not yet shown when "Clear" is pressed: belongs to the old text.
    std::cout << "stale\n" << std::flush;
    // No events are processed between the write and this click, so the stale line has not reached
    // the box yet. If it arrived later, the box would read "stale" before "three" and the last
    // wait would fail.
    console->controls().clearButton->click();
    EXPECT_EQ(memoText(), QString());

    std::cout << "three\n" << std::flush;
    EXPECT_TRUE(waitForMemo(QStringLiteral("three\n")));
}

TEST_F(ConsoleTest, MinimisingHidesOutOfTheTaskbarAndTheNextWriteReopens)
{
    console->show();
    console->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(waitFor([&] { return !console->isVisible(); }));
    EXPECT_FALSE(console->isMinimized());
    EXPECT_TRUE(console->windowFlags().testFlag(Qt::Tool));

    std::cout << "again\n" << std::flush;
    EXPECT_TRUE(waitFor([&] { return console->isVisible() && memoText() == QStringLiteral("again\n"); }));
    EXPECT_FALSE(console->isMinimized());
}

TEST_F(ConsoleTest, ClosingOnlyHidesAndCaptureGoesOn)
{
    std::cout << "first\n" << std::flush;
    ASSERT_TRUE(waitFor([&] { return console->isVisible(); }));

    console->close();
    EXPECT_FALSE(console->isVisible());
    EXPECT_TRUE(capture->isActive());

    writeRaw("second\n");
    EXPECT_TRUE(waitFor([&] { return console->isVisible() && memoText() == QStringLiteral("first\nsecond\n"); }));
}

TEST_F(ConsoleTest, LargeBurstFromTheGuiThreadDoesNotBlock)
{
    // Far more than a pipe holds, written in one call from the thread that shows it.
    const std::string line = std::string(99, 'x') + '\n';
    std::string burst;
    burst.reserve(10 * 1024 * 1024);
    // Lines of 100 bytes are added while they fit into 10485760 bytes, which gives 104857 whole
    // lines or 10485700 bytes.
    while (burst.size() + line.size() <= 10 * 1024 * 1024)
        burst += line;
    ASSERT_EQ(std::fwrite(burst.data(), 1, burst.size(), stdout), burst.size());

    // characterCount() includes the separator that ends the last block, so an empty document
    // counts 1. Taking one off makes it comparable with the bytes written, as the text is plain
    // ASCII.
    ASSERT_TRUE(waitFor(
        [&] { return console->controls().outputBox->document()->characterCount() - 1 == qsizetype(burst.size()); },
        300000));
    delete console;
    console = nullptr;
    // The copy for the terminal is complete too.
    EXPECT_EQ(terminalOutput().size(), qsizetype(burst.size()));
}

TEST_F(ConsoleTest, StandardOutputIsGivenBackAtDestruction)
{
    std::cout << "captured\n" << std::flush;
    ASSERT_TRUE(waitForMemo(QStringLiteral("captured\n")));

    delete capture;
    capture = nullptr;
    std::printf("after printf\n");
    std::cout << "after cout\n" << std::flush;
    writeRaw("after write\n");

    // The exact comparison also shows that "captured" was copied once and that later output goes
    // straight to the file. The flush of cout empties the stdio buffer they share, so both
    // buffered lines precede the raw write.
    EXPECT_EQ(terminalOutput(), QByteArray("captured\nafter printf\nafter cout\nafter write\n"));
}

// Standard output is a pipe that fails the copy: its reader has gone, or nobody reads it
// and it is already full.
enum class DeadPipe
{
    // A write to such a pipe raises SIGPIPE or fails with EPIPE.
    ReaderGone,
    // A blocking write to such a pipe waits without end.
    NeverDrained
};

class StdoutToDeadPipe
{
public:
    explicit StdoutToDeadPipe(DeadPipe kind)
    {
        std::fflush(stdout);
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_readEnd = fds[0];
        if (kind == DeadPipe::ReaderGone) {
            ::close(m_readEnd);
            m_readEnd = -1;
        } else {
            // The pipe is non-blocking just while it is being filled, so that the loop ends with
            // an error once it is full. The old flags are put back because the test needs a copy
            // that would block.
            const int flags = ::fcntl(fds[1], F_GETFL);
            ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
            const std::string block(4096, 'f');
            while (::write(fds[1], block.data(), block.size()) > 0) { }
            ::fcntl(fds[1], F_SETFL, flags);
        }
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
    }
    ~StdoutToDeadPipe()
    {
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        // In the NeverDrained case the read end stays open until here. Closing it earlier would
        // turn the pipe into one whose reader has gone.
        if (m_readEnd >= 0)
            ::close(m_readEnd);
    }

private:
    int m_saved = -1;
    int m_readEnd = -1;
};

bool stdoutIsDevNull()
{
    struct stat out
    {
    };
    struct stat null
    {
    };
    // Device nodes are the same device when their st_rdev match. The character device check is
    // needed because st_rdev says nothing useful about a pipe or a regular file.
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat("/dev/null", &null) == 0 && out.st_rdev == null.st_rdev
        && S_ISCHR(out.st_mode);
}

class ConsoleOnDeadPipeTest : public ::testing::TestWithParam<DeadPipe>
{
};

TEST_P(ConsoleOnDeadPipeTest, NeitherKillsNorHoldsAndLaterWritesGoNowhere)
{
    StdoutToDeadPipe deadPipe(GetParam());
    DebugConsoleWindow console;
    auto capture = std::make_unique<StdoutCapture>();
    Application::feedConsole(*capture, console);
    ASSERT_TRUE(capture->start());
    for (int i = 0; i < 3; ++i) {
        std::cout << "line " << i << '\n' << std::flush;
        // 70001 bytes are more than the usual 65536 of a Linux pipe, so the copy could not be
        // finished even if the pipe had been empty.
        writeRaw(std::string(70000, 'x') + '\n');
    }
    EXPECT_TRUE(
        waitFor([&] { return console.controls().outputBox->toPlainText().contains(QStringLiteral("line 2\n")); }));

    QElapsedTimer timer;
    timer.start();
    capture.reset();
    // Ending the capture must not wait for a copy that can never be completed, hence the limit of
    // one second.
    EXPECT_LT(timer.elapsed(), 1000);
    // The copy was given up: standard output no longer leads to the dead pipe, so this
    // neither raises SIGPIPE nor blocks.
    EXPECT_TRUE(stdoutIsDevNull());
    std::printf("after the console\n");
}

INSTANTIATE_TEST_SUITE_P(DeadPipes, ConsoleOnDeadPipeTest,
    ::testing::Values(DeadPipe::ReaderGone, DeadPipe::NeverDrained),
    [](const ::testing::TestParamInfo<DeadPipe> &info) {
        return info.param == DeadPipe::ReaderGone ? "ReaderGone" : "NeverDrained";
    });

TEST_F(ConsoleTest, ControlsFollowTheWindowSize)
{
    EXPECT_EQ(console->minimumSize(), QSize(300, 300));
    struct Case
    {
        QSize window;
        QRect memo;
        QRect button;
    };
    // From the first case to the second the window grows by 120 by 80. The box grows by the same
    // amount, 290 to 410 and 240 to 320, while the button keeps its size and moves from 240, 258
    // to 360, 338.
    const Case cases[] = {
        { { 300, 300 }, { 5, 5, 290, 240 }, { 240, 258, 55, 32 } },
        { { 420, 380 }, { 5, 5, 410, 320 }, { 360, 338, 55, 32 } },
    };
    console->show();
    for (const Case &c : cases) {
        console->resize(c.window);
        EXPECT_EQ(console->controls().outputBox->geometry(), c.memo) << c.window.width();
        EXPECT_EQ(console->controls().clearButton->geometry(), c.button) << c.window.width();
    }
    EXPECT_EQ(console->controls().outputBox->lineWrapMode(), QPlainTextEdit::NoWrap);
}

} // namespace
