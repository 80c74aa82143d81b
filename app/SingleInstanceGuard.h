// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

// Single-instance guard: the first copy of the program holds an exclusive lock on a file
// named after the program file, in a folder only this user can write to; a later start
// finds the lock taken and knows another copy runs. Nothing is ever sent between the
// copies. The system releases the lock when the holder ends, however it ends, so nothing
// goes stale, and no other user can hold the lock in this user's place.
// On Windows the identity is a named mutex in the session's namespace, its name made of
// the user's security identifier and the program file's name (platform/SingleInstanceGuard_win.cpp).
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstanceGuard(QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // Claims the identity of the running program file for this user. Returns false only
    // when another copy holds it already; when no private folder or lock is available,
    // the program runs unguarded rather than refusing to start.
    bool claim();
    bool anotherInstanceRunning() const { return m_anotherRunning; }

    // The folder for the lock files: $XDG_RUNTIME_DIR when it is a folder of this user
    // that no one else can write to, else korvel-remote in the user's cache folder
    // ($XDG_CACHE_HOME, or ~/.cache), created private. Empty when neither is usable.
    static QString lockDirectory();
    // The lock file of a program file name (without folder) inside lockDirectory().
    static QString lockFileName(const QString &programFileName);

    // Windows: the name of the per-user mutex for a program file name (without folder).
    static QString mutexName(const QString &userSid, const QString &programFileName);

private:
    int m_lockFd = -1;
    void *m_mutex = nullptr; // Windows
    bool m_anotherRunning = false;
};
