/*
 * Takes JSON-RPC messages out of a byte stream and builds the ones that go back. Bytes gather in
 * one buffer through append(), and next() is called until it gives nothing. Each call reads a
 * header off the front and then the body it promised, or reports a fault and moves on to the next
 * header. Between calls the buffer, the awaited body length and the skipping flag hold the place,
 * so a message may arrive in pieces of any size.
 */
#include "app/lspprotocol.h"

#include "app/lsptexts.h"

#include <QJsonDocument>

namespace {

const QByteArray kLengthHeader = "content-length";
const QByteArray kHeaderEnd = "\r\n\r\n";
// Where a message may begin, as every client writes it.
const QByteArray kMessageStart = "Content-Length:";

// The body's length from the header block; -1 when the block does not give one plainly.
qint64 bodyLength(const QByteArray &header, QString &fault)
{
    qint64 length = -1;
    for (const QByteArray &line : header.split('\n')) {
        const QByteArray field = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype colon = field.indexOf(':');
        if (colon <= 0) {
            fault = LspTexts::MalformedHeader;
            return -1;
        }
        if (field.left(colon).trimmed().toLower() != kLengthHeader)
            continue;
        const QByteArray value = field.mid(colon + 1).trimmed();
        // Eighteen digits fit a qint64, so the conversion below cannot overflow. The digit test
        // also refuses a sign.
        bool ok = value.size() <= 18 && !value.isEmpty();
        for (const char c : value)
            ok = ok && c >= '0' && c <= '9';
        // A length already set means a second Content-Length line, and that is refused even when
        // both agree.
        if (!ok || length >= 0) {
            fault = LspTexts::MalformedLength;
            return -1;
        }
        length = value.toLongLong();
    }
    if (length < 0)
        fault = LspTexts::NoLength;
    return length;
}

} // namespace

void LspFrameReader::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

void LspFrameReader::skipToNextHeader(qsizetype from)
{
    // When no marker is found, 14 bytes stay at most, one less than the marker's 15, so a marker
    // cut in two by a read is still found when the rest arrives.
    const qsizetype at = m_buffer.indexOf(kMessageStart, from);
    if (at >= 0) {
        m_buffer.remove(0, at);
        m_skipping = false;
        return;
    }
    // The start of a header may be on its way.
    m_buffer.remove(0, std::max<qsizetype>(0, m_buffer.size() - kMessageStart.size() + 1));
    m_skipping = true;
}

std::optional<LspFrameReader::Frame> LspFrameReader::next()
{
    if (m_skipping) {
        skipToNextHeader(0);
        if (m_skipping)
            return std::nullopt;
    }
    if (m_bodyBytes < 0) {
        const qsizetype end = m_buffer.indexOf(kHeaderEnd);
        if (end < 0 || end > MaxHeaderBytes) {
            // The end mark's four bytes are allowed on top, so a header of exactly MaxHeaderBytes
            // is not refused while its end mark is still arriving.
            if (end < 0 && m_buffer.size() <= MaxHeaderBytes + kHeaderEnd.size())
                return std::nullopt;
            // The search starts at 1 because the bad header may itself begin with the marker: from
            // 0 it would be found again and the same fault reported without end.
            skipToNextHeader(1);
            return Frame{{}, LspTexts::HeaderTooLong};
        }
        QString fault;
        const qint64 length = bodyLength(m_buffer.left(end), fault);
        if (length > MaxBodyBytes)
            fault = LspTexts::MessageTooLarge.arg(length).arg(MaxBodyBytes);
        if (!fault.isEmpty()) {
            skipToNextHeader(1);
            return Frame{{}, fault};
        }
        m_buffer.remove(0, end + kHeaderEnd.size());
        m_bodyBytes = length;
    }
    // m_bodyBytes stays set here, so the next call goes straight to waiting for the body and does
    // not look for a header inside it.
    if (m_buffer.size() < m_bodyBytes)
        return std::nullopt;
    Frame frame{m_buffer.left(m_bodyBytes), QString()};
    m_buffer.remove(0, m_bodyBytes);
    m_bodyBytes = -1;
    // A message of its own size: the buffer gives its room back.
    if (m_buffer.isEmpty())
        m_buffer = QByteArray();
    return frame;
}

QByteArray lspFrame(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // The length counts the body's UTF-8 bytes, not its characters.
    return "Content-Length: " + QByteArray::number(body.size()) + kHeaderEnd + body;
}

QJsonObject lspResponse(const QJsonValue &id, const QJsonValue &result)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
            {QStringLiteral("result"), result}};
}

QJsonObject lspErrorResponse(const QJsonValue &id, int code, const QString &message)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}};
}

QJsonObject lspNotification(const QString &method, const QJsonValue &params)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("method"), method},
            {QStringLiteral("params"), params}};
}
