// SPDX-License-Identifier: MIT
#include "core/terminal/LinkMessaging.h"

#include "korvel_link.h"
#include "korvel_link_ext.h"

#include <vector>

QString ReadServerSlot(std::int32_t slot, bool reset)
{
    const std::int32_t size = GetServerParamSizeString(slot);
    if (size <= 0)
        return QString();
    std::vector<char> buffer(std::size_t(size) + 256, '\0');
    GetServerParamString(slot, buffer.data());
    const QString text = QString::fromLatin1(buffer.data()); // up to the first NUL
    if (reset)
        ResetServerParamString(slot);
    return text;
}

bool SendMessageToTarget(std::int32_t slot, const QString &text)
{
    if (!CheckTargetServerRunning())
        return false;
    // Up to the first NUL, as the link carries texts.
    const QByteArray bytes = text.toLatin1();
    const std::size_t length = qstrnlen(bytes.constData(), std::size_t(bytes.size()));
    return KorvelLinkClientPost(slot, bytes.constData(), std::uint32_t(length)) == 1;
}

bool SendMessageToID(std::int32_t id, std::int32_t slot, const QString &text)
{
    SetClientID(id);
    return SendMessageToTarget(slot, text);
}
