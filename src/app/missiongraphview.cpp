/*
 * Shows a mission graph in a zoomable, pannable view, with a small second view of the same scene
 * in its lower right corner. Keys, mouse and the find field all come down to a node index, which
 * selects a box; outward, missions are told by name through signals, and the graph itself is not
 * changed here. Indices kept between events (the drag's start, the linking start, the arrow-key
 * alternatives) count into the graph now drawn, so drawGraph and updateGraph drop them before
 * handing a new one to the scene. Whatever changes the zoom or the view's size must end in
 * placeOverview, while scrolling only repaints the small view.
 */
#include "app/missiongraphview.h"

#include "app/apptexts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsLineItem>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

namespace {

constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 8;
// In screen pixels: the smallest text of the graph must reach this height to count as readable.
constexpr double kMinTextPixels = 9;
constexpr QSize kOverviewSize(220, 160);
constexpr int kOverviewMargin = 8;

} // namespace

MissionGraphView::MissionGraphView(QWidget *parent)
    : QGraphicsView(parent), m_scene(new MissionGraphScene(this)), m_find(new QLineEdit(this)), m_overview(nullptr)
{
    setScene(m_scene);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A large graph has tens of thousands of items: each sets its own pen, brush, font and hints,
    // so the painter's state need not be saved around each.
    setOptimizationFlags(DontSavePainterState | DontAdjustForAntialiasing);
    setDragMode(ScrollHandDrag);
    // Makes the scale in zoomBy keep the scene point under the cursor in place.
    setTransformationAnchor(AnchorUnderMouse);
    setBackgroundBrush(Qt::white);
    setFocusPolicy(Qt::StrongFocus);

    m_find->setObjectName(QStringLiteral("FindMission"));
    m_find->setPlaceholderText(AppTexts::FindMissionPlaceholder);
    m_find->setFixedWidth(200);
    m_find->hide();
    m_find->installEventFilter(this);
    // textEdited comes only from the user's typing, not from setText, so keyPressEvent searches
    // for the first character itself.
    connect(m_find, &QLineEdit::textEdited, this, &MissionGraphView::findMission);
    // The focus comes back first: hiding the focused field would pass it on to the next widget.
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        setFocus();
        m_find->hide();
    });
    // Made after setScene, because its constructor takes over this view's scene.
    m_overview = new MissionGraphOverview(*this);
    m_overview->hide();
}

// Starts afresh on a graph: all of it when its text is readable at that zoom, else a readable zoom
// centred on one mission. updateGraph is the gentler way, which leaves zoom and scroll position
// alone.
void MissionGraphView::drawGraph(const MissionGraph &graph, const QString &focus)
{
    m_alternatives.clear();
    // Only forgotten, since setGraph replaces what is drawn; updateGraph keeps items and has to
    // delete the line itself.
    m_dragLine = nullptr;
    m_dragFrom = -1;
    stopLinking();
    m_scene->setGraph(graph);
    m_overview->fit();
    zoomToFit();
    if (zoom() >= readableZoom())
        return;
    // Fitted, the names could not be read: readable text, on the mission the user works on.
    setTransform(QTransform::fromScale(readableZoom(), readableZoom()));
    int shown = -1;
    // The focus mission wins wherever it stands, and a first mission only fills in. With a first
    // mission at 0 and the focus at 5, shown goes 0, then 5; with the focus at 2 and a first
    // mission at 4, it stays 2.
    for (int i = 0; i < graph.nodes.size(); ++i) {
        if (graph.nodes[i].name == focus || (shown < 0 && graph.nodes[i].first))
            shown = i;
    }
    // With neither found, node 0 is taken; in an empty graph nodeItem gives null and selectNode
    // does nothing more.
    selectNode(std::max(shown, 0));
    // zoomToFit placed the overview for the fitted zoom, where it may have been hidden; the larger
    // zoom needs it placed again.
    placeOverview();
}

void MissionGraphView::updateGraph(const MissionGraph &graph)
{
    // Remembered by name and read before the scene takes the new graph, as an index holds only for
    // the old one.
    const QString selected = selectedMission();
    delete m_dragLine;
    m_dragLine = nullptr;
    m_dragFrom = -1;
    stopLinking();
    m_alternatives.clear();
    m_scene->updateGraph(graph);
    for (int i = 0; i < graph.nodes.size(); ++i) {
        if (graph.nodes[i].name == selected)
            m_scene->nodeItem(i)->setSelected(true);
    }
    m_overview->fit();
    placeOverview();
}

void MissionGraphView::zoomToFit()
{
    // Again once the scroll bars of the zoom before have gone (they go on a posted
    // layout request), to fit the viewport without them.
    fitInView(sceneRect(), Qt::KeepAspectRatio);
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    fitInView(sceneRect(), Qt::KeepAspectRatio);
    // A small graph is not blown up beyond its natural size.
    if (zoom() > 1)
        setTransform(QTransform());
    placeOverview();
}

// The zoom at which the smallest font is kMinTextPixels high: were that font 12 pixels, 9 / 12 =
// 0.75. The fonts must be sized in pixels, as QFont gives -1 as the pixel size of one set in
// points.
double MissionGraphView::readableZoom() const
{
    double smallest = 1e9;
    for (const QFont &font : MissionGraphScene::fonts())
        smallest = std::min(smallest, double(font.pixelSize()));
    return kMinTextPixels / smallest;
}

double MissionGraphView::zoom() const
{
    // The horizontal scale stands for both axes, because every transform set here scales them
    // alike and none rotates.
    return transform().m11();
}

void MissionGraphView::zoomBy(double factor)
{
    // The target is limited first, then turned back into a ratio, since scale() multiplies what is
    // there. At zoom 6 a factor of 2 asks for 12, is held to 8, and scales by 8 / 6.
    const double target = std::clamp(zoom() * factor, kMinZoom, kMaxZoom);
    scale(target / zoom(), target / zoom());
    placeOverview();
}

void MissionGraphView::showMission(const QString &name)
{
    for (int i = 0; i < graph().nodes.size(); ++i) {
        if (graph().nodes[i].name == name) {
            selectNode(i);
            return;
        }
    }
    scene()->clearSelection();
}

QString MissionGraphView::selectedMission() const
{
    const int index = selectedNode();
    return index < 0 ? QString() : graph().nodes[index].name;
}

int MissionGraphView::selectedNode() const
{
    const QList<QGraphicsItem *> selected = m_scene->selectedItems();
    return selected.isEmpty() ? -1 : m_scene->nodeOf(selected.first());
}

// An index outside the graph just clears the selection. m_alternatives is left alone, since
// followLink steps through it with this method.
void MissionGraphView::selectNode(int index)
{
    m_scene->clearSelection();
    QGraphicsItem *item = m_scene->nodeItem(index);
    if (!item)
        return;
    item->setSelected(true);
    centerOn(item);
}

// Down and Up go to the first mission linked from or to the selected one and keep all of them as
// alternatives; Left and Right then go round those. With nothing selected, any of the four keys
// selects a first mission, or node 0 if none is marked so.
void MissionGraphView::followLink(int key)
{
    const int current = selectedNode();
    if (current < 0) {
        int first = 0;
        for (int i = 0; i < graph().nodes.size(); ++i) {
            if (graph().nodes[i].first)
                first = i;
        }
        selectNode(first);
        return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        QList<int> reached;
        for (const MissionGraph::Arrow &arrow : graph().arrows) {
            const int from = key == Qt::Key_Down ? arrow.from : arrow.to;
            const int to = key == Qt::Key_Down ? arrow.to : arrow.from;
            // Several links to the same mission count once, or Left and Right would stop at it
            // twice.
            if (from == current && !reached.contains(to))
                reached.append(to);
        }
        if (reached.isEmpty())
            return;
        m_alternatives = reached;
        selectNode(reached.first());
        return;
    }
    // A selection made some other way is usually not among the alternatives, and then Left and
    // Right do nothing.
    const qsizetype at = m_alternatives.indexOf(current);
    if (at < 0 || m_alternatives.size() < 2)
        return;
    // Left is a step of size - 1, which avoids a negative remainder: among three, from position 0,
    // (0 + 2) % 3 = 2, the last.
    const qsizetype step = key == Qt::Key_Right ? 1 : m_alternatives.size() - 1;
    selectNode(m_alternatives[(at + step) % m_alternatives.size()]);
}

// Takes the first mission in node order whose name begins with the text, in either case. Without a
// match the selection and the zoom stay as they are.
void MissionGraphView::findMission(const QString &start)
{
    if (start.isEmpty())
        return;
    for (int i = 0; i < graph().nodes.size(); ++i) {
        if (graph().nodes[i].name.startsWith(start, Qt::CaseInsensitive)) {
            // A mission found is one to read: zoomed in far enough for its label.
            if (zoom() < readableZoom())
                setTransform(QTransform::fromScale(readableZoom(), readableZoom()));
            selectNode(i);
            placeOverview();
            return;
        }
    }
}

// Shows the overview only when part of the graph is out of sight and there is room for it, and
// sizes it to the graph's shape.
void MissionGraphView::placeOverview()
{
    const QSizeF scene = sceneRect().size();
    // In the view's own coordinates, not the viewport's, because the overview is a child of the
    // view.
    const QRect area = viewport()->geometry();
    const QRect shown = mapFromScene(sceneRect()).boundingRect();
    // A third of the view at most, so it never hides what it points to.
    const QSizeF room = QSizeF(kOverviewSize).boundedTo(QSizeF(area.size()) / 3);
    // Two pixels of slack keep rounding after a fit from counting as out of sight. A viewport 110
    // wide leaves 110 / 3, under 40, so no overview.
    if (viewport()->rect().adjusted(-2, -2, 2, 2).contains(shown) || scene.isEmpty() || room.width() < 40
        || room.height() < 40) {
        m_overview->hide();
        return;
    }
    // A very long graph would shrink to a sliver: 10000 x 200 in a room of 200 x 100 gives 200 x
    // 4, raised to 200 x 24.
    const QSize size = scene.scaled(room, Qt::KeepAspectRatio).toSize().expandedTo(QSize(24, 24));
    // Shown first: a hidden view's viewport takes its new size only later, and the fit needs it.
    m_overview->show();
    m_overview->setGeometry(QRect(area.bottomRight() - QPoint(size.width() + kOverviewMargin, size.height() + kOverviewMargin), size));
    m_overview->fit();
    m_overview->viewport()->update();
}

void MissionGraphView::wheelEvent(QWheelEvent *event)
{
    // A power makes equal turns equal ratios, so turning back undoes a zoom within the limits. A
    // usual notch of 120 gives 1.0015^120, about 1.2.
    zoomBy(qPow(1.0015, event->angleDelta().y()));
    event->accept();
}

void MissionGraphView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && m_linkFrom >= 0) {
        stopLinking();
        event->accept();
        return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Right) {
        followLink(key);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QString name = selectedMission();
        if (!name.isEmpty())
            emit missionActivated(name);
        event->accept();
        return;
    }
    // Typing a printable character opens the find field with it; the focus moves there, so the
    // next ones go straight into the field. Ctrl and Alt combinations are left to the base class.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_find->move(viewport()->geometry().topLeft() + QPoint(kOverviewMargin, kOverviewMargin));
        m_find->setText(text);
        m_find->show();
        m_find->raise();
        m_find->setFocus();
        findMission(text);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

bool MissionGraphView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_find && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            setFocus();
            m_find->hide();
            return true;
        }
    }
    // Going elsewhere, by a click for instance, closes the field too.
    if (watched == m_find && event->type() == QEvent::FocusOut)
        m_find->hide();
    return QGraphicsView::eventFilter(watched, event);
}

void MissionGraphView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    placeOverview();
}

void MissionGraphView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // The overview's frame marks the part in view, which has just moved.
    m_overview->viewport()->update();
}

int MissionGraphView::nodeAt(const QPoint &pos) const
{
    // items() lists the topmost first; those that draw no node are passed over.
    for (QGraphicsItem *item : items(pos)) {
        const int index = m_scene->nodeOf(item);
        if (index >= 0)
            return index;
    }
    return -1;
}

int MissionGraphView::arrowAt(const QPoint &pos) const
{
    // A few pixels around the point: an arrow is a thin line.
    for (QGraphicsItem *item : items(QRect(pos - QPoint(3, 3), QSize(7, 7)))) {
        const int index = m_scene->arrowOf(item);
        if (index >= 0)
            return index;
    }
    return -1;
}

// Begins linking by click: the next left press on a node ends it with linkDragged. A link being
// drawn is dropped first, which also resets m_linkFrom, so an unknown name leaves linking off.
void MissionGraphView::startLinking(const QString &from)
{
    stopLinking();
    for (int i = 0; i < graph().nodes.size(); ++i) {
        if (graph().nodes[i].name == from)
            m_linkFrom = i;
    }
    if (m_linkFrom < 0)
        return;
    viewport()->setCursor(Qt::CrossCursor);
    setFocus();
    emit linkingChanged(from);
}

QString MissionGraphView::linkingFrom() const
{
    return m_linkFrom < 0 ? QString() : graph().nodes.value(m_linkFrom).name;
}

void MissionGraphView::stopLinking()
{
    if (m_linkFrom < 0)
        return;
    // Cleared before the signal, so that a slot asking linkingFrom gets an empty name. The check
    // above lets callers stop without asking whether linking is on.
    m_linkFrom = -1;
    viewport()->unsetCursor();
    emit linkingChanged(QString());
}

// A drag that starts on a node draws a link; anywhere else it pans.
void MissionGraphView::mousePressEvent(QMouseEvent *event)
{
    if (m_linkFrom >= 0 && event->button() == Qt::LeftButton) {
        // Copied because stopLinking resets it. A press beside every node cancels the linking
        // without a link.
        const int from = m_linkFrom;
        const int to = nodeAt(event->position().toPoint());
        stopLinking();
        event->accept();
        if (to >= 0)
            emit linkDragged(graph().nodes[from].name, graph().nodes[to].name, event->globalPosition().toPoint());
        return;
    }
    const int node = event->button() == Qt::LeftButton ? nodeAt(event->position().toPoint()) : -1;
    if (node < 0) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // The base class does not see this press, or it would begin to pan; so the selection is made
    // by hand.
    m_dragFrom = node;
    m_pressedAt = event->position().toPoint();
    m_alternatives.clear();
    m_scene->clearSelection();
    m_scene->nodeItem(node)->setSelected(true);
    event->accept();
}

void MissionGraphView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom < 0) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Small movements of a click draw no line. Once the line exists the distance no longer
    // matters, so it follows the mouse even back to its start.
    if (!m_dragLine && (pos - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    const QLineF line(graph().nodes[m_dragFrom].center, mapToScene(pos));
    if (!m_dragLine) {
        QPen pen(QColor(0, 120, 40), 2, Qt::DashLine);
        // Keeps the line two pixels wide at any zoom.
        pen.setCosmetic(true);
        m_dragLine = scene()->addLine(line, pen);
        m_dragLine->setZValue(2);
    }
    m_dragLine->setLine(line);
    event->accept();
}

void MissionGraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragFrom < 0) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const int from = m_dragFrom;
    const bool dragged = m_dragLine != nullptr;
    // The drag is over before linkDragged goes out, so a slot that redraws the graph finds no line
    // or index left. A plain click has drawn no line and sends nothing.
    m_dragFrom = -1;
    delete m_dragLine;
    m_dragLine = nullptr;
    event->accept();
    const int to = dragged ? nodeAt(event->position().toPoint()) : -1;
    if (to >= 0)
        emit linkDragged(graph().nodes[from].name, graph().nodes[to].name, event->globalPosition().toPoint());
}

void MissionGraphView::contextMenuEvent(QContextMenuEvent *event)
{
    // The boxes lie over the arrows.
    const int node = nodeAt(event->pos());
    const int arrow = node < 0 ? arrowAt(event->pos()) : -1;
    if (node < 0 && arrow < 0) {
        QGraphicsView::contextMenuEvent(event);
        return;
    }
    event->accept();
    if (node >= 0)
        emit nodeMenuRequested(graph().nodes[node].name, event->globalPos());
    else
        emit arrowMenuRequested(arrow, event->globalPos());
}

void MissionGraphView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int node = nodeAt(event->position().toPoint());
    if (node < 0) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    emit missionActivated(graph().nodes[node].name);
    event->accept();
}

MissionGraphOverview::MissionGraphOverview(MissionGraphView &view)
    : QGraphicsView(view.scene(), &view), m_view(view)
{
    setObjectName(QStringLiteral("GraphOverview"));
    // The scene is shared, so mouse events here must not reach its items.
    setInteractive(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing);
    setBackgroundBrush(QColor(250, 250, 250));
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(AppTexts::GraphOverviewTip);
}

// The scale depends on the widget's size and the scene's, so this is called again after either
// changes.
void MissionGraphOverview::fit()
{
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void MissionGraphOverview::drawForeground(QPainter *painter, const QRectF &)
{
    // At this scale the scene's thin lines vanish: every mission is a dot of a few pixels, those with
    // errors red, with warnings amber.
    using Mark = MissionGraph::Node::Mark;
    for (const MissionGraph::Node &node : m_view.graph().nodes) {
        // A mission that does not exist is red whatever its mark.
        const QColor color = node.mark == Mark::Error || !node.exists ? QColor(200, 0, 0)
                           : node.mark == Mark::Warning            ? QColor(230, 150, 0)
                                                                   : QColor(31, 78, 156);
        QPen dot(color, 4, Qt::SolidLine, Qt::RoundCap);
        dot.setCosmetic(true);
        painter->setPen(dot);
        painter->drawPoint(node.center);
    }
    // The main view's visible part in scene coordinates, which are also the painter's here.
    const QRectF shown = m_view.mapToScene(m_view.viewport()->rect()).boundingRect();
    QPen pen(QColor(200, 0, 0), 2);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(QColor(200, 0, 0, 30));
    painter->drawRect(shown);
}

void MissionGraphOverview::mousePressEvent(QMouseEvent *event)
{
    m_view.centerOn(mapToScene(event->position().toPoint()));
    viewport()->update();
    event->accept();
}

void MissionGraphOverview::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        mousePressEvent(event);
}

void MissionGraphOverview::wheelEvent(QWheelEvent *event)
{
    // Swallowed: an ignored wheel event would go on to the parent, the main view, and zoom it.
    event->accept();
}
