// SPDX-License-Identifier: MIT
#include "app/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kLockPrefix[] = "korvel-instance-";
constexpr char kLockSuffix[] = ".lock";
// File names longer than this are replaced by their hash, to stay within NAME_MAX.
constexpr qsizetype kMaxPlainName = 200;

enum class Ownership
{
    Missing,
    Private, // a real folder of the user that no one else can write to
    OwnButOpen, // the user's folder, writable by others
    Foreign, // another user's, or not a folder (a link, a file)
};

Ownership ownershipOf(const QByteArray &path)
{
    struct stat info
    {
    };
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? Ownership::Missing : Ownership::Foreign;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return Ownership::Foreign;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 ? Ownership::Private : Ownership::OwnButOpen;
}

QString homeOfUser()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    struct passwd entry
    {
    };
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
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

QString SingleInstanceGuard::userRuntimeFolder()
{
    return QStringLiteral("/run/user/") + QString::number(::geteuid());
}

QString SingleInstanceGuard::userFallbackFolder()
{
    const QString home = homeOfUser();
    if (!QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home) + QStringLiteral("/.cache/korvel-remote");
}

SingleInstanceGuard::Place SingleInstanceGuard::lockPlace()
{
    return lockPlaceIn(userRuntimeFolder(), userFallbackFolder());
}

SingleInstanceGuard::Place SingleInstanceGuard::lockPlaceIn(const QString &runtimeFolder, const QString &fallbackFolder)
{
    if (QDir::isAbsolutePath(runtimeFolder) && ownershipOf(QFile::encodeName(runtimeFolder)) == Ownership::Private)
        return { runtimeFolder, {} };
    if (!QDir::isAbsolutePath(fallbackFolder))
        return { {}, QStringLiteral("this user has no home folder for the lock") };

    const QByteArray native = QFile::encodeName(fallbackFolder);
    if (ownershipOf(native) == Ownership::Missing) {
        QDir().mkpath(QFileInfo(fallbackFolder).path());
        ::mkdir(native.constData(), 0700);
    }
    switch (ownershipOf(native)) {
    case Ownership::Private: return { fallbackFolder, {} };
    case Ownership::OwnButOpen:
        if (::chmod(native.constData(), 0700) == 0)
            return { fallbackFolder, {} };
        return { {}, fallbackFolder + QStringLiteral(" cannot be made private") };
    case Ownership::Foreign: return { {}, fallbackFolder + QStringLiteral(" is not a folder of this user"), true };
    case Ownership::Missing: break;
    }
    return { {}, fallbackFolder + QStringLiteral(" cannot be created") };
}

QString SingleInstanceGuard::lockFileName(const QString &programFileName)
{
    QString name = programFileName;
    if (name.toUtf8().size() > kMaxPlainName)
        name = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    return QLatin1String(kLockPrefix) + name + QLatin1String(kLockSuffix);
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim()
{
    if (m_lockFd >= 0)
        return Claim::Claimed;
    const Place place = lockPlace();
    if (place.folder.isEmpty()) {
        m_problem = place.problem;
        return place.unsafe ? Claim::Unsafe : Claim::Unguarded;
    }
    const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QByteArray path = QFile::encodeName(place.folder + QLatin1Char('/') + lockFileName(fileName));

    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_problem = QFile::decodeName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(errno));
        return Claim::Unguarded;
    }
    // The lock belongs to the open file and goes with the process however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        m_anotherRunning = taken;
        if (!taken)
            m_problem = QFile::decodeName(path) + QStringLiteral(": the lock cannot be taken");
        return taken ? Claim::Taken : Claim::Unguarded;
    }
    m_lockFd = fd;
    return Claim::Claimed;
}
