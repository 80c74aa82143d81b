#include "app/TUniqueInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Whether some process holds the program identity of this file name for this user.
bool identityHeld(const QString &programFileName)
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = '@' + TUniqueInstance::identityFor(programFileName, unsigned(::getuid()));
    for (const QByteArray &line : sockets.readAll().split('\n')) {
        if (line.endsWith(' ' + wanted))
            return true;
    }
    return false;
}

// One copy of the program, started headless from a given program file.
class ProgramRun
{
public:
    explicit ProgramRun(const QString &path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(path, {});
        m_process.waitForStarted(10000);
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

TEST(UniqueInstance, IdentityDependsOnUserAndFileNameAndFitsTheAddress)
{
    EXPECT_NE(TUniqueInstance::identityFor(QStringLiteral("korvel-remote"), 1000),
        TUniqueInstance::identityFor(QStringLiteral("korvel-remote"), 1001));
    EXPECT_NE(TUniqueInstance::identityFor(QStringLiteral("korvel-remote"), 1000),
        TUniqueInstance::identityFor(QStringLiteral("korvel-remote2"), 1000));
    const QString longName(250, QLatin1Char('k'));
    const QByteArray longIdentity = TUniqueInstance::identityFor(longName, 1000);
    EXPECT_LE(longIdentity.size(), 107);
    EXPECT_NE(longIdentity, TUniqueInstance::identityFor(longName + QLatin1Char('x'), 1000));
}

TEST(UniqueInstance, SecondStartOfTheSameFileEndsAtOnceAndARenamedCopyRuns)
{
    // Private copies, so no other test starting the program at the same time interferes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tag = QString::number(::getpid());
    const QString firstName = QStringLiteral("korvel-remote-a") + tag;
    const QString otherName = QStringLiteral("korvel-remote-b") + tag;
    const QString firstPath = dir.filePath(firstName);
    const QString otherPath = dir.filePath(otherName);
    for (const QString &path : { firstPath, otherPath }) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEL_REMOTE_BIN), path));
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }

    auto first = std::make_unique<ProgramRun>(firstPath);
    ASSERT_TRUE(waitFor([&] { return identityHeld(firstName); }));

    {
        ProgramRun second(firstPath);
        ASSERT_TRUE(second.process().waitForFinished(120000));
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process().exitCode(), 0);
        EXPECT_TRUE(second.process().readAllStandardOutput().isEmpty());
    }
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(identityHeld(firstName));

    ProgramRun renamed(otherPath);
    EXPECT_TRUE(waitFor([&] { return identityHeld(otherName); }));
    EXPECT_TRUE(renamed.running());
    EXPECT_TRUE(first->running());

    // The identity goes with the process: nothing stale keeps the next start out.
    first.reset();
    ASSERT_TRUE(waitFor([&] { return !identityHeld(firstName); }));
    ProgramRun again(firstPath);
    EXPECT_TRUE(waitFor([&] { return identityHeld(firstName); }));
    EXPECT_TRUE(again.running());
}

} // namespace
