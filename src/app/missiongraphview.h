#pragma once

#include "campaigns/missiongraph.h"

#include <QByteArray>
#include <QGraphicsView>
#include <QImage>

// The mission graph drawn with Qt's graphics view: the wheel zooms at the
// pointer, a drag pans, and a double-click on a mission's node activates it.
class MissionGraphView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MissionGraphView(QWidget *parent = nullptr);

    // Gives the nodes the labels and sizes the view draws them in, ready for the
    // layout. Safe on a worker thread.
    static void sizeNodes(MissionGraph &graph);
    // Draws a graph that is laid out.
    void drawGraph(const MissionGraph &graph);
    const MissionGraph &graph() const { return m_graph; }

    void zoomToFit();
    void zoomBy(double factor);
    double zoom() const;
    // Centres the view on a mission's node and selects it.
    void showMission(const QString &name);

    // The whole graph as an image, at twice the size of zoom 1 so it stays sharp
    // (smaller where that would make a huge image).
    QImage image();
    // That image as the bytes of a PNG file.
    QByteArray png();
    // The whole graph as drawn, as the bytes of an SVG file (zoom 1).
    QByteArray svg();

signals:
    void missionActivated(const QString &name);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void addNode(const MissionGraph::Node &node);
    void addArrow(const MissionGraph::Arrow &arrow);

    MissionGraph m_graph;
};
