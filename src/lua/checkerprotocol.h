#pragma once

#include "lua/luaengine.h"
#include "lua/messageframe.h"

#include <QByteArray>

// What the editor and the checker process say to each other. Each message is a
// header (a tag and the payload's size, 4 bytes each) and its payload.
namespace CheckerProtocol {

struct Request
{
    QByteArray script;
    int missionNumber = 0;
    LuaLimits limits;
};

constexpr qsizetype HeaderBytes = MessageFrame::HeaderBytes;
// A script is at most 16 MiB; the rest is room for its limits.
constexpr qsizetype MaxRequestBytes = 16 * 1024 * 1024 + 4096;
// Results, print output, their keys and the global names, bounded by the checker before they are sent.
constexpr qsizetype MaxReplyBytes = 4 * 1024 * 1024;

QByteArray encodeRequest(const Request &request);
QByteArray encodeRun(const MissionRun &run);

// The payload's size the header announces; -1 when it is not ours or larger than limit.
qint64 payloadSize(const char *header, qsizetype limit);

bool decodeRequest(const QByteArray &payload, Request &request);
bool decodeRun(const QByteArray &payload, MissionRun &run);

} // namespace CheckerProtocol
