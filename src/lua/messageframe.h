#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <string>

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

// Appends fixed-size numbers (big-endian) and sized runs of bytes or UTF-16 code units to one
// buffer: a message is written once, without a stream device or a conversion between.
class Writer
{
public:
    explicit Writer(std::string &out) : m_out(out) {}

    template<typename T>
    void number(T value)
    {
        char bytes[sizeof(T)];
        qToBigEndian(value, bytes);
        m_out.append(bytes, sizeof bytes);
    }
    void real(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        number(bits);
    }
    void bytes(const QByteArray &value)
    {
        number(quint32(value.size()));
        m_out.append(value.constData(), size_t(value.size()));
    }
    // Both ends are the same build on the same machine: the code units go as they lie in memory.
    void text(const QString &value)
    {
        number(quint32(value.size()));
        m_out.append(reinterpret_cast<const char *>(value.constData()), size_t(value.size()) * sizeof(QChar));
    }

private:
    std::string &m_out;
};

// Reads what Writer wrote from bytes another process sent. Every read is checked against the
// payload's end, and every count against the bytes its entries need, before anything is made
// to hold them; once one read fails all later ones do.
class Reader
{
public:
    Reader(const char *data, qsizetype size) : m_at(data), m_end(data + size) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_end; }
    void fail() { m_ok = false; }

    template<typename T>
    T number()
    {
        if (!take(qsizetype(sizeof(T))))
            return T();
        return qFromBigEndian<T>(m_at - sizeof(T));
    }
    double real()
    {
        const quint64 bits = number<quint64>();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QByteArray bytes()
    {
        const quint32 size = number<quint32>();
        if (!take(qsizetype(size)))
            return QByteArray();
        return QByteArray(m_at - size, qsizetype(size));
    }
    QString text()
    {
        const quint32 size = number<quint32>();
        if (size > quint32(m_end - m_at) / sizeof(QChar) || !take(qsizetype(size * sizeof(QChar)))) {
            m_ok = false;
            return QString();
        }
        QString value(qsizetype(size), Qt::Uninitialized);
        std::memcpy(value.data(), m_at - size * sizeof(QChar), size * sizeof(QChar));
        return value;
    }
    // A count of entries that each take at least minBytes, so a damaged one cannot make a
    // list grow past the payload.
    quint32 count(qsizetype minBytes)
    {
        const quint32 n = number<quint32>();
        if (m_ok && qsizetype(n) > (m_end - m_at) / minBytes)
            m_ok = false;
        return m_ok ? n : 0;
    }

private:
    bool take(qsizetype size)
    {
        if (!m_ok || size < 0 || size > m_end - m_at) {
            m_ok = false;
            return false;
        }
        m_at += size;
        return true;
    }

    const char *m_at;
    const char *m_end;
    bool m_ok = true;
};

} // namespace MessageFrame
