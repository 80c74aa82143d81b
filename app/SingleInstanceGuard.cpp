// SPDX-License-Identifier: MIT
#include "app/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kLockPrefix[] = "korvel-instance-";
constexpr char kLockSuffix[] = ".lock";
// File names longer than this are replaced by their hash, to stay within NAME_MAX.
constexpr qsizetype kMaxPlainName = 200;

// A folder in which only this user can create, replace or remove files: a real folder
// (not a link to one), owned by the user, not writable by the group or by others.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info
    {
    };
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates the folder (and its parents) for this user only. An existing folder of the user
// is made private; one of another user, or a link, is refused.
QString privateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).path());
        ::mkdir(native.constData(), 0700);
    }
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
        ::chmod(native.constData(), 0700);
    return isPrivateFolder(native) ? path : QString();
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("singleInstanceGuard"));
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstanceGuard::lockDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(QFile::encodeName(runtime)))
        return runtime;

    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return {};
        cache = home + QStringLiteral("/.cache");
    }
    return privateFolder(cache + QStringLiteral("/korvel-remote"));
}

QString SingleInstanceGuard::lockFileName(const QString &programFileName)
{
    QString name = programFileName;
    if (name.toUtf8().size() > kMaxPlainName)
        name = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    return QLatin1String(kLockPrefix) + name + QLatin1String(kLockSuffix);
}

bool SingleInstanceGuard::claim()
{
    if (m_lockFd >= 0)
        return true;
    const QString folder = lockDirectory();
    if (folder.isEmpty())
        return true; // no private folder: run rather than refuse to start
    const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + lockFileName(fileName));

    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    // The lock belongs to the open file and goes with the process however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        m_anotherRunning = taken;
        return !taken;
    }
    m_lockFd = fd;
    return true;
}
