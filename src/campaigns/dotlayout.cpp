#include "campaigns/dotlayout.h"

#include <graphviz/gvc.h>

namespace {

// Graphviz takes char * everywhere: the casts live here, and nothing else calls it.
class Dot
{
public:
    explicit Dot(GVC_t *context) : m_context(context), m_graph(agopen(text("missions"), Agdirected, nullptr)) {}

    ~Dot()
    {
        if (m_laidOut)
            gvFreeLayout(m_context, m_graph);
        agclose(m_graph);
    }

    // A copy would share the two pointers and free them a second time.
    Dot(const Dot &) = delete;
    Dot &operator=(const Dot &) = delete;

    void setGraph(const char *name, const QByteArray &value) { set(m_graph, name, value); }
    void setNodes(const char *name, const QByteArray &value)
    {
        // Sets the default for the whole graph, which a node uses unless it is given its own
        // value.
        agattr(m_graph, AGNODE, text(name), text(value.constData()));
    }

    Agnode_t *node(const QByteArray &name) { return agnode(m_graph, text(name.constData()), 1); }
    Agedge_t *edge(Agnode_t *from, Agnode_t *to, const QByteArray &key)
    {
        // The key tells apart several edges between the same two nodes; with equal keys the second
        // call would return the first edge instead of a new one.
        return agedge(m_graph, from, to, text(key.constData()), 1);
    }

    template <typename Object> static void set(Object *object, const char *name, const QByteArray &value)
    {
        // Declares the attribute with an empty default if the graph does not know it yet, so no
        // separate declaration is needed before setting it.
        agsafeset(object, text(name), text(value.constData()), text(""));
    }

    bool layOut()
    {
        m_laidOut = gvLayout(m_context, m_graph, "dot") == 0;
        return m_laidOut;
    }

    double top() const { return GD_bb(m_graph).UR.y; }
    QRectF bounds() const
    {
        // The box is given in flipped coordinates, where the top edge is 0. With LL.y = 0 and UR.y
        // = 200, a point at y = 50 lands at 150 and the height is 200.
        const boxf box = GD_bb(m_graph);
        return QRectF(box.LL.x, 0, box.UR.x - box.LL.x, box.UR.y - box.LL.y);
    }

private:
    static char *text(const char *value) { return const_cast<char *>(value); }

    GVC_t *m_context;
    Agraph_t *m_graph;
    bool m_laidOut = false;
};

QByteArray inches(double points)
{
    // Graphviz reads node width and height in inches at 72 points each: 90 points become "1.2500".
    return QByteArray::number(points / 72.0, 'f', 4);
}

// Graphviz's limits, measured on 255 missions linked to the next and back to
// the half of their number (the worst of the shapes tried): the defaults took
// 15 minutes, these under a second. Crossing minimisation and network simplex
// stop early; curved splines around thousands of virtual nodes cost seconds,
// so a large graph gets straight arrows.
constexpr const char *kSettings[][2] = {
    {"rankdir", "TB"},    {"nodesep", "0.35"}, {"ranksep", "0.6"},
    {"nslimit", "0.5"},   {"nslimit1", "0.5"}, {"mclimit", "0.05"},
    {"searchsize", "30"},
};
constexpr int kMaxCurvedItems = 250; // nodes and arrows

// The point halfway along a spline: the middle segment's middle, or the point
// where two segments meet.
QPointF middleOf(const QList<QPointF> &path)
{
    // A path of n cubic segments has 3n + 1 points, as neighbours share an end: 4 points make one
    // segment, 7 two, 10 three. Fewer than 4 give the first point, or (0, 0) for an empty path.
    const int segments = int(path.size() - 1) / 3;
    if (segments == 0)
        return path.value(0);
    const int s = segments / 2;
    // With two segments s is 1 and path[3] is the shared end; with three, s is also 1 and the
    // curve through points 3 to 6 is halved below.
    if (segments % 2 == 0)
        return path[3 * s];
    const QPointF &p0 = path[3 * s], &p1 = path[3 * s + 1], &p2 = path[3 * s + 2], &p3 = path[3 * s + 3];
    // The cubic Bézier formula at t = 1/2, where the four points weigh 1, 3, 3 and 1 eighths.
    return (p0 + 3 * p1 + 3 * p2 + p3) / 8;
}

} // namespace

QByteArray graphvizLabel(const QStringList &lines)
{
    QByteArrayList escaped;
    // Backslashes are doubled before joining; doubling them afterwards would also break the
    // separators put between the lines.
    for (const QString &line : lines)
        escaped << line.toUtf8().replace('\\', "\\\\");
    return escaped.join("\\n");
}

QList<std::pair<QByteArray, QByteArray>> dotGraphSettings(const MissionGraph &graph)
{
    QList<std::pair<QByteArray, QByteArray>> settings;
    for (const auto &[name, value] : kSettings)
        settings.append(std::make_pair(QByteArray(name), QByteArray(value)));
    const bool curved = graph.nodes.size() + graph.arrows.size() <= kMaxCurvedItems;
    settings.append(std::make_pair(QByteArray("splines"), QByteArray(curved ? "true" : "line")));
    return settings;
}

DotLayout::DotLayout() : m_context(gvContext())
{
    // Two missions and a link, a label among them: what a real layout asks of Graphviz's
    // plugins and fonts is loaded now.
    MissionGraph small;
    small.nodes.resize(2);
    for (MissionGraph::Node &node : small.nodes)
        node.size = QSizeF(120, 40);
    small.nodes[0].label = QStringList{QStringLiteral("M00"), QStringLiteral("Zażółć")};
    small.arrows.resize(1);
    small.arrows[0].to = 1;
    m_ready = layOut(small);
}

DotLayout::~DotLayout()
{
    gvFreeContext(m_context);
}

bool DotLayout::layOut(MissionGraph &graph)
{
    Dot dot(m_context);
    for (const auto &[name, value] : dotGraphSettings(graph))
        dot.setGraph(name.constData(), value);
    dot.setNodes("shape", "box");
    dot.setNodes("fixedsize", "true");
    dot.setNodes("fontname", "Liberation Sans");
    dot.setNodes("fontsize", "10");
    QList<Agnode_t *> nodes;
    for (int i = 0; i < graph.nodes.size(); ++i) {
        const MissionGraph::Node &node = graph.nodes[i];
        Agnode_t *n = dot.node("n" + QByteArray::number(i));
        Dot::set(n, "width", inches(node.size.width()));
        Dot::set(n, "height", inches(node.size.height()));
        Dot::set(n, "label", graphvizLabel(node.label));
        nodes.append(n);
    }
    QList<Agedge_t *> edges;
    for (int i = 0; i < graph.arrows.size(); ++i) {
        const MissionGraph::Arrow &arrow = graph.arrows[i];
        edges.append(dot.edge(nodes[arrow.from], nodes[arrow.to], "e" + QByteArray::number(i)));
        if (!arrow.ranks)
            Dot::set(edges.last(), "constraint", "false");
    }
    if (!dot.layOut())
        return false;
    const double top = dot.top();
    auto flip = [top](pointf p) { return QPointF(p.x, top - p.y); };
    graph.bounds = dot.bounds();
    for (int i = 0; i < graph.nodes.size(); ++i)
        graph.nodes[i].center = flip(ND_coord(nodes[i]));
    for (int i = 0; i < graph.arrows.size(); ++i) {
        MissionGraph::Arrow &arrow = graph.arrows[i];
        arrow.path.clear();
        const splines *spline = ED_spl(edges[i]);
        if (spline && spline->size > 0) {
            const bezier &curve = spline->list[0];
            for (int p = 0; p < curve.size; ++p)
                arrow.path.append(flip(curve.list[p]));
            arrow.tip = curve.eflag ? flip(curve.ep) : arrow.path.last();
        }
        arrow.labelAt = middleOf(arrow.path);
    }
    return true;
}
