#pragma once

#include "app/missiongraphscene.h"
#include "campaigns/missiongraph.h"

#include <QGraphicsView>

class QGraphicsLineItem;
class QLineEdit;
class MissionGraphOverview;

// The mission graph's scene in a window: the wheel zooms at the pointer, a drag
// pans, a drag from one mission to another links them, and a double-click on a
// mission's node activates it. With the view focused, typing finds a mission by
// the start of its name, the arrow keys move along the links and Enter activates
// the selected mission; an overview in the corner shows and moves the visible
// part of a large graph.
class MissionGraphView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MissionGraphView(QWidget *parent = nullptr);

    MissionGraphScene *graphScene() const { return m_scene; }
    // Draws a graph that is laid out, at a zoom where its text can be read (the
    // whole graph when it fits so), centred on the mission named focus (or the first).
    void drawGraph(const MissionGraph &graph, const QString &focus = QString());
    // Draws a graph laid out by keepLayout from the one shown, leaving zoom and place as they are.
    void updateGraph(const MissionGraph &graph);
    const MissionGraph &graph() const { return m_scene->graph(); }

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

    // Starts linking from a mission: the next click on a mission's node links to it (as a drag
    // there would), a click elsewhere or Esc gives up.
    void startLinking(const QString &from);
    // The mission a link is being made from; empty when none is.
    QString linkingFrom() const;

signals:
    void missionActivated(const QString &name);
    // A drag from one mission's node dropped on another's (or its own), or the click that ends
    // startLinking.
    void linkDragged(const QString &from, const QString &to, const QPoint &globalPos);
    // Linking started (from a mission) or ended (from empty).
    void linkingChanged(const QString &from);
    // The context menu of a mission's node, and of an arrow (an index into the graph's arrows).
    void nodeMenuRequested(const QString &mission, const QPoint &globalPos);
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
    void stopLinking();
    // The node or arrow (by index) of the item at a point of the viewport; -1 when none.
    int nodeAt(const QPoint &pos) const;
    int arrowAt(const QPoint &pos) const;
    int selectedNode() const;
    void selectNode(int index);
    // Arrow keys: along the links (down, up) and among the alternatives of the last step (left, right).
    void followLink(int key);
    void findMission(const QString &start);
    void placeOverview();

    MissionGraphScene *m_scene;
    QList<int> m_alternatives;          // the nodes the last step down or up could have reached
    int m_dragFrom = -1;                // the node a link drag started on
    int m_linkFrom = -1;                // the node startLinking links from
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
