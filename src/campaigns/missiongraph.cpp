#include "campaigns/missiongraph.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

#include <graphviz/gvc.h>

namespace {

// Graphviz takes char * everywhere and keeps global state: the casts and the
// lock live here, and nothing else calls it.
class Dot
{
public:
    Dot() : m_locker(&mutex()), m_context(gvContext()), m_graph(agopen(text("missions"), Agdirected, nullptr)) {}

    ~Dot()
    {
        if (m_laidOut)
            gvFreeLayout(m_context, m_graph);
        agclose(m_graph);
        gvFreeContext(m_context);
    }

    Dot(const Dot &) = delete;
    Dot &operator=(const Dot &) = delete;

    void setGraph(const char *name, const QByteArray &value) { set(m_graph, name, value); }
    void setNodes(const char *name, const QByteArray &value)
    {
        agattr(m_graph, AGNODE, text(name), text(value.constData()));
    }
    void setEdges(const char *name, const QByteArray &value)
    {
        agattr(m_graph, AGEDGE, text(name), text(value.constData()));
    }

    Agnode_t *node(const QByteArray &name) { return agnode(m_graph, text(name.constData()), 1); }
    Agedge_t *edge(Agnode_t *from, Agnode_t *to, const QByteArray &key)
    {
        return agedge(m_graph, from, to, text(key.constData()), 1);
    }

    template <typename Object> static void set(Object *object, const char *name, const QByteArray &value)
    {
        agsafeset(object, text(name), text(value.constData()), text(""));
    }

    bool layOut()
    {
        m_laidOut = gvLayout(m_context, m_graph, "dot") == 0;
        return m_laidOut;
    }

    QByteArray svg()
    {
        char *data = nullptr;
        unsigned int length = 0;
        if (!m_laidOut || gvRenderData(m_context, m_graph, "svg", &data, &length) != 0)
            return QByteArray();
        QByteArray bytes(data, qsizetype(length));
        gvFreeRenderData(data);
        return bytes;
    }

    double top() const { return GD_bb(m_graph).UR.y; }
    QRectF bounds() const
    {
        const boxf box = GD_bb(m_graph);
        return QRectF(box.LL.x, 0, box.UR.x - box.LL.x, box.UR.y - box.LL.y);
    }

private:
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
    static char *text(const char *value) { return const_cast<char *>(value); }

    QMutexLocker<QMutex> m_locker;
    GVC_t *m_context;
    Agraph_t *m_graph;
    bool m_laidOut = false;
};

QByteArray inches(double points)
{
    return QByteArray::number(points / 72.0, 'f', 4);
}

const char *arrowColor(const MissionGraph::Arrow &arrow)
{
    if (arrow.broken)
        return "#c00000";
    switch (arrow.which) {
    case 1:
        return "#1f4e9c";
    case 2:
        return "#c06000";
    default:
        return "#7030a0";
    }
}

struct Built
{
    QList<Agnode_t *> nodes;
    QList<Agedge_t *> edges;
};

// The graph in Graphviz's terms. Labels only for its own drawing (SVG): the view
// draws them itself.
Built build(Dot &dot, const MissionGraph &graph, bool withLabels)
{
    dot.setGraph("rankdir", "TB");
    dot.setGraph("nodesep", "0.35");
    dot.setGraph("ranksep", "0.6");
    dot.setNodes("shape", "box");
    dot.setNodes("fixedsize", "true");
    dot.setNodes("fontname", "Helvetica");
    dot.setNodes("fontsize", "10");
    dot.setNodes("style", "rounded,filled");
    dot.setEdges("fontname", "Liberation Sans");
    dot.setEdges("fontsize", "10");
    Built built;
    for (int i = 0; i < graph.nodes.size(); ++i) {
        const MissionGraph::Node &node = graph.nodes[i];
        Agnode_t *n = dot.node("n" + QByteArray::number(i));
        Dot::set(n, "width", inches(node.size.width()));
        Dot::set(n, "height", inches(node.size.height()));
        Dot::set(n, "label", withLabels ? node.label.join(QLatin1Char('\n')).toUtf8() : QByteArray());
        Dot::set(n, "fillcolor", !node.exists ? "#ffffff" : node.reachable ? "#e8f0fc" : "#e6e6e6");
        Dot::set(n, "color", node.marked || !node.exists ? "#c00000" : node.first ? "#007828" : "#404040");
        Dot::set(n, "penwidth", node.marked || node.first ? "2" : "1");
        if (!node.exists)
            Dot::set(n, "style", "rounded,dashed");
        built.nodes.append(n);
    }
    for (int i = 0; i < graph.arrows.size(); ++i) {
        const MissionGraph::Arrow &arrow = graph.arrows[i];
        Agedge_t *e = dot.edge(built.nodes[arrow.from], built.nodes[arrow.to], "e" + QByteArray::number(i));
        // An external label does not take part in the layout (a label does, at many times the cost).
        if (withLabels)
            Dot::set(e, "xlabel", nextMissionField(arrow.which).toUtf8());
        Dot::set(e, "color", arrowColor(arrow));
        Dot::set(e, "fontcolor", arrowColor(arrow));
        if (arrow.broken)
            Dot::set(e, "style", "dashed");
        built.edges.append(e);
    }
    return built;
}

// The point halfway along a spline: the middle segment's middle, or the point
// where two segments meet.
QPointF middleOf(const QList<QPointF> &path)
{
    const int segments = int(path.size() - 1) / 3;
    if (segments == 0)
        return path.value(0);
    const int s = segments / 2;
    if (segments % 2 == 0)
        return path[3 * s];
    const QPointF &p0 = path[3 * s], &p1 = path[3 * s + 1], &p2 = path[3 * s + 2], &p3 = path[3 * s + 3];
    return (p0 + 3 * p1 + 3 * p2 + p3) / 8;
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

void layOutMissionGraph(MissionGraph &graph)
{
    Dot dot;
    const Built built = build(dot, graph, false);
    if (!dot.layOut())
        return;
    const double top = dot.top();
    auto flip = [top](pointf p) { return QPointF(p.x, top - p.y); };
    graph.bounds = dot.bounds();
    for (int i = 0; i < graph.nodes.size(); ++i)
        graph.nodes[i].center = flip(ND_coord(built.nodes[i]));
    for (int i = 0; i < graph.arrows.size(); ++i) {
        MissionGraph::Arrow &arrow = graph.arrows[i];
        arrow.path.clear();
        const splines *spline = ED_spl(built.edges[i]);
        if (spline && spline->size > 0) {
            const bezier &curve = spline->list[0];
            for (int p = 0; p < curve.size; ++p)
                arrow.path.append(flip(curve.list[p]));
            arrow.tip = curve.eflag ? flip(curve.ep) : arrow.path.last();
        }
        arrow.labelAt = middleOf(arrow.path);
    }
}

QByteArray missionGraphSvg(const MissionGraph &graph)
{
    Dot dot;
    const Built built = build(dot, graph, true);
    for (int i = 0; i < graph.nodes.size(); ++i)
        Dot::set(built.nodes[i], "fixedsize", "false");
    if (!dot.layOut())
        return QByteArray();
    return dot.svg();
}
