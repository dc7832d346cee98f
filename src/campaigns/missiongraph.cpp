#include "campaigns/missiongraph.h"

#include "campaigns/layoutprotocol.h"
#include "lua/helperprocess.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRowGap = 44;
constexpr double kColumnGap = 26;
// Our own layout's longest row; the missions no link reaches fill rows of this many.
constexpr int kMaxRow = 16;

HelperProgram &layoutPath()
{
    static HelperProgram path;
    return path;
}

// Runs the layout process on the graph; the positions are set only when it answers in time.
LayoutOutcome runLayoutProcess(MissionGraph &graph, int deadlineMs, const std::atomic_bool *stop)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    auto msLeft = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };
    // The checker's ceilings: the time a little beyond the deadline, which ends it first.
    const HelperCeilings ceilings{HelperAddressSpaceBytes, unsigned(std::max(0, deadlineMs) / 1000) + 2};
    HelperProcess process;
    int error = 0;
    if (!process.start(QFile::encodeName(layoutProgram()).toStdString(), ceilings, error))
        return LayoutOutcome::Failed;
    // The window draws the labels itself and the boxes have a fixed size: Graphviz gets none,
    // so it never looks for a font once the layout process is sandboxed.
    MissionGraph unlabelled;
    unlabelled.nodes = graph.nodes;
    for (MissionGraph::Node &node : unlabelled.nodes)
        node.label.clear();
    unlabelled.arrows = graph.arrows;
    const QByteArray request = LayoutProtocol::encodeRequest(unlabelled);
    if (!process.write(request.constData(), size_t(request.size()), std::max(0, msLeft())))
        return process.hasEnded() ? LayoutOutcome::Failed : LayoutOutcome::TimedOut;
    std::string reply;
    const auto payloadSize = [](const char *header) { return LayoutProtocol::payloadSize(header); };
    const auto stopped = [stop] { return stop && stop->load(); };
    switch (process.readMessage(reply, size_t(LayoutProtocol::HeaderBytes), payloadSize, deadline, stopped)) {
    case HelperProcess::Reply::Whole:
        break;
    case HelperProcess::Reply::Stopped:
        return LayoutOutcome::Stopped;
    case HelperProcess::Reply::Timeout:
        return LayoutOutcome::TimedOut;
    case HelperProcess::Reply::End:
    case HelperProcess::Reply::Damaged:
        return LayoutOutcome::Failed;
    }
    if (!LayoutProtocol::decodeReply(QByteArray::fromRawData(reply.data() + LayoutProtocol::HeaderBytes,
                                                             qsizetype(reply.size()) - LayoutProtocol::HeaderBytes),
                                     graph))
        return LayoutOutcome::Failed;
    return LayoutOutcome::Graphviz;
}

// Where the line from a box's centre towards a point leaves the box.
QPointF borderPoint(const QPointF &center, const QSizeF &size, const QPointF &towards)
{
    const QPointF d = towards - center;
    if (qFuzzyIsNull(d.x()) && qFuzzyIsNull(d.y()))
        return center;
    const double sx = qFuzzyIsNull(d.x()) ? 1e300 : size.width() / 2 / std::abs(d.x());
    const double sy = qFuzzyIsNull(d.y()) ? 1e300 : size.height() / 2 / std::abs(d.y());
    return center + d * std::min(sx, sy);
}

} // namespace

MissionGraph missionGraph(const CampaignReport &report)
{
    MissionGraph graph;
    for (int i = 0; i < report.missions.size(); ++i) {
        const CampaignMission &mission = report.missions[i];
        MissionGraph::Node node;
        node.name = mission.name;
        node.type = mission.fields.value(QStringLiteral("Typ")).toInt();
        node.marked = report.hasFindings(mission.name);
        node.first = i == report.first;
        graph.nodes.append(node);
    }
    for (const CampaignFinding &finding : report.findings) {
        if (finding.kind != CampaignFinding::Kind::Unreachable)
            continue;
        for (MissionGraph::Node &node : graph.nodes) {
            if (node.name == finding.mission)
                node.reachable = false;
        }
    }
    QHash<QString, int> missing;
    for (const CampaignLink &link : report.links) {
        MissionGraph::Arrow arrow;
        arrow.from = link.from;
        arrow.which = link.which;
        arrow.to = link.to;
        if (link.to < 0) {
            arrow.broken = true;
            // One node stands for each missing folder, however many links name it.
            if (!missing.contains(link.target)) {
                MissionGraph::Node node;
                node.name = link.target;
                node.exists = false;
                missing.insert(link.target, int(graph.nodes.size()));
                graph.nodes.append(node);
            }
            arrow.to = missing.value(link.target);
        }
        graph.arrows.append(arrow);
    }
    return graph;
}

void setLayoutProgram(const QString &path)
{
    layoutPath().set(QFile::encodeName(path).toStdString());
}

QString layoutProgram()
{
    return QFile::decodeName(layoutPath().path().c_str());
}

LayoutOutcome layOutMissionGraph(MissionGraph &graph, int deadlineMs, const std::atomic_bool *stop)
{
    const LayoutOutcome outcome = runLayoutProcess(graph, deadlineMs, stop);
    if (outcome != LayoutOutcome::Graphviz)
        rankMissionGraph(graph);
    return outcome;
}

void rankMissionGraph(MissionGraph &graph)
{
    const int count = int(graph.nodes.size());
    QList<QList<int>> next(count);
    for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows))
        next[arrow.from].append(arrow.to);
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (graph.nodes[i].first)
            first = i;
    }
    // Breadth first from the first mission: a mission's row is its distance.
    QList<int> rank(count, -1);
    QList<QList<int>> rows;
    if (count > 0) {
        rank[first] = 0;
        rows.append(QList<int>{first});
        for (int r = 0; r < rows.size(); ++r) {
            QList<int> row;
            for (int from : std::as_const(rows[r])) {
                for (int to : std::as_const(next[from])) {
                    if (rank[to] < 0) {
                        rank[to] = r + 1;
                        row.append(to);
                    }
                }
            }
            if (!row.isEmpty())
                rows.append(row);
        }
    }
    QList<int> unreached;
    for (int i = 0; i < count; ++i) {
        if (rank[i] < 0)
            unreached.append(i);
    }
    for (int i = 0; i < unreached.size(); i += kMaxRow)
        rows.append(unreached.mid(i, kMaxRow));

    double widest = 0;
    QList<double> widths;
    for (const QList<int> &row : std::as_const(rows)) {
        double width = -kColumnGap;
        for (int n : row)
            width += graph.nodes[n].size.width() + kColumnGap;
        widths.append(width);
        widest = std::max(widest, width);
    }
    double y = 0;
    for (int r = 0; r < rows.size(); ++r) {
        double height = 0;
        for (int n : std::as_const(rows[r]))
            height = std::max(height, graph.nodes[n].size.height());
        double x = (widest - widths[r]) / 2;
        for (int n : std::as_const(rows[r])) {
            const QSizeF size = graph.nodes[n].size;
            graph.nodes[n].center = QPointF(x + size.width() / 2, y + height / 2);
            x += size.width() + kColumnGap;
        }
        y += height + kRowGap;
    }
    graph.bounds = QRectF(0, 0, widest, std::max(0.0, y - kRowGap));

    for (MissionGraph::Arrow &arrow : graph.arrows) {
        const MissionGraph::Node &from = graph.nodes[arrow.from];
        const MissionGraph::Node &to = graph.nodes[arrow.to];
        QPointF start, end;
        if (arrow.from == arrow.to) {
            // A loop on the right side of the box.
            const QPointF right(from.center.x() + from.size.width() / 2, from.center.y());
            start = right - QPointF(0, from.size.height() / 4);
            end = right + QPointF(0, from.size.height() / 4);
            const QPointF out(from.size.height(), 0);
            arrow.path = {start, start + out - QPointF(0, 6), end + out + QPointF(0, 6), end};
        } else {
            start = borderPoint(from.center, from.size, to.center);
            end = borderPoint(to.center, to.size, from.center);
            const QPointF step = (end - start) / 3;
            arrow.path = {start, start + step, start + 2 * step, end};
        }
        arrow.tip = end;
        arrow.labelAt = (arrow.path[0] + 3 * arrow.path[1] + 3 * arrow.path[2] + arrow.path[3]) / 8;
    }
}
