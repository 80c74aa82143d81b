// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>
#include <optional>
#include <vector>

// A second process on the link, for tests: `korvel-link listen ID` in a child process.
// It records every frame that reaches the endpoint ID, so tests observe messages as
// they really leave through the link.
class LinkPeer
{
public:
    struct Frame
    {
        int slot = 0;
        QString text;
    };

    explicit LinkPeer(int id);
    ~LinkPeer();
    LinkPeer(const LinkPeer &) = delete;
    LinkPeer &operator=(const LinkPeer &) = delete;

    int id() const { return m_id; }
    // Waits for the next frame; processes Qt events meanwhile (timers of the windows run).
    std::optional<Frame> next(int timeoutMs = 2000);
    // Texts of every frame that arrives within the time given.
    QStringList drain(int waitMs = 300);
    // Every frame before the one whose text is the marker, or nullopt when the marker does not
    // arrive in time. Messages leave in order, so a marker sent after an action proves that
    // whatever the action sent has arrived, and that nothing else did.
    std::optional<std::vector<Frame>> framesBefore(const QString &marker, int timeoutMs = 5000);

    // Sends one frame to an endpoint with `korvel-link send`; true when it was delivered.
    static bool send(int id, int slot, const QString &text);

private:
    bool readFrameLine(Frame &frame);

    int m_id;
    QProcess m_process;
    QByteArray m_buffer;
};

// An endpoint ID that no other test process uses at the same time; offsets 0 to 7 give
// this process distinct IDs.
int uniqueEndpointId(int offset = 0);

// Processes Qt events for the given time.
void pumpEvents(int ms);
