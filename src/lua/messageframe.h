#pragma once

#include <QByteArray>
#include <QtEndian>

// How the editor and its helper processes frame a message: a tag naming the
// protocol and its version, the payload's size (4 bytes each, big-endian), then
// the payload. A changed tag keeps a program from reading another build's messages.
namespace MessageFrame {

constexpr qsizetype HeaderBytes = 8;

inline QByteArray framed(quint32 tag, const QByteArray &payload)
{
    QByteArray message(HeaderBytes, Qt::Uninitialized);
    qToBigEndian(tag, message.data());
    qToBigEndian(quint32(payload.size()), message.data() + 4);
    return message + payload;
}

// Frames a message built in place: its first HeaderBytes were left for the header, the
// payload follows them. Saves copying a large payload once more.
inline QByteArray framedInPlace(quint32 tag, QByteArray message)
{
    qToBigEndian(tag, message.data());
    qToBigEndian(quint32(message.size() - HeaderBytes), message.data() + 4);
    return message;
}

// The payload's size the header announces; -1 when its tag is another or the size passes limit.
inline qint64 payloadSize(quint32 tag, const char *header, qsizetype limit)
{
    if (qFromBigEndian<quint32>(header) != tag)
        return -1;
    const quint32 size = qFromBigEndian<quint32>(header + 4);
    return qint64(size) <= limit ? qint64(size) : -1;
}

} // namespace MessageFrame
