/*
 * Turns a campaign report into a graph of nodes and arrows and gives both their places for
 * drawing. missionGraph builds the graph; the node sizes must be set next, since the routing and
 * the rows are computed from them. layOutMissionGraph first weighs the graph, then sends it to a
 * separate layout process, and falls back to rankMissionGraph on any outcome but Graphviz.
 * keepLayout instead carries the places of an earlier graph over by name. Arrows hold node
 * indices, so the node list must not be reordered once arrows exist.
 */
#include "campaigns/missiongraph.h"

#include "campaigns/checktexts.h"
#include "campaigns/layoutprotocol.h"
#include "lua/helperprocess.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// In points. keepLayout uses the same gaps, so its added row is spaced like the rows of
// rankMissionGraph.
constexpr double kRowGap = 44;
constexpr double kColumnGap = 26;
// Our own layout's rows hold at least this many missions, more in a large graph.
constexpr int kMinRow = 16;

// The one path that setLayoutProgram writes and runLayoutProcess reads through layoutProgram,
// created at the first call.
HelperProgram &layoutPath()
{
    static HelperProgram path;
    return path;
}

// Runs the layout process on the graph; the positions are set only when it answers in time.
LayoutOutcome runLayoutProcess(MissionGraph &graph, int deadlineMs, const std::atomic_bool *stop)
{
    // One deadline covers the start, the request and the reply together: time spent on one is
    // missing for the next. With 10,000 ms the time ceiling below becomes 10 + 2 = 12.
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    auto msLeft = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };
    // The checker's ceilings: the time a little beyond the deadline, which ends it first.
    const HelperCeilings ceilings{HelperAddressSpaceBytes, unsigned(std::max(0, deadlineMs) / 1000) + 2};
    HelperProcess process;
    int error = 0;
    if (!process.start(layoutProgram().toStdString(), ceilings, error))
        return LayoutOutcome::Failed;
    // The window draws the labels itself and the boxes have a fixed size: Graphviz gets none,
    // so it never looks for a font once the layout process is sandboxed.
    MissionGraph unlabelled;
    unlabelled.nodes = graph.nodes;
    for (MissionGraph::Node &node : unlabelled.nodes)
        node.label.clear();
    // The arrows go along with the ranks flags that prepareForGraphviz has set, so it must have
    // run before this.
    unlabelled.arrows = graph.arrows;
    const QByteArray request = LayoutProtocol::encodeRequest(unlabelled);
    // A failed write means Failed when the process is gone and TimedOut when it still runs but did
    // not take the request. Past the deadline msLeft is negative, hence the floor of 0.
    if (!process.write(request.constData(), size_t(request.size()), std::max(0, msLeft())))
        return process.hasEnded() ? LayoutOutcome::Failed : LayoutOutcome::TimedOut;
    std::string reply;
    const auto payloadSize = [](const char *header) { return LayoutProtocol::payloadSize(header); };
    // A null stop means that the caller cannot cancel.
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
    // fromRawData does not copy, so reply must outlive the decoding. The places go into graph
    // itself, not into unlabelled: both have the same nodes and arrows in the same order.
    if (!LayoutProtocol::decodeReply(QByteArray::fromRawData(reply.data() + LayoutProtocol::HeaderBytes,
                                                             qsizetype(reply.size()) - LayoutProtocol::HeaderBytes),
                                     graph))
        return LayoutOutcome::Failed;
    return LayoutOutcome::Graphviz;
}

// Where the line from a box's centre towards a point leaves the box.
QPointF borderPoint(const QPointF &center, const QSizeF &size, const QPointF &towards)
{
    // The vector d is scaled until it meets the nearer side. For a box of 100 x 40 at (0, 0) and a
    // point at (200, 40), sx = 50 / 200 = 0.25 and sy = 20 / 40 = 0.5; the smaller gives (50, 10)
    // on the right side.
    const QPointF d = towards - center;
    if (qFuzzyIsNull(d.x()) && qFuzzyIsNull(d.y()))
        return center;
    // A vector with no width never meets the left or right side: the huge factor lets the other
    // one win and avoids a division by zero.
    const double sx = qFuzzyIsNull(d.x()) ? 1e300 : size.width() / 2 / std::abs(d.x());
    const double sy = qFuzzyIsNull(d.y()) ? 1e300 : size.height() / 2 / std::abs(d.y());
    return center + d * std::min(sx, sy);
}

// A straight arrow from box to box, or a loop on the right side of a box that leads to itself.
// Arrows between the same two boxes lie on one line: each kind has its label at its own place.
void routeStraight(const MissionGraph &graph, MissionGraph::Arrow &arrow)
{
    const MissionGraph::Node &from = graph.nodes[arrow.from];
    const MissionGraph::Node &to = graph.nodes[arrow.to];
    QPointF start, end;
    if (arrow.from == arrow.to) {
        // The loop leaves a quarter of the height above the middle of the right side and returns a
        // quarter below it. With a height of 40 and that middle at (100, 50) it runs from (100,
        // 40) to (100, 60) with control points at (140, 34) and (140, 66).
        const QPointF right(from.center.x() + from.size.width() / 2, from.center.y());
        start = right - QPointF(0, from.size.height() / 4);
        end = right + QPointF(0, from.size.height() / 4);
        const QPointF out(from.size.height(), 0);
        arrow.path = {start, start + out - QPointF(0, 6), end + out + QPointF(0, 6), end};
        // The cubic Bézier curve at its halfway parameter; in the example above (130, 50), the
        // outermost point of the loop.
        arrow.labelAt = (arrow.path[0] + 3 * arrow.path[1] + 3 * arrow.path[2] + arrow.path[3]) / 8;
    } else {
        start = borderPoint(from.center, from.size, to.center);
        end = borderPoint(to.center, to.size, from.center);
        // Control points at the thirds make the cubic curve a straight line, so straight and
        // curved arrows share one path form.
        const QPointF step = (end - start) / 3;
        arrow.path = {start, start + step, start + 2 * step, end};
        const double along[] = {0.5, 0.3, 0.7};
        arrow.labelAt = start + (end - start) * along[std::clamp(arrow.which, 1, 3) - 1];
    }
    arrow.tip = end;
}

// Each node's distance through arrows from the first node; a node no arrow reaches from there
// counts from the first such node, in their order, that leads to it.
QList<int> distances(const MissionGraph &graph)
{
    const int count = int(graph.nodes.size());
    QList<QList<int>> next(count);
    for (const MissionGraph::Arrow &arrow : graph.arrows)
        next[arrow.from].append(arrow.to);
    // The first mission goes to the front whatever its index, so that distances from it are
    // settled before any other start is tried.
    QList<int> starts;
    for (int i = 0; i < count; ++i) {
        if (graph.nodes[i].first)
            starts.prepend(i);
        else
            starts.append(i);
    }
    QList<int> rank(count, -1);
    for (int start : std::as_const(starts)) {
        // Reached from an earlier start, so its distance stands. With arrows 0 to 1, 2 to 3 and 3
        // to 1, and node 0 first, the ranks are 0, 1, 0, 1: node 1 keeps its distance from node 0.
        if (rank[start] >= 0)
            continue;
        rank[start] = 0;
        QList<int> queue{start};
        // The queue grows while it is walked, so it is walked by index: an append may move its
        // elements and would break iterators.
        for (qsizetype at = 0; at < queue.size(); ++at) {
            for (int to : std::as_const(next[queue[at]])) {
                if (rank[to] < 0) {
                    rank[to] = rank[queue[at]] + 1;
                    queue.append(to);
                }
            }
        }
    }
    return rank;
}

// Tells each arrow whether it ranks the missions, and whether Graphviz would lay the graph out
// quickly: false when it is too large for it.
bool prepareForGraphviz(MissionGraph &graph)
{
    // Every node has a rank of 0 or more here, as each one is also a start.
    const QList<int> rank = distances(graph);
    qint64 crossed = 0; // the rows the arrows cross, in the rows of distance
    // An arrow from distance 0 to 5 crosses the 4 rows between, one back from 5 to 2 crosses 2,
    // and one within a row or to the next crosses none.
    for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows))
        crossed += std::max(0, std::abs(rank[arrow.to] - rank[arrow.from]) - 1);
    const qint64 items = graph.nodes.size() + graph.arrows.size();
    const bool fewRows = crossed <= 4 * graph.nodes.size();
    // With few rows only arrows to a greater distance rank, which keeps links back and sideways
    // from pulling missions out of their rows. Otherwise all arrows rank.
    for (MissionGraph::Arrow &arrow : graph.arrows)
        arrow.ranks = !fewRows || rank[arrow.to] > rank[arrow.from];
    return fewRows ? items <= MaxGraphvizItems : items + crossed <= MaxGraphvizCrossings;
}

} // namespace

MissionGraph missionGraph(const CampaignReport &report)
{
    using Mark = MissionGraph::Node::Mark;
    QHash<QString, Mark> marks;
    QSet<QString> unreachable;
    for (const CampaignFinding &finding : report.findings) {
        // A mission seen for the first time starts at Mark::None. An error overwrites whatever is
        // there and a warning only None, so the order of the findings does not matter.
        Mark &mark = marks[finding.mission];
        if (isErrorFinding(finding.kind))
            mark = Mark::Error;
        else if (mark == Mark::None)
            mark = Mark::Warning;
        if (finding.kind == CampaignFinding::Kind::Unreachable)
            unreachable.insert(finding.mission);
    }
    MissionGraph graph;
    // Nodes are added in the order of report.missions, so the mission indices in the links serve
    // as node indices unchanged. Nodes for missing folders must therefore come after them.
    for (int i = 0; i < report.missions.size(); ++i) {
        const CampaignMission &mission = report.missions[i];
        MissionGraph::Node node;
        node.name = mission.name;
        // Gives 0 when the field is absent or not a number.
        node.type = mission.fields.value(QStringLiteral("Typ")).toInt();
        node.mark = marks.value(mission.name, Mark::None);
        node.reachable = !unreachable.contains(mission.name);
        node.first = i == report.first;
        graph.nodes.append(node);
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
                // The size before the append is the index the new node gets. With 5 missions,
                // three links to a missing M09 add a single node 5, and all three arrows lead to
                // it.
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
    layoutPath().set(path.toStdString());
}

QString layoutProgram()
{
    return QString::fromStdString(layoutPath().path());
}

LayoutOutcome layOutMissionGraph(MissionGraph &graph, int deadlineMs, const std::atomic_bool *stop)
{
    // This call also sets the ranks flags that the request carries, so it cannot be skipped for a
    // graph known to be small.
    if (!prepareForGraphviz(graph)) {
        rankMissionGraph(graph);
        return LayoutOutcome::TooLarge;
    }
    const LayoutOutcome outcome = runLayoutProcess(graph, deadlineMs, stop);
    // Sets every centre, path and the bounds anew, so nothing of an unfinished layout remains.
    if (outcome != LayoutOutcome::Graphviz)
        rankMissionGraph(graph);
    return outcome;
}

QString layoutNote(LayoutOutcome outcome, const MissionGraph &graph, int deadlineMs)
{
    // The name goes into each text as the last argument, so a "%1" within a folder name is not
    // taken for a place to fill.
    QString first;
    for (const MissionGraph::Node &node : graph.nodes) {
        if (node.first)
            first = node.name;
    }
    switch (outcome) {
    case LayoutOutcome::Graphviz:
        break;
    case LayoutOutcome::Stopped:
        return CheckTexts::LayoutStopped.arg(first);
    case LayoutOutcome::TimedOut:
        return CheckTexts::LayoutTimedOut.arg(deadlineMs / 1000.0).arg(first);
    case LayoutOutcome::Failed:
        return CheckTexts::LayoutFailed.arg(first);
    case LayoutOutcome::TooLarge:
        return CheckTexts::LayoutTooLarge.arg(graph.nodes.size()).arg(graph.arrows.size()).arg(first);
    }
    return QString();
}

void rankMissionGraph(MissionGraph &graph)
{
    const int count = int(graph.nodes.size());
    QList<QList<int>> next(count);
    for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows))
        next[arrow.from].append(arrow.to);
    // Without a marked node the layout starts from node 0.
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (graph.nodes[i].first)
            first = i;
    }
    // Breadth first from the first mission: a mission's distance picks its band of rows.
    QList<int> rank(count, -1);
    QList<QList<int>> bands;
    if (count > 0) {
        rank[first] = 0;
        bands.append(QList<int>{first});
        // bands grows as it is walked: band r yields band r + 1, until one comes out empty. The
        // append waits until the loop over bands[r] has ended, because it may move the list being
        // read.
        for (int r = 0; r < bands.size(); ++r) {
            QList<int> band;
            for (int from : std::as_const(bands[r])) {
                for (int to : std::as_const(next[from])) {
                    if (rank[to] < 0) {
                        rank[to] = r + 1;
                        band.append(to);
                    }
                }
            }
            if (!band.isEmpty())
                bands.append(band);
        }
    }
    // Unlike in distances, all nodes not reached from the first share one last band, whatever
    // links them to each other.
    QList<int> unreached;
    for (int i = 0; i < count; ++i) {
        if (rank[i] < 0)
            unreached.append(i);
    }
    if (!unreached.isEmpty())
        bands.append(unreached);
    // Rows as long as make the picture about as high as it is wide.
    double width = 0, height = 0;
    for (const MissionGraph::Node &node : std::as_const(graph.nodes)) {
        width += node.size.width() + kColumnGap;
        height += node.size.height() + kRowGap;
    }
    // Rows of k nodes are about k average widths wide and count / k average heights high; both are
    // equal at k = sqrt(count * height / width), the sums' ratio being that of the averages. For
    // 400 nodes of 100 x 60, with gaps 126 x 104, that is sqrt(330.2), rounded up to 19. An empty
    // graph would divide by zero.
    const int rowLength = count == 0 ? kMinRow : std::max(kMinRow, int(std::ceil(std::sqrt(count * height / width))));
    QList<QList<int>> rows;
    for (const QList<int> &band : std::as_const(bands)) {
        // A band of 40 with a row length of 16 gives rows of 16, 16 and 8; mid stops at the band's
        // end.
        for (qsizetype i = 0; i < band.size(); i += rowLength)
            rows.append(band.mid(i, rowLength));
    }

    double widest = 0;
    QList<double> widths;
    for (const QList<int> &row : std::as_const(rows)) {
        // Starting one gap below zero leaves gaps only between boxes: three boxes of 100 give -26
        // + 3 * 126 = 352.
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
        // Centres each row under the widest one.
        double x = (widest - widths[r]) / 2;
        for (int n : std::as_const(rows[r])) {
            const QSizeF size = graph.nodes[n].size;
            graph.nodes[n].center = QPointF(x + size.width() / 2, y + height / 2);
            x += size.width() + kColumnGap;
        }
        y += height + kRowGap;
    }
    // Takes off the gap after the last row; for an empty graph that would be negative, hence the
    // floor of 0.
    graph.bounds = QRectF(0, 0, widest, std::max(0.0, y - kRowGap));
    // Only after all centres are set, as a route reads both of its ends.
    for (MissionGraph::Arrow &arrow : graph.arrows)
        routeStraight(graph, arrow);
}

void keepLayout(MissionGraph &graph, const MissionGraph &earlier)
{
    // Nodes are matched by name, since an added or removed mission shifts the indices.
    QHash<QString, QPointF> centers;
    for (const MissionGraph::Node &node : earlier.nodes)
        centers.insert(node.name, node.center);
    // Folder names hold no NUL character.
    const auto key = [](const MissionGraph &of, const MissionGraph::Arrow &arrow) {
        return of.nodes[arrow.from].name + QChar(0) + QString::number(arrow.which) + QChar(0) + of.nodes[arrow.to].name;
    };
    // Points into earlier.arrows, so that list must stay unchanged until the arrows below are
    // done.
    QHash<QString, const MissionGraph::Arrow *> paths;
    for (const MissionGraph::Arrow &arrow : earlier.arrows)
        paths.insert(key(earlier, arrow), &arrow);
    graph.bounds = earlier.bounds;
    double x = earlier.bounds.left();
    const double y = earlier.bounds.bottom() + kRowGap;
    for (MissionGraph::Node &node : graph.nodes) {
        const auto kept = centers.constFind(node.name);
        // Only the centre is taken over; the node keeps the size set in the new graph.
        if (kept != centers.cend()) {
            node.center = *kept;
            continue;
        }
        node.center = QPointF(x + node.size.width() / 2, y + node.size.height() / 2);
        x += node.size.width() + kColumnGap;
        // The bounds grow by each added box, so a row longer than the old picture widens it.
        graph.bounds = graph.bounds.united(QRectF(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size));
    }
    for (MissionGraph::Arrow &arrow : graph.arrows) {
        // Null when the earlier graph had no such link: a link turned to another mission has a new
        // key and is routed anew.
        const MissionGraph::Arrow *old = paths.value(key(graph, arrow));
        if (old) {
            arrow.path = old->path;
            arrow.tip = old->tip;
            arrow.labelAt = old->labelAt;
        } else {
            routeStraight(graph, arrow);
        }
    }
}
