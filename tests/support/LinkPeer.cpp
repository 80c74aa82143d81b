// SPDX-License-Identifier: MIT
#include "support/LinkPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <unistd.h>

namespace {
QString unescape(const QByteArray &escaped)
{
    QByteArray out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\\' && i + 1 < escaped.size()) {
            const char n = escaped[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += c;
        }
    }
    return QString::fromLatin1(out);
}
} // namespace

LinkPeer::LinkPeer(int id)
    : m_id(id)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(KORVEL_LINK_TOOL), { QStringLiteral("listen"), QString::number(id) });
    m_process.waitForStarted(5000);
    // The tool prints one "listening" line once its endpoint accepts messages.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        m_process.waitForReadyRead(50);
        m_buffer += m_process.readAllStandardOutput();
        const qsizetype nl = m_buffer.indexOf('\n');
        if (nl >= 0) {
            const QByteArray line = m_buffer.left(nl);
            if (!line.startsWith("listening "))
                qWarning("LinkPeer %d: %s", id, line.constData()); // e.g. the ID is taken
            m_buffer.remove(0, nl + 1);
            break;
        }
    }
}

LinkPeer::~LinkPeer()
{
    m_process.kill();
    m_process.waitForFinished(2000);
}

bool LinkPeer::readFrameLine(Frame &frame)
{
    const qsizetype nl = m_buffer.indexOf('\n');
    if (nl < 0)
        return false;
    const QByteArray line = m_buffer.left(nl);
    m_buffer.remove(0, nl + 1);
    const qsizetype tab = line.indexOf('\t');
    frame.slot = line.left(tab).toInt();
    frame.text = tab < 0 ? QString() : unescape(line.mid(tab + 1));
    return true;
}

std::optional<LinkPeer::Frame> LinkPeer::next(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    Frame frame;
    for (;;) {
        m_buffer += m_process.readAllStandardOutput();
        if (readFrameLine(frame))
            return frame;
        if (timer.elapsed() >= timeoutMs)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_process.waitForReadyRead(5);
    }
}

std::optional<std::vector<LinkPeer::Frame>> LinkPeer::framesBefore(const QString &marker, int timeoutMs)
{
    std::vector<Frame> frames;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        auto frame = next(int(timeoutMs - timer.elapsed()));
        if (!frame)
            continue;
        if (frame->text == marker)
            return frames;
        frames.push_back(std::move(*frame));
    }
    return std::nullopt;
}

QStringList LinkPeer::drain(int waitMs)
{
    QStringList texts;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        if (auto frame = next(int(waitMs - timer.elapsed())))
            texts << frame->text;
    }
    return texts;
}

bool LinkPeer::send(int id, int slot, const QString &text)
{
    QProcess p;
    p.start(
        QStringLiteral(KORVEL_LINK_TOOL), { QStringLiteral("send"), QString::number(id), QString::number(slot), text });
    p.waitForFinished(5000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int uniqueEndpointId(int offset)
{
    return 10000 + int(getpid()) * 8 + offset;
}

void pumpEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
