#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The language server's wire: JSON-RPC 2.0 messages, each a UTF-8 JSON body behind a
// "Content-Length" header.

// The error codes the server answers with.
namespace LspErrorCode {
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;
constexpr int ServerNotInitialized = -32002;
constexpr int RequestFailed = -32803;
} // namespace LspErrorCode

// Cuts the client's byte stream into message bodies. A header it cannot read is reported once,
// and reading goes on at the next "Content-Length" header, so a broken or oversized message
// costs only itself. Holds at most one message's bytes.
class LspFrameReader
{
public:
    static constexpr qsizetype MaxBodyBytes = 64 * 1024 * 1024;
    static constexpr qsizetype MaxHeaderBytes = 8 * 1024;

    struct Frame
    {
        QByteArray body;
        QString fault; // why the bytes that stood here are no message; empty for a message
    };

    void append(const QByteArray &bytes);
    // The next message or fault, nothing while more bytes are needed.
    std::optional<Frame> next();
    // What is held for a message not yet whole.
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    // Drops the bytes up to the next header that may start a message, at from or after it.
    void skipToNextHeader(qsizetype from);

    QByteArray m_buffer;
    qsizetype m_bodyBytes = -1; // of the message whose header has been read
    bool m_skipping = false;    // looking for the next header after a fault
};

// A message as its frame.
QByteArray lspFrame(const QJsonObject &message);

QJsonObject lspResponse(const QJsonValue &id, const QJsonValue &result);
QJsonObject lspErrorResponse(const QJsonValue &id, int code, const QString &message);
QJsonObject lspNotification(const QString &method, const QJsonValue &params);
