#pragma once

#include "campaigns/missiongraph.h"

#include <QByteArray>
#include <QGraphicsView>
#include <QImage>

class QGraphicsLineItem;
class QLineEdit;
class MissionGraphOverview;

// The mission graph drawn with Qt's graphics view: the wheel zooms at the
// pointer, a drag pans, and a double-click on a mission's node activates it.
// With the view focused, typing finds a mission by the start of its name, the
// arrow keys move along the links and Enter activates the selected mission; an
// overview in the corner shows and moves the visible part of a large graph.
class MissionGraphView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MissionGraphView(QWidget *parent = nullptr);

    // Gives the nodes the labels and sizes the view draws them in, ready for the
    // layout. Safe on a worker thread.
    static void sizeNodes(MissionGraph &graph);
    // Draws a graph that is laid out, at a zoom where its text can be read (the
    // whole graph when it fits so), centred on the mission named focus (or the first).
    void drawGraph(const MissionGraph &graph, const QString &focus = QString());
    const MissionGraph &graph() const { return m_graph; }

    void zoomToFit();
    void zoomBy(double factor);
    double zoom() const;
    // The zoom at which the smallest text of the graph is 9 pixels high.
    double readableZoom() const;
    // Centres the view on a mission's node and selects it.
    void showMission(const QString &name);
    // The selected mission; empty when none is.
    QString selectedMission() const;
    QLineEdit *findField() const { return m_find; }
    MissionGraphOverview *overview() const { return m_overview; }

    // The whole graph as an image, at twice the size of zoom 1 so it stays sharp
    // (smaller where that would make a huge image).
    QImage image();
    // That image as the bytes of a PNG file.
    QByteArray png();
    // The whole graph as drawn, as the bytes of an SVG file (zoom 1).
    QByteArray svg();

signals:
    void missionActivated(const QString &name);
    // A drag from one mission's node dropped on another's (or its own).
    void linkDragged(const QString &from, const QString &to, const QPoint &globalPos);
    // The context menu of an arrow (an index into the graph's arrows).
    void arrowMenuRequested(int arrow, const QPoint &globalPos);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addNode(int index);
    void addArrow(int index);
    // The node or arrow (by index) of the item at a point of the viewport; -1 when none.
    int nodeAt(const QPoint &pos) const;
    int arrowAt(const QPoint &pos) const;
    int selectedNode() const;
    void selectNode(int index);
    // Arrow keys: along the links (down, up) and among the alternatives of the last step (left, right).
    void followLink(int key);
    void findMission(const QString &start);
    void placeOverview();

    MissionGraph m_graph;
    QList<QGraphicsItem *> m_nodeItems; // by node index
    QList<int> m_alternatives;          // the nodes the last step down or up could have reached
    int m_dragFrom = -1;                // the node a link drag started on
    QPoint m_pressedAt;
    QGraphicsLineItem *m_dragLine = nullptr;
    QLineEdit *m_find;
    MissionGraphOverview *m_overview;
};

// The whole graph small, with the part the view shows framed; a click or a drag
// there centres the view on that point.
class MissionGraphOverview : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MissionGraphOverview(MissionGraphView &view);
    void fit();

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    MissionGraphView &m_view;
};
