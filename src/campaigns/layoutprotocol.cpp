#include "campaigns/layoutprotocol.h"

#include <QDataStream>
#include <QIODevice>

namespace LayoutProtocol {

namespace {

constexpr quint32 kTag = 0x47574c31; // "GWL1"

} // namespace

QByteArray encodeRequest(const MissionGraph &graph)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << qint32(graph.nodes.size());
    for (const MissionGraph::Node &node : graph.nodes)
        out << node.size << node.label;
    out << qint32(graph.arrows.size());
    for (const MissionGraph::Arrow &arrow : graph.arrows)
        out << qint32(arrow.from) << qint32(arrow.to) << qint32(arrow.which) << arrow.ranks;
    return MessageFrame::framed(kTag, payload);
}

QByteArray encodeReply(const MissionGraph &graph)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << graph.bounds << qint32(graph.nodes.size());
    for (const MissionGraph::Node &node : graph.nodes)
        out << node.center;
    out << qint32(graph.arrows.size());
    for (const MissionGraph::Arrow &arrow : graph.arrows)
        out << arrow.path << arrow.tip << arrow.labelAt;
    return MessageFrame::framed(kTag, payload);
}

qint64 payloadSize(const char *header)
{
    return MessageFrame::payloadSize(kTag, header, MaxMessageBytes);
}

bool decodeRequest(const QByteArray &payload, MissionGraph &graph)
{
    QDataStream in(payload);
    qint32 nodes = 0;
    in >> nodes;
    if (nodes < 0 || nodes > payload.size())
        return false;
    graph.nodes.resize(nodes);
    for (MissionGraph::Node &node : graph.nodes)
        in >> node.size >> node.label;
    qint32 arrows = 0;
    in >> arrows;
    if (arrows < 0 || arrows > payload.size())
        return false;
    graph.arrows.resize(arrows);
    for (MissionGraph::Arrow &arrow : graph.arrows) {
        qint32 from = 0, to = 0, which = 0;
        bool ranks = true;
        in >> from >> to >> which >> ranks;
        if (from < 0 || from >= nodes || to < 0 || to >= nodes)
            return false;
        arrow.from = from;
        arrow.to = to;
        arrow.which = which;
        arrow.ranks = ranks;
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

bool decodeReply(const QByteArray &payload, MissionGraph &graph)
{
    QDataStream in(payload);
    QRectF bounds;
    qint32 nodes = 0;
    in >> bounds >> nodes;
    if (nodes != graph.nodes.size())
        return false;
    QList<QPointF> centers(nodes);
    for (QPointF &center : centers)
        in >> center;
    qint32 arrows = 0;
    in >> arrows;
    if (arrows != graph.arrows.size())
        return false;
    QList<MissionGraph::Arrow> placed = graph.arrows;
    for (MissionGraph::Arrow &arrow : placed)
        in >> arrow.path >> arrow.tip >> arrow.labelAt;
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    graph.bounds = bounds;
    for (int i = 0; i < nodes; ++i)
        graph.nodes[i].center = centers[i];
    graph.arrows = placed;
    return true;
}

} // namespace LayoutProtocol
