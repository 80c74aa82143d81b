// SPDX-License-Identifier: MIT
#include "app/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks that one user can run one copy of the program per program file name, using the lock
// folder rules of SingleInstanceGuard directly and then real processes. The process tests copy the
// program under a unique name, start it with a chosen environment and probe the lock file with
// flock to learn when a copy has taken it. A second start must then end by itself with exit code
// 0, while a renamed copy gets a lock of its own. Further cases change the environment or put
// another user's folder or lock in the way; those that need a second user require root.
constexpr uid_t kOtherUser = 65534; // nobody

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // No events are processed here. The conditions look at lock files held by other processes,
        // so sleeping between the tries is enough.
        QThread::msleep(20);
    }
    return true;
}

// Whether some process holds the lock on this file (tried, and let go at once).
bool lockHeld(const QString &path)
{
    // There is no O_CREAT, so probing a path does not create the file, and a file that cannot be
    // opened counts as not locked. Read access is enough for flock, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes the try return at once. When it succeeds the probe itself holds the lock for a
    // moment, and the close below lets it go. An error other than EWOULDBLOCK does not count as
    // held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    // lstat looks at a link itself and not at its target. The mask keeps the permission, sticky
    // and set-ID bits, and 0 stands for a path that cannot be read.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets environment variables for the scope (an empty optional unsets one) and puts the
// old values back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char *, std::optional<QString>>> values)
    {
        for (const auto &[name, value] : values) {
            // Saved before the change. A variable that is set but empty is kept as an empty value,
            // apart from one that is not set, so both come back as they were.
            m_saved.push_back({ name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt });
            if (value)
                qputenv(name, QFile::encodeName(*value));
            else
                qunsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        // Restores in the order of saving, so a name may appear once in the list. For a name given
        // twice, the value saved second, which is already the changed one, would be left in place.
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    // The names are kept as pointers and not copied, so they must outlive the object. String
    // literals do.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// One copy of the program, started headless from a given program file. The environment
// is the test's own with the given variables set (an empty optional removes one): the
// lock's place must not depend on them.
class ProgramRun
{
public:
    using Variables = std::vector<std::pair<QString, std::optional<QString>>>;
    explicit ProgramRun(const QString &path, const Variables &variables = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set before the caller's variables are applied, so a test could still replace or remove
        // it.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto &[name, value] : variables) {
            if (value)
                env.insert(name, *value);
            else
                env.remove(name);
        }
        m_process.setProcessEnvironment(env);
        // Error output of the program appears in the test log, while its standard output stays
        // readable through the process object. The check that a second start prints nothing needs
        // this.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(path, {});
        m_process.waitForStarted(10000);
    }
    ~ProgramRun()
    {
        // A copy that is still running at the end of the scope is killed and waited for, so it
        // cannot hold its lock into the next test.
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

// The lock file of a program name in this user's lock folder (the same for every start).
QString userLockOf(const QString &programName)
{
    const QString folder = SingleInstanceGuard::lockPlace().folder;
    // Without a usable folder the result is empty, which lockHeld() reports as not held because
    // the path cannot be opened.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + SingleInstanceGuard::lockFileName(programName);
}

// A private copy of the program under a name of its own, so that no other test starting
// the program at the same time shares its lock.
QString copyProgram(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!QFile::copy(QStringLiteral(KORVEL_REMOTE_BIN), path))
        return {};
    // Adds the owner's execute permission to whatever the copy has, since the copy has to be
    // started as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QString uniqueName(const char *stem)
{
    // The process ID keeps test runs going on at the same time apart. A temporary folder alone
    // would not do that, because the lock file is named after the program's file name and not
    // after its path.
    return QLatin1String(stem) + QString::number(::getpid());
}

TEST(SingleInstanceLockFolder, IsTheRuntimeFolderWhenPrivateElseThePrivateFallback)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString privateRuntime = root.filePath(QStringLiteral("runtime"));
    const QString sharedRuntime = root.filePath(QStringLiteral("shared"));
    const QString fallback = root.filePath(QStringLiteral("home/.cache/korvel-remote"));
    ASSERT_EQ(::mkdir(QFile::encodeName(privateRuntime).constData(), 0700), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(sharedRuntime).constData(), 0777), 0);
    // mkdir cuts its mode by the umask, so the wide permissions are set again here. 01777 is the
    // mode of a shared folder such as /tmp: everybody may write, and the sticky bit protects the
    // entries of others.
    ASSERT_EQ(::chmod(QFile::encodeName(sharedRuntime).constData(), 01777), 0);

    struct Case
    {
        const char *what;
        QString runtime;
        QString expected;
    };
    const Case cases[] = {
        { "private runtime folder", privateRuntime, privateRuntime },
        { "runtime folder others can write to", sharedRuntime, fallback },
        { "relative runtime folder", QStringLiteral("runtime"), fallback },
        { "no runtime folder", root.filePath(QStringLiteral("missing")), fallback },
    };
    for (const Case &c : cases) {
        // Takes away the fallback folder left by the case before, so that every case that needs it
        // starts without one.
        QDir(root.filePath(QStringLiteral("home"))).removeRecursively();
        const auto place = SingleInstanceGuard::lockPlaceIn(c.runtime, fallback);
        EXPECT_EQ(place.folder, c.expected) << c.what;
        // The mask 077 selects the rights of group and others. Both the runtime folder that was
        // accepted and the fallback must grant none.
        EXPECT_EQ(modeOf(c.expected) & 077, 0u) << c.what;
    }

    // A fallback folder of the user's that others could write to is made private first.
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    EXPECT_EQ(SingleInstanceGuard::lockPlaceIn(QString(), fallback).folder, fallback);
    // The folder was 0777 just before, so this shows that its permissions were changed and not
    // merely examined.
    EXPECT_EQ(modeOf(fallback), 0700u);

    // A link in the fallback's place is not the user's folder, even when it points to one.
    const QString linked = root.filePath(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(privateRuntime).constData(), QFile::encodeName(linked).constData()), 0);
    const auto unsafe = SingleInstanceGuard::lockPlaceIn(QString(), linked);
    EXPECT_TRUE(unsafe.folder.isEmpty());
    // Tells the caller that the place is refused, apart from the empty folder name that goes with
    // it.
    EXPECT_TRUE(unsafe.unsafe);

    EXPECT_EQ(SingleInstanceGuard::lockFileName(QStringLiteral("korvel-remote")),
        QStringLiteral("korvel-instance-korvel-remote.lock"));
    const QString longName(250, QLatin1Char('k'));
    // The fixed parts take 21 characters, so 250 more would make 271, above the 255 that Linux
    // file systems commonly allow for a name. A long program name therefore has to be shortened.
    EXPECT_LT(SingleInstanceGuard::lockFileName(longName).size(), 255);
    // The two names share their first 250 characters. Shortening by cutting off the end would give
    // both the same lock, and two different programs would keep each other out.
    EXPECT_NE(
        SingleInstanceGuard::lockFileName(longName), SingleInstanceGuard::lockFileName(longName + QLatin1Char('x')));
}

TEST(SingleInstanceLockFolder, FoldersOfAnotherUserAreNeverUsed)
{
    // Changing the owner of a folder to another user takes root rights.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand folders to another user";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString othersRuntime = root.filePath(QStringLiteral("runtime"));
    const QString othersFallback = root.filePath(QStringLiteral("home/.cache/korvel-remote"));
    const QString ownFallback = root.filePath(QStringLiteral("own/.cache/korvel-remote"));
    ASSERT_TRUE(QDir().mkpath(othersRuntime));
    ASSERT_TRUE(QDir().mkpath(othersFallback));
    for (const QString &folder : { othersRuntime, othersFallback }) {
        // With mode 0700 the permissions look private, so the owner is the one thing left that can
        // make these folders unfit.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
    }
    // A foreign runtime folder by itself is no reason to refuse: the user's own fallback takes its
    // place.
    EXPECT_EQ(SingleInstanceGuard::lockPlaceIn(othersRuntime, ownFallback).folder, ownFallback);
    // A fallback of another user is unsafe: the program then refuses to start, since a
    // second copy could not be kept out.
    const auto place = SingleInstanceGuard::lockPlaceIn(othersRuntime, othersFallback);
    EXPECT_TRUE(place.folder.isEmpty());
    EXPECT_TRUE(place.unsafe);
    // The refusal comes with a text that says why.
    EXPECT_FALSE(place.problem.isEmpty());
}

TEST(SingleInstanceLockFolder, FollowsTheUserNotTheEnvironment)
{
    const QString expected = SingleInstanceGuard::lockPlace().folder;
    ASSERT_FALSE(expected.isEmpty());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    using Env = std::optional<QString>;
    // The pairs cover a usable private runtime folder and none, each with a home folder and
    // without one. If the environment had a say, at least the first pair would move the lock into
    // the temporary folder.
    const std::pair<Env, Env> environments[] = {
        { runtime, root.path() },
        { std::nullopt, root.path() },
        { std::nullopt, std::nullopt },
        { runtime, std::nullopt },
    };
    for (const auto &[runtimeDir, home] : environments) {
        // Made anew in each round, so the real variables are back before the next pair is applied.
        ScopedEnvironment env({ { "XDG_RUNTIME_DIR", runtimeDir }, { "HOME", home }, { "XDG_CACHE_HOME", home } });
        EXPECT_EQ(SingleInstanceGuard::lockPlace().folder, expected);
    }
}

TEST(SingleInstance, SecondStartOfTheSameFileEndsAtOnceAndARenamedCopyRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString firstName = uniqueName("korvel-remote-a");
    const QString otherName = uniqueName("korvel-remote-b");
    const QString firstPath = copyProgram(dir, firstName);
    const QString otherPath = copyProgram(dir, otherName);
    ASSERT_FALSE(firstPath.isEmpty());
    ASSERT_FALSE(otherPath.isEmpty());
    const QString firstLock = userLockOf(firstName);
    const QString otherLock = userLockOf(otherName);
    ASSERT_FALSE(firstLock.isEmpty());

    auto first = std::make_unique<ProgramRun>(firstPath);
    // Waiting for the lock and not just for the process matters: a second start before this point
    // could win the lock, and the test would then see the wrong copy end.
    ASSERT_TRUE(waitFor([&] { return lockHeld(firstLock); }));
    // The lock file can be read and written by its owner alone.
    EXPECT_EQ(modeOf(firstLock), 0600u);

    {
        ProgramRun second(firstPath);
        // Nothing stops this copy from outside, so it has to end by itself. Exit code 0 means that
        // finding another copy running is not treated as an error.
        ASSERT_TRUE(second.process().waitForFinished(120000));
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process().exitCode(), 0);
        EXPECT_TRUE(second.process().readAllStandardOutput().isEmpty());
    }
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(lockHeld(firstLock));

    ProgramRun renamed(otherPath);
    // Same program and same user, yet a lock of its own, because the file name differs.
    EXPECT_TRUE(waitFor([&] { return lockHeld(otherLock); }));
    EXPECT_TRUE(renamed.running());
    EXPECT_TRUE(first->running());

    // Killed outright, the holder still lets go: nothing stale keeps the next start out.
    first->process().kill(); // SIGKILL
    ASSERT_TRUE(first->process().waitForFinished(10000));
    EXPECT_EQ(first->process().exitStatus(), QProcess::CrashExit);
    // No waiting is needed. The kernel closes the descriptors of a killed process before it can be
    // waited for, and the flock goes with them.
    EXPECT_FALSE(lockHeld(firstLock));
    // The lock file may still be on disk at this point. What counts is whether a process holds the
    // lock, not whether the file exists.
    ProgramRun again(firstPath);
    EXPECT_TRUE(waitFor([&] { return lockHeld(firstLock); }));
    EXPECT_TRUE(again.running());
}

// Starts that differ in their environment still meet at one lock: the second ends at once.
TEST(SingleInstance, DifferentEnvironmentsShareOneInstance)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString othersHome = dir.filePath(QStringLiteral("others"));
    ASSERT_EQ(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(othersHome + QStringLiteral("/.cache/korvel-remote")));
    const bool root = ::geteuid() == 0;
    // Without root the folder cannot be given away, so the last case then runs with a cache folder
    // of the user's own.
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(othersHome + QStringLiteral("/.cache/korvel-remote")).constData(),
                      kOtherUser, kOtherUser),
            0);
    }
    using Vars = ProgramRun::Variables;
    const QString xdg = QStringLiteral("XDG_RUNTIME_DIR");
    const QString homeVar = QStringLiteral("HOME");
    const QString cacheVar = QStringLiteral("XDG_CACHE_HOME");
    struct Case
    {
        const char *what;
        Vars first;
        Vars second;
    };
    const Case cases[] = {
        { "runtime folder set, then unset", Vars { { xdg, runtime }, { homeVar, home } },
            Vars { { xdg, std::nullopt }, { homeVar, home } } },
        { "home and runtime folder both unset", Vars { { xdg, std::nullopt }, { homeVar, std::nullopt } },
            Vars { { xdg, std::nullopt }, { homeVar, std::nullopt }, { cacheVar, std::nullopt } } },
        { "cache folder of another user", Vars { { xdg, std::nullopt }, { homeVar, home } },
            Vars { { xdg, std::nullopt }, { homeVar, othersHome }, { cacheVar, std::nullopt } } },
    };
    int index = 0;
    for (const Case &c : cases) {
        // A new name per case, ending in 0, 1 and 2, gives each case its own lock, so a copy from
        // one case cannot affect the next.
        const QString name = uniqueName("korvel-remote-e") + QString::number(index++);
        const QString path = copyProgram(dir, name);
        ASSERT_FALSE(path.isEmpty()) << c.what;
        ProgramRun first(path, c.first);
        // userLockOf() works with the environment of the test, while the program runs with
        // c.first. The wait can succeed only if both arrive at the same folder.
        ASSERT_TRUE(waitFor([&] { return lockHeld(userLockOf(name)); })) << c.what;
        ProgramRun second(path, c.second);
        ASSERT_TRUE(second.process().waitForFinished(120000)) << c.what;
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(second.process().exitCode(), 0) << c.what;
        EXPECT_TRUE(first.running()) << c.what;
    }
}

// A process of another user holding a lock file of this program's name, in a folder it
// can write to, until it is killed.
class OtherUsersLock
{
public:
    explicit OtherUsersLock(const QString &path)
    {
        // Encoded before the fork, so the child has just system calls left to make.
        const QByteArray file = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // The order matters: groups first, then the group ID, then the user ID. Once the user
            // ID is given up, the process no longer has the right to change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0
                || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
                ::_exit(1);
            const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            // Sent after the lock is held, so the parent's read also works as the signal that the
            // test may go on.
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(1);
            // The child must not return from the constructor, or a second copy of the test run
            // would continue. It stays here with its lock until the destructor kills it; its error
            // paths leave with _exit for the same reason.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its write end, so if the child gives up, the read returns 0
        // instead of waiting, and m_locked stays false.
        m_locked = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~OtherUsersLock()
    {
        // Killing the child frees its lock, and waiting for it leaves no zombie behind.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

// Another user's lock in a folder the environment names is never this program's lock.
TEST(SingleInstance, AnotherUsersLockNeverKeepsTheProgramFromStarting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    struct Case
    {
        const char *what;
        mode_t mode;
        uid_t owner;
    };
    // Runtime folders handed to the program that another user can write to.
    const Case cases[] = {
        { "shared sticky folder", 01777, 0 },
        { "folder of the other user", 0700, kOtherUser },
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // QTemporaryDir creates its folder for the owner alone. The other user has to pass through
        // it to reach the runtime folder inside.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        const QString home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), c.mode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), c.owner, c.owner), 0);
        const QString name = uniqueName("korvel-remote-u");
        const QString path = copyProgram(dir, name);
        ASSERT_FALSE(path.isEmpty());

        // The foreign lock is in place before the program starts, under the very name the program
        // would use if it accepted this runtime folder.
        OtherUsersLock other(runtime + QLatin1Char('/') + SingleInstanceGuard::lockFileName(name));
        ASSERT_TRUE(other.locked()) << c.what;
        ProgramRun run(path, { { QStringLiteral("XDG_RUNTIME_DIR"), runtime }, { QStringLiteral("HOME"), home } });
        // Worked out from the test's own environment, so it lies outside the temporary runtime
        // folder. The program must take this lock although its environment names the other folder.
        const QString ownLock = userLockOf(name);
        EXPECT_TRUE(waitFor([&] { return lockHeld(ownLock); })) << c.what;
        EXPECT_TRUE(run.running()) << c.what;
    }
}

} // namespace
