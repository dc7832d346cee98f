/*
 * Writes and reads the payloads of the request and the reply as bare values in a fixed order, with
 * a count before each list. Nothing in a payload names its fields, so an encoder and its decoder
 * must change together, and the least sizes below with them. The reply leaves out labels, sizes
 * and the arrows' ends: its positions belong to the nodes and arrows by index, so decodeReply
 * needs the graph the request was made from. Both decoders fill local lists first and touch the
 * caller's graph only when the whole payload has proved good.
 */
#include "campaigns/layoutprotocol.h"

#include <string>

namespace LayoutProtocol {

namespace {

// Changed with every change of the messages, so an editor never reads a layout process of another build.
constexpr quint32 kTag = 0x47574c32; // "GWL2"

// The least each entry of a list takes, so that a count can be checked against what follows it.
constexpr qsizetype kNodeBytes = 2 * 8 + 4;   // its size, its label's line count
constexpr qsizetype kLineBytes = 4;           // an empty line
constexpr qsizetype kArrowBytes = 4 * 4;      // from, to, which, ranks
constexpr qsizetype kPointBytes = 2 * 8;
// Comes to 4 + 2 * 16 = 36. A least size above what encodeReply writes for the smallest entry
// would turn good messages down.
constexpr qsizetype kPlacedArrowBytes = 4 + 2 * kPointBytes; // an empty path, its tip and its label's place

void point(MessageFrame::Writer &out, const QPointF &p)
{
    out.real(p.x());
    out.real(p.y());
}

QPointF point(MessageFrame::Reader &in)
{
    // Read on its own line because C++ leaves the order of a call's arguments open; two reads in
    // one call could swap x and y.
    const double x = in.real();
    return QPointF(x, in.real());
}

QByteArray framed(const std::string &payload)
{
    return MessageFrame::framed(kTag, QByteArray(payload.data(), qsizetype(payload.size())));
}

} // namespace

QByteArray encodeRequest(const MissionGraph &graph)
{
    std::string payload;
    MessageFrame::Writer out(payload);
    out.number(quint32(graph.nodes.size()));
    for (const MissionGraph::Node &node : graph.nodes) {
        out.real(node.size.width());
        out.real(node.size.height());
        out.number(quint32(node.label.size()));
        for (const QString &line : node.label)
            out.text(line);
    }
    out.number(quint32(graph.arrows.size()));
    for (const MissionGraph::Arrow &arrow : graph.arrows) {
        out.number(qint32(arrow.from));
        out.number(qint32(arrow.to));
        out.number(qint32(arrow.which));
        // Sent as a whole 32-bit number, 0 or 1; decodeRequest refuses any other value.
        out.number(quint32(arrow.ranks ? 1 : 0));
    }
    return framed(payload);
}

QByteArray encodeReply(const MissionGraph &graph)
{
    std::string payload;
    MessageFrame::Writer out(payload);
    out.real(graph.bounds.x());
    out.real(graph.bounds.y());
    out.real(graph.bounds.width());
    out.real(graph.bounds.height());
    out.number(quint32(graph.nodes.size()));
    for (const MissionGraph::Node &node : graph.nodes)
        point(out, node.center);
    out.number(quint32(graph.arrows.size()));
    for (const MissionGraph::Arrow &arrow : graph.arrows) {
        out.number(quint32(arrow.path.size()));
        for (const QPointF &p : arrow.path)
            point(out, p);
        point(out, arrow.tip);
        point(out, arrow.labelAt);
    }
    return framed(payload);
}

qint64 payloadSize(const char *header)
{
    return MessageFrame::payloadSize(kTag, header, MaxMessageBytes);
}

bool decodeRequest(const QByteArray &payload, MissionGraph &graph)
{
    MessageFrame::Reader in(payload.constData(), payload.size());
    // A node takes at least 20 bytes, so with 100 bytes left no more than 5 can follow. This
    // bounds the count before reserve uses it.
    const quint32 nodes = in.count(kNodeBytes);
    QList<MissionGraph::Node> read;
    read.reserve(qsizetype(nodes));
    for (quint32 i = 0; i < nodes && in.ok(); ++i) {
        MissionGraph::Node node;
        const double width = in.real();
        node.size = QSizeF(width, in.real());
        const quint32 lines = in.count(kLineBytes);
        node.label.reserve(qsizetype(lines));
        for (quint32 l = 0; l < lines && in.ok(); ++l)
            node.label.append(in.text());
        read.append(node);
    }
    const quint32 arrows = in.count(kArrowBytes);
    QList<MissionGraph::Arrow> links;
    links.reserve(qsizetype(arrows));
    for (quint32 i = 0; i < arrows && in.ok(); ++i) {
        MissionGraph::Arrow arrow;
        arrow.from = in.number<qint32>();
        arrow.to = in.number<qint32>();
        arrow.which = in.number<qint32>();
        const quint32 ranks = in.number<quint32>();
        if (ranks > 1)
            return false;
        arrow.ranks = ranks == 1;
        // Both ends must be indexes of the nodes read above: with 3 nodes, 0 to 2 pass. A graph
        // without nodes can have no arrows.
        if (arrow.from < 0 || quint32(arrow.from) >= nodes || arrow.to < 0 || quint32(arrow.to) >= nodes)
            return false;
        links.append(arrow);
    }
    // Bytes left over are refused too, as they mean the two sides disagree about the message.
    if (!in.ok() || !in.atEnd())
        return false;
    graph.nodes = std::move(read);
    graph.arrows = std::move(links);
    return true;
}

bool decodeReply(const QByteArray &payload, MissionGraph &graph)
{
    MessageFrame::Reader in(payload.constData(), payload.size());
    const double x = in.real();
    const double y = in.real();
    const double width = in.real();
    const QRectF bounds(x, y, width, in.real());
    // The count must equal the caller's before the loop below, which runs over the caller's nodes
    // and doesn't test ok itself. A read that fails there is caught by the test after it.
    if (in.count(kPointBytes) != quint32(graph.nodes.size()) || !in.ok())
        return false;
    QList<QPointF> centers;
    centers.reserve(graph.nodes.size());
    for (qsizetype i = 0; i < graph.nodes.size(); ++i)
        centers.append(point(in));
    if (in.count(kPlacedArrowBytes) != quint32(graph.arrows.size()) || !in.ok())
        return false;
    // Starts from a copy so that from, to, which and ranks stay as the caller has them; only the
    // path, the tip and the label's place are replaced.
    QList<MissionGraph::Arrow> placed = graph.arrows;
    for (MissionGraph::Arrow &arrow : placed) {
        const quint32 points = in.count(kPointBytes);
        arrow.path.clear();
        arrow.path.reserve(qsizetype(points));
        for (quint32 p = 0; p < points && in.ok(); ++p)
            arrow.path.append(point(in));
        arrow.tip = point(in);
        arrow.labelAt = point(in);
    }
    if (!in.ok() || !in.atEnd())
        return false;
    // Nothing can fail from here on, so the graph gets the whole layout or, after a refusal above,
    // keeps its old one.
    graph.bounds = bounds;
    for (qsizetype i = 0; i < graph.nodes.size(); ++i)
        graph.nodes[i].center = centers[i];
    graph.arrows = placed;
    return true;
}

} // namespace LayoutProtocol
