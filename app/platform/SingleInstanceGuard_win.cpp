// SPDX-License-Identifier: MIT
// Windows: the first copy of a program file creates a named mutex in the session's own
// namespace (Local\), its name made of the user's security identifier and the program
// file's name; a later start finds it already there. The system removes the mutex when
// the last handle goes, however the holder ends, so nothing goes stale.
#include "app/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <vector>

#include <windows.h>
// after windows.h
#include <sddl.h>

namespace {

// Kernel object names are limited to MAX_PATH characters: long file names go in hashed.
constexpr qsizetype kMaxPlainName = 160;

// The security identifier of the user running this process ("S-1-5-21-..."), or "".
QString currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return QString();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> buffer(size);
    QString sid;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        wchar_t *text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return sid;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("singleInstanceGuard"));
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

// The lock folders are a POSIX matter: Windows names the identity in the session's object
// namespace instead.
SingleInstanceGuard::Place SingleInstanceGuard::lockPlace()
{
    return {};
}

SingleInstanceGuard::Place SingleInstanceGuard::lockPlaceIn(const QString &, const QString &)
{
    return {};
}

QString SingleInstanceGuard::userRuntimeFolder()
{
    return QString();
}

QString SingleInstanceGuard::userFallbackFolder()
{
    return QString();
}

QString SingleInstanceGuard::lockFileName(const QString &programFileName)
{
    return programFileName;
}

QString SingleInstanceGuard::mutexName(const QString &userSid, const QString &programFileName)
{
    // File names on Windows ignore case: KORVEL-REMOTE.EXE is the same program file.
    QString name = programFileName.toLower();
    if (name.size() > kMaxPlainName)
        name = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    return QStringLiteral("Local\\korvel-instance-%1-%2").arg(userSid, name);
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim()
{
    if (m_mutex)
        return Claim::Claimed;
    const QString sid = currentUserSid();
    if (sid.isEmpty()) {
        m_problem = QStringLiteral("the user's security identifier is unknown");
        return Claim::Unguarded; // no identity: run rather than refuse to start
    }
    const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const std::wstring name = mutexName(sid, fileName).toStdWString();

    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = GetLastError();
    if (mutex && error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        m_anotherRunning = true;
        return Claim::Taken;
    }
    if (!mutex) {
        // Held by a copy of this user running with other rights: it is running all the same.
        m_anotherRunning = error == ERROR_ACCESS_DENIED;
        if (m_anotherRunning)
            return Claim::Taken;
        m_problem = QStringLiteral("the instance mutex cannot be created");
        return Claim::Unguarded;
    }
    m_mutex = mutex;
    return Claim::Claimed;
}
