#pragma once

#include "campaigns/missiongraph.h"
#include "lua/messageframe.h"

#include <QByteArray>

// What the editor and the layout process say to each other: one request (the
// nodes' sizes and labels, the arrows) and one reply (positions and splines).
// Each message is a header (a tag and the payload's size, 4 bytes each) and its payload.
namespace LayoutProtocol {

constexpr qsizetype HeaderBytes = MessageFrame::HeaderBytes;
constexpr qsizetype MaxMessageBytes = 64 * 1024 * 1024;

QByteArray encodeRequest(const MissionGraph &graph);
QByteArray encodeReply(const MissionGraph &graph);

// The payload's size the header announces; -1 when it is not ours or too large.
qint64 payloadSize(const char *header);

bool decodeRequest(const QByteArray &payload, MissionGraph &graph);
// Fills in the positions of a graph with the same nodes and arrows as the request's.
bool decodeReply(const QByteArray &payload, MissionGraph &graph);

} // namespace LayoutProtocol
