// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

// Single-instance guard: the first copy of the program holds an exclusive lock on a file
// named after the program file, in a folder only this user can write to; a later start
// finds the lock taken and knows another copy runs. Nothing is ever sent between the
// copies. The system releases the lock when the holder ends, however it ends, so nothing
// goes stale, and no other user can hold the lock in this user's place.
//
// The folder is derived from the user, never from the environment, so every start of the
// same user meets the same lock whatever its variables say.
//
// On Windows the identity is a named mutex in the session's namespace, its name made of
// the user's security identifier and the program file's name (platform/SingleInstanceGuard_win.cpp).
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstanceGuard(QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    enum class Claim
    {
        Claimed, // this copy holds the identity
        Taken, // another copy holds it
        Unsafe, // the lock folder is not this user's own: starting could let a second copy in
        Unguarded, // no lock folder or lock at all (the program runs unguarded)
    };
    // Claims the identity of the running program file for this user.
    Claim claim();
    bool anotherInstanceRunning() const { return m_anotherRunning; }
    // Why the last claim was Unsafe or Unguarded.
    QString problem() const { return m_problem; }

    // Where the lock goes: the user's runtime folder when it exists and is the user's own
    // and private, else one fixed fallback in the user's home (from the user database),
    // created private. The folder is empty when neither can be used; the problem says why.
    struct Place
    {
        QString folder;
        QString problem;
        bool unsafe = false; // the fallback exists but is not the user's own
    };
    static Place lockPlace();
    // The same choice between two given folders (the runtime folder, the fallback).
    static Place lockPlaceIn(const QString &runtimeFolder, const QString &fallbackFolder);
    // The two folders of the running user: /run/user/<uid> and <home>/.cache/korvel-remote.
    static QString userRuntimeFolder();
    static QString userFallbackFolder();
    // The lock file of a program file name (without folder) inside the lock folder.
    static QString lockFileName(const QString &programFileName);

    // Windows: the name of the per-user mutex for a program file name (without folder).
    static QString mutexName(const QString &userSid, const QString &programFileName);

private:
    int m_lockFd = -1;
    void *m_mutex = nullptr; // Windows
    bool m_anotherRunning = false;
    QString m_problem;
};
