#pragma once

#include "campaigns/missiongraph.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QString>

class QGraphicsItem;

// One line of text of the graph, as the window, the PNG and the SVG all draw it.
struct GraphText
{
    QString text;
    QFont font;
    QPointF at;        // on the baseline: the text's middle when centred, else its start
    bool centred = false;
    QColor color;
};

// The mission graph as scene items: a box per mission with its name, its type and the mark of
// its findings (a red "!" for an error, an amber "?" for warnings only), an arrow per link with its
// field's name. The window's view shows it; the PNG and the SVG are drawn from the same items and
// the same texts, with or without a window.
class MissionGraphScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit MissionGraphScene(QObject *parent = nullptr);

    // Gives the nodes the labels and sizes they are drawn in, ready for the layout. Safe on a
    // worker thread.
    static void sizeNodes(MissionGraph &graph);
    // The fonts of the graph's texts; sizes are in scene units, whatever the screen.
    static QList<QFont> fonts();
    // How a folder name is written in the graph: one line, control characters escaped.
    static QString shownName(const QString &name);
    // The badge of a mission with findings of that kind, as its box wears it, size pixels across.
    static QPixmap badge(MissionGraph::Node::Mark mark, int size);

    // Draws a graph that is laid out, replacing what was drawn.
    void setGraph(const MissionGraph &graph);
    // Draws a graph laid out by keepLayout from the one drawn: the boxes stay and take their new
    // marks, and only the arrows that changed are drawn anew.
    void updateGraph(const MissionGraph &graph);
    const MissionGraph &graph() const { return m_graph; }

    // The box of a node (by index), and the node or arrow an item draws (-1 when none).
    QGraphicsItem *nodeItem(int index) const { return m_nodes.value(index); }
    int nodeOf(const QGraphicsItem *item) const;
    int arrowOf(const QGraphicsItem *item) const;
    // Every text drawn, in scene coordinates.
    QList<GraphText> texts() const;

    // The whole graph as an image, at twice the size of zoom 1 so it stays sharp (smaller where
    // that would make a huge image).
    QImage image();
    QByteArray png();
    // The whole graph as an SVG drawing at zoom 1, titled: its boxes, arrows and texts where the
    // window draws them.
    QByteArray svg(const QString &title) const;

private:
    void addNode(int index);
    void addArrow(int index);

    MissionGraph m_graph;
    QList<QGraphicsItem *> m_nodes;  // by node index
    QList<QGraphicsItem *> m_arrows; // by arrow index; null for an arrow without a path
};
