#include "app/TUniqueInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr char kPrefix[] = "korvel-remote-instance/";
}

TUniqueInstance::TUniqueInstance(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("UniqueInstance1"));
}

TUniqueInstance::~TUniqueInstance()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

QByteArray TUniqueInstance::identityFor(const QString &programFileName, unsigned userId)
{
    QByteArray identity = kPrefix + QByteArray::number(userId) + '/' + programFileName.toUtf8();
    // An abstract address holds at most 107 bytes after its leading zero byte.
    constexpr qsizetype maxLength = sizeof(sockaddr_un::sun_path) - 1;
    if (identity.size() > maxLength) {
        identity = kPrefix + QByteArray::number(userId) + '/'
            + QCryptographicHash::hash(programFileName.toUtf8(), QCryptographicHash::Sha256).toHex();
    }
    return identity;
}

bool TUniqueInstance::Claim()
{
    if (m_socket >= 0)
        return true;
    const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QByteArray identity = identityFor(fileName, unsigned(::getuid()));

    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace: no file on disk.
    std::memcpy(address.sun_path + 1, identity.constData(), size_t(identity.size()));
    const auto addressLength = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(identity.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // no guard available: run rather than refuse to start
    // Bound but never listening: the name marks this copy, and no one can connect to it.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), addressLength) != 0) {
        const bool taken = errno == EADDRINUSE;
        ::close(fd);
        m_anotherRunning = taken;
        return !taken;
    }
    m_socket = fd;
    return true;
}
