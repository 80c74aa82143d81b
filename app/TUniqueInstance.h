#pragma once

#include <QObject>
#include <QString>

// Single-instance guard: the first copy of the program holds a name made of the user
// and the program file's name; a later start finds the name taken and knows another
// copy runs. Nothing is ever sent between the copies. The name is an abstract Unix
// socket address, released by the system when the holder ends, so nothing goes stale.
class TUniqueInstance : public QObject
{
    Q_OBJECT
public:
    explicit TUniqueInstance(QObject *parent = nullptr);
    ~TUniqueInstance() override;

    // Claims the identity of the running program file for this user. Returns false only
    // when another copy holds it already; when the system offers no such name at all,
    // the program runs unguarded rather than refusing to start.
    bool Claim();
    bool AnotherInstanceRunning() const { return m_anotherRunning; }

    // The identity for a program file name (without folder) and a user id.
    static QByteArray identityFor(const QString &programFileName, unsigned userId);

private:
    int m_socket = -1;
    bool m_anotherRunning = false;
};
