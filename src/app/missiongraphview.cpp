/*
 * Draws a laid-out mission graph as scene items and turns mouse and keyboard input into selection,
 * movement along the links and signals. The order is sizeNodes, then the layout, then drawGraph,
 * which copies the graph and rebuilds the scene from it. A node's index is the same in
 * m_graph.nodes and m_nodeItems, while an arrow's index travels in its items' data, so hits on
 * items lead back to the graph. The overview is a second view on the same scene: changes of zoom
 * or size go through placeOverview, and scrolling repaints it.
 */
#include "app/missiongraphview.h"

#include "app/apptexts.h"
#include "wizard/missiontypes.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QGraphicsLineItem>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPainter>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <QtMath>

namespace {

constexpr double kPadding = 8;
constexpr double kMaxCaptionWidth = 190;
constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 8;
constexpr int kNameKey = 0;
constexpr int kArrowKey = 1; // the arrow's index plus one, on its path, head and label
constexpr double kMinTextPixels = 9;
constexpr QSize kOverviewSize(220, 160);
constexpr int kOverviewMargin = 8;
constexpr double kMaxImagePixels = 40e6;
constexpr double kMaxImageSide = 16000;

QFont nameFont()
{
    QFont font;
    font.setPointSizeF(9.5);
    font.setBold(true);
    return font;
}

QFont captionFont()
{
    QFont font;
    font.setPointSizeF(8.5);
    return font;
}

// In scene units, the points Graphviz measured the label in.
QFont labelFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    return font;
}

QColor arrowColor(const MissionGraph::Arrow &arrow)
{
    // A broken arrow is red whichever field it comes from.
    if (arrow.broken)
        return QColor(192, 0, 0);
    switch (arrow.which) {
    case 1:
        return QColor(31, 78, 156);
    case 2:
        return QColor(192, 96, 0);
    default:
        return QColor(112, 48, 160);
    }
}

// The node's second line: its type, or why there is none.
QString captionOf(const MissionGraph::Node &node)
{
    // Tested before the type, so a node without a folder never shows a type caption.
    if (!node.exists)
        return AppTexts::MissingFolderNode;
    const QString caption = MissionTypeCaption(node.type);
    return caption.isEmpty() ? AppTexts::UnknownTypeNode : caption;
}

QGraphicsSimpleTextItem *addText(QGraphicsItem *parent, const QString &text, const QFont &font, const QColor &color)
{
    // With a parent, the item is placed in the parent's coordinates and deleted with it. With
    // none, the caller must add it to the scene, as addArrow does.
    auto *item = new QGraphicsSimpleTextItem(text, parent);
    item->setFont(font);
    item->setBrush(color);
    return item;
}

} // namespace

MissionGraphView::MissionGraphView(QWidget *parent)
    : QGraphicsView(parent), m_find(new QLineEdit(this)), m_overview(nullptr)
{
    // The scene has to exist before the overview is built below, as the overview's constructor
    // takes it from this view.
    setScene(new QGraphicsScene(this));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setDragMode(ScrollHandDrag);
    setTransformationAnchor(AnchorUnderMouse);
    setBackgroundBrush(Qt::white);
    setFocusPolicy(Qt::StrongFocus);

    m_find->setObjectName(QStringLiteral("FindMission"));
    m_find->setPlaceholderText(AppTexts::FindMissionPlaceholder);
    m_find->setFixedWidth(200);
    m_find->hide();
    m_find->installEventFilter(this);
    // textEdited reports typing only, not setText, so keyPressEvent searches for the first
    // character itself.
    connect(m_find, &QLineEdit::textEdited, this, &MissionGraphView::findMission);
    // The focus comes back first: hiding the focused field would pass it on to the next widget.
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        setFocus();
        m_find->hide();
    });
    m_overview = new MissionGraphOverview(*this);
    m_overview->hide();
}

// Only the caption is shortened; a long name widens its node. A caption of 190 over a shorter name
// gives a width of 190 + 2 * 8 = 206, and short texts still get 70. The fonts must be the ones
// addNode draws with, or the text would not fit the box.
void MissionGraphView::sizeNodes(MissionGraph &graph)
{
    const QFontMetricsF names(nameFont());
    const QFontMetricsF captions(captionFont());
    for (MissionGraph::Node &node : graph.nodes) {
        const QString caption = captions.elidedText(captionOf(node), Qt::ElideRight, kMaxCaptionWidth);
        // addNode reads these by position: the name at 0, the caption at 1.
        node.label = QStringList{node.name, caption};
        const double width = std::max(names.horizontalAdvance(node.name), captions.horizontalAdvance(caption));
        node.size = QSizeF(std::max(70.0, width + 2 * kPadding), names.height() + captions.height() + kPadding * 1.5);
    }
}

void MissionGraphView::drawGraph(const MissionGraph &graph, const QString &focus)
{
    m_graph = graph;
    // The indices and item pointers of the graph before mean nothing in the new one, and
    // scene()->clear() deletes the items.
    m_alternatives.clear();
    m_nodeItems.clear();
    scene()->clear();
    // A drag line belongs to the scene and has just been deleted with it. Without this reset, the
    // next mouse move of an unfinished drag would use a dangling pointer.
    m_dragLine = nullptr;
    m_dragFrom = -1;
    for (int i = 0; i < m_graph.arrows.size(); ++i)
        addArrow(i);
    for (int i = 0; i < m_graph.nodes.size(); ++i)
        addNode(i);
    // A rectangle set explicitly stays as it is, so a drag line drawn past the graph does not
    // enlarge the area that is scrolled, fitted or exported.
    scene()->setSceneRect(m_graph.bounds.adjusted(-20, -20, 20, 20));
    m_overview->fit();
    zoomToFit();
    // When the whole graph can be read, the focus is not used and nothing gets selected.
    if (zoom() >= readableZoom())
        return;
    // Fitted, the names could not be read: readable text, on the mission the user works on.
    setTransform(QTransform::fromScale(readableZoom(), readableZoom()));
    int shown = -1;
    for (int i = 0; i < m_graph.nodes.size(); ++i) {
        // A match with the focus replaces a first mission found earlier, and a first mission found
        // later does not replace the match. With the first at 2 and the focus at 5, shown ends as
        // 5.
        if (m_graph.nodes[i].name == focus || (shown < 0 && m_graph.nodes[i].first))
            shown = i;
    }
    // With neither found, node 0 is taken; selectNode ignores it when the graph has no nodes.
    selectNode(std::max(shown, 0));
    placeOverview();
}

void MissionGraphView::addNode(int index)
{
    const MissionGraph::Node &node = m_graph.nodes[index];
    // The box is in scene coordinates and the item itself stays at (0, 0), so the child texts and
    // the badge are placed in scene coordinates too.
    const QRectF box(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size);
    QPainterPath outline;
    outline.addRoundedRect(box, 6, 6);
    auto *item = scene()->addPath(outline);
    item->setData(kNameKey, node.name);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    // Nodes must be added in index order, since the position in this list serves as the node's
    // index.
    m_nodeItems.append(item);
    // Above the arrows, which stay at 0.
    item->setZValue(1);
    // Red for a finding or a missing folder wins over the green of a first mission; a marked first
    // mission therefore has a thick red border.
    QPen pen(node.marked || !node.exists ? QColor(192, 0, 0) : node.first ? QColor(0, 120, 40) : QColor(64, 64, 64));
    pen.setWidthF(node.marked || node.first ? 2.2 : 1.0);
    if (!node.exists)
        pen.setStyle(Qt::DashLine);
    item->setPen(pen);
    item->setBrush(!node.exists ? QColor(Qt::white) : node.reachable ? QColor(232, 240, 252) : QColor(226, 226, 226));
    // The whole caption, which the label may show shortened.
    item->setToolTip(node.exists ? captionOf(node) : AppTexts::MissingFolderNode);

    const QColor text = node.exists ? QColor(Qt::black) : QColor(192, 0, 0);
    QGraphicsSimpleTextItem *name = addText(item, node.label.value(0), nameFont(), text);
    QGraphicsSimpleTextItem *caption = addText(item, node.label.value(1), captionFont(), text);
    const double top = box.top() + kPadding * 0.6;
    name->setPos(box.center().x() - name->boundingRect().width() / 2, top);
    caption->setPos(box.center().x() - caption->boundingRect().width() / 2, top + name->boundingRect().height());

    if (node.marked) {
        // A badge at the corner, so a node with findings stands out when zoomed out too.
        auto *badge = new QGraphicsEllipseItem(QRectF(box.right() - 9, box.top() - 9, 18, 18), item);
        badge->setBrush(QColor(210, 20, 20));
        badge->setPen(QPen(Qt::white, 1.5));
        QGraphicsSimpleTextItem *mark = addText(badge, QStringLiteral("!"), nameFont(), Qt::white);
        mark->setPos(badge->rect().center() - mark->boundingRect().center());
    }
}

void MissionGraphView::addArrow(int index)
{
    const MissionGraph::Arrow &arrow = m_graph.arrows[index];
    // A path is a start point followed by three points for each cubic curve, so fewer than four
    // points draw nothing. Such an arrow has no items, and arrowAt cannot find it.
    if (arrow.path.size() < 4)
        return;
    QPainterPath path(arrow.path.first());
    // Seven points give two curves, at i = 1 and i = 4; points left over after the last full three
    // are ignored.
    for (int i = 1; i + 2 < arrow.path.size(); i += 3)
        path.cubicTo(arrow.path[i], arrow.path[i + 1], arrow.path[i + 2]);
    const QColor color = arrowColor(arrow);
    QPen pen(color, 1.4);
    if (arrow.broken)
        pen.setStyle(Qt::DashLine);
    scene()->addPath(path, pen)->setData(kArrowKey, index + 1);
    // The head runs from the spline's end to the tip Graphviz left room for.
    QPointF base = arrow.path.last();
    QPointF tip = arrow.tip;
    // Without a tip of its own, the head ends where the path ends and takes its direction from the
    // last control point.
    if (QLineF(base, tip).length() < 1) {
        base = arrow.path[arrow.path.size() - 2];
        tip = arrow.path.last();
    }
    // Measured from the tip backwards, so setLength fixes the head's size and the base only gives
    // the direction. The sides are 10 long and turned 22 degrees each way, which makes the head
    // about 7.5 wide.
    QLineF line(tip, base);
    line.setLength(10);
    QLineF left = line, right = line;
    left.setAngle(line.angle() + 22);
    right.setAngle(line.angle() - 22);
    QPainterPath head;
    head.addPolygon(QPolygonF{tip, left.p2(), right.p2(), tip});
    scene()->addPath(head, QPen(color, 1), color)->setData(kArrowKey, index + 1);

    QGraphicsSimpleTextItem *label = addText(nullptr, nextMissionField(arrow.which), labelFont(), color);
    // The label has no parent item, so the scene takes ownership of it here.
    scene()->addItem(label);
    label->setData(kArrowKey, index + 1);
    label->setPos(arrow.labelAt + QPointF(3, -label->boundingRect().height() / 2));
}

void MissionGraphView::zoomToFit()
{
    // Again once the scroll bars of the zoom before have gone (they go on a posted
    // layout request), to fit the viewport without them.
    fitInView(sceneRect(), Qt::KeepAspectRatio);
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    fitInView(sceneRect(), Qt::KeepAspectRatio);
    // A small graph is not enlarged past its natural size.
    if (zoom() > 1)
        setTransform(QTransform());
    placeOverview();
}

double MissionGraphView::readableZoom() const
{
    double smallest = 1e9;
    // QFontInfo tells the size of the font really used, not the one asked for. If the 10-pixel
    // label is the smallest, the result is 9 / 10 = 0.9.
    for (const QFont &font : {nameFont(), captionFont(), labelFont()})
        smallest = std::min(smallest, double(QFontInfo(font).pixelSize()));
    return kMinTextPixels / smallest;
}

double MissionGraphView::zoom() const
{
    // One factor is enough, as the view is scaled equally in both directions and never rotated.
    return transform().m11();
}

void MissionGraphView::zoomBy(double factor)
{
    // scale() multiplies the current zoom, so the limited target is turned back into a ratio. At
    // zoom 6 a factor of 2 aims at 12, is held to 8 and scales by 8 / 6.
    const double target = std::clamp(zoom() * factor, kMinZoom, kMaxZoom);
    scale(target / zoom(), target / zoom());
    placeOverview();
}

void MissionGraphView::showMission(const QString &name)
{
    for (int i = 0; i < m_graph.nodes.size(); ++i) {
        if (m_graph.nodes[i].name == name) {
            selectNode(i);
            return;
        }
    }
    // An unknown name leaves nothing selected, rather than the mission selected before.
    scene()->clearSelection();
}

QString MissionGraphView::selectedMission() const
{
    const int index = selectedNode();
    return index < 0 ? QString() : m_graph.nodes[index].name;
}

int MissionGraphView::selectedNode() const
{
    for (int i = 0; i < m_nodeItems.size(); ++i) {
        if (m_nodeItems[i]->isSelected())
            return i;
    }
    return -1;
}

void MissionGraphView::selectNode(int index)
{
    // Cleared before the range check, so an index outside the graph just deselects. m_alternatives
    // is left alone, because followLink sets it right before calling here.
    scene()->clearSelection();
    if (index < 0 || index >= m_nodeItems.size())
        return;
    m_nodeItems[index]->setSelected(true);
    centerOn(m_nodeItems[index]);
}

void MissionGraphView::followLink(int key)
{
    const int current = selectedNode();
    // With nothing selected, any arrow key only picks a starting node.
    if (current < 0) {
        int first = 0;
        for (int i = 0; i < m_graph.nodes.size(); ++i) {
            if (m_graph.nodes[i].first)
                first = i;
        }
        selectNode(first);
        return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        QList<int> reached;
        for (const MissionGraph::Arrow &arrow : std::as_const(m_graph.arrows)) {
            // Up follows the same arrows backwards, from their target to their source.
            const int from = key == Qt::Key_Down ? arrow.from : arrow.to;
            const int to = key == Qt::Key_Down ? arrow.to : arrow.from;
            // Several arrows between the same two missions count as one alternative, otherwise
            // Left and Right would stop on the same node twice.
            if (from == current && !reached.contains(to))
                reached.append(to);
        }
        // A dead end keeps both the selection and the alternatives of the step before.
        if (reached.isEmpty())
            return;
        m_alternatives = reached;
        selectNode(reached.first());
        return;
    }
    // Left and Right work only while the selection is still one of the alternatives; after a jump
    // to some other mission they do nothing.
    const qsizetype at = m_alternatives.indexOf(current);
    if (at < 0 || m_alternatives.size() < 2)
        return;
    // Going left is a step of size - 1, which wraps round without a negative index: with three
    // alternatives, Left from 0 gives (0 + 2) % 3 = 2.
    const qsizetype step = key == Qt::Key_Right ? 1 : m_alternatives.size() - 1;
    selectNode(m_alternatives[(at + step) % m_alternatives.size()]);
}

void MissionGraphView::findMission(const QString &start)
{
    // Every name starts with an empty text, so clearing the field would otherwise jump to node 0.
    if (start.isEmpty())
        return;
    for (int i = 0; i < m_graph.nodes.size(); ++i) {
        if (m_graph.nodes[i].name.startsWith(start, Qt::CaseInsensitive)) {
            selectNode(i);
            return;
        }
    }
}

void MissionGraphView::placeOverview()
{
    const QSizeF scene = sceneRect().size();
    // The overview is a child of the view and not of its viewport, so it is placed in the view's
    // own coordinates.
    const QRect area = viewport()->geometry();
    const QRect shown = mapFromScene(sceneRect()).boundingRect();
    // A third of the view at most, so it never hides what it points to.
    const QSizeF room = QSizeF(kOverviewSize).boundedTo(QSizeF(area.size()) / 3);
    // The two pixels of slack absorb rounding after a fit, which could otherwise count as a part
    // out of sight. A view 90 pixels wide leaves a room of 30, too small for an overview.
    if (viewport()->rect().adjusted(-2, -2, 2, 2).contains(shown) || scene.isEmpty() || room.width() < 40
        || room.height() < 40) {
        m_overview->hide();
        return;
    }
    // A very flat graph keeps a usable height: 2000 by 100 in a room of 200 by 100 would come out
    // 10 high and is raised to 24.
    const QSize size = scene.scaled(room, Qt::KeepAspectRatio).toSize().expandedTo(QSize(24, 24));
    // Shown first: a hidden view's viewport takes its new size only later, and the fit needs it.
    m_overview->show();
    m_overview->setGeometry(QRect(area.bottomRight() - QPoint(size.width() + kOverviewMargin, size.height() + kOverviewMargin), size));
    m_overview->fit();
    m_overview->viewport()->update();
}

QImage MissionGraphView::image()
{
    const QRectF area = sceneRect();
    // Twice the size, unless a large campaign would make an image too big to hold.
    const double scale = std::min({2.0, std::sqrt(kMaxImagePixels / (area.width() * area.height())),
                                   kMaxImageSide / std::max(area.width(), area.height())});
    QImage image((area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(renderHints());
    // Rendering the scene instead of the view makes the result independent of the current zoom and
    // scroll position.
    scene()->render(&painter, QRectF(image.rect()), area);
    return image;
}

QByteArray MissionGraphView::png()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to derive it from.
    image().save(&buffer, "PNG");
    return bytes;
}

QByteArray MissionGraphView::svg()
{
    const QRectF area = sceneRect();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(area.size().toSize());
    // The scene's rectangle may start anywhere, so it is moved to a page starting at (0, 0).
    generator.setViewBox(QRectF(QPointF(0, 0), area.size()));
    QPainter painter(&generator);
    painter.setRenderHints(renderHints());
    painter.fillRect(QRectF(QPointF(0, 0), area.size()), Qt::white);
    scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    // The generator writes the document out when painting ends, so this must come before bytes is
    // returned.
    painter.end();
    return bytes;
}

void MissionGraphView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch of 120 zooms by 1.0015^120, about 1.2. A notch back gives the inverse,
    // so the two cancel out.
    zoomBy(qPow(1.0015, event->angleDelta().y()));
    event->accept();
}

void MissionGraphView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Right) {
        followLink(key);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QString name = selectedMission();
        // Enter without a selection activates nothing but is still taken.
        if (!name.isEmpty())
            emit missionActivated(name);
        event->accept();
        return;
    }
    const QString text = event->text();
    // Shift may be held, but Ctrl and Alt combinations go on to the base class, so they do not
    // start a search.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_find->move(viewport()->geometry().topLeft() + QPoint(kOverviewMargin, kOverviewMargin));
        // Replaces an earlier search and leaves the cursor at the end, so the next characters
        // follow this one.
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
    // Hidden without returning true, since the field must still handle its own loss of focus.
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
    // The visible part has moved, so the frame the overview draws around it is out of date.
    m_overview->viewport()->update();
}

int MissionGraphView::nodeAt(const QPoint &pos) const
{
    // The topmost item may be a text or the badge, so the search climbs to the outline, the item
    // listed in m_nodeItems.
    for (QGraphicsItem *item = itemAt(pos); item; item = item->parentItem()) {
        const int index = int(m_nodeItems.indexOf(item));
        if (index >= 0)
            return index;
    }
    return -1;
}

int MissionGraphView::arrowAt(const QPoint &pos) const
{
    // A few pixels around the point: an arrow is a thin line.
    for (QGraphicsItem *item : items(QRect(pos - QPoint(3, 3), QSize(7, 7)))) {
        // An item without this data reads as 0 and becomes -1, which is why the indices are stored
        // plus one. Nodes near the point are skipped this way.
        const int index = item->data(kArrowKey).toInt() - 1;
        if (index >= 0)
            return index;
    }
    return -1;
}

// A drag that starts on a node draws a link; anywhere else it pans.
void MissionGraphView::mousePressEvent(QMouseEvent *event)
{
    const int node = event->button() == Qt::LeftButton ? nodeAt(event->position().toPoint()) : -1;
    if (node < 0) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // The base class does not see this press, so it does not start panning; the selection it would
    // have made is set by hand below.
    m_dragFrom = node;
    m_pressedAt = event->position().toPoint();
    m_alternatives.clear();
    scene()->clearSelection();
    m_nodeItems[node]->setSelected(true);
    event->accept();
}

void MissionGraphView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom < 0) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Until the pointer has moved far enough, this is still a click. Once the line exists the test
    // no longer applies, so the drag can return to its start.
    if (!m_dragLine && (pos - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    const QLineF line(m_graph.nodes[m_dragFrom].center, mapToScene(pos));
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
    // The drag is over before the signal goes out, so a slot that redraws the graph finds no drag
    // in progress.
    m_dragFrom = -1;
    // Deleted before nodeAt looks for the target: the line ends at the pointer and lies above the
    // nodes, so it could be hit in place of the node.
    delete m_dragLine;
    m_dragLine = nullptr;
    event->accept();
    const int to = dragged ? nodeAt(event->position().toPoint()) : -1;
    if (to >= 0)
        emit linkDragged(m_graph.nodes[from].name, m_graph.nodes[to].name, event->globalPosition().toPoint());
}

void MissionGraphView::contextMenuEvent(QContextMenuEvent *event)
{
    const int arrow = arrowAt(event->pos());
    if (arrow < 0) {
        QGraphicsView::contextMenuEvent(event);
        return;
    }
    event->accept();
    emit arrowMenuRequested(arrow, event->globalPos());
}

void MissionGraphView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The name is stored on the outline only, so a hit on a text or the badge climbs to it.
    for (QGraphicsItem *item = itemAt(event->position().toPoint()); item; item = item->parentItem()) {
        const QString name = item->data(kNameKey).toString();
        if (!name.isEmpty()) {
            emit missionActivated(name);
            event->accept();
            return;
        }
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

MissionGraphOverview::MissionGraphOverview(MissionGraphView &view)
    : QGraphicsView(view.scene(), &view), m_view(view)
{
    setObjectName(QStringLiteral("GraphOverview"));
    // The items are shared with the main view, and a click here must move that view instead of
    // selecting them.
    setInteractive(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing);
    setBackgroundBrush(QColor(250, 250, 250));
    setFrameShape(QFrame::Box);
    // Keeps the keyboard with the main view, whose keys search and move.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(AppTexts::GraphOverviewTip);
}

void MissionGraphOverview::fit()
{
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void MissionGraphOverview::drawForeground(QPainter *painter, const QRectF &)
{
    // At this scale the scene's thin lines vanish: every mission is a dot of a few pixels, marked ones red.
    for (const MissionGraph::Node &node : m_view.graph().nodes) {
        // A cosmetic pen keeps the dot four pixels wide however small the graph is drawn.
        QPen dot(node.marked || !node.exists ? QColor(200, 0, 0) : QColor(31, 78, 156), 4, Qt::SolidLine, Qt::RoundCap);
        dot.setCosmetic(true);
        painter->setPen(dot);
        painter->drawPoint(node.center);
    }
    // Asked anew at each paint, so a repaint is all that is needed after the main view scrolls.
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
    // A move reports its held buttons in buttons() only; the press handler uses just the position,
    // so it serves both.
    if (event->buttons() & Qt::LeftButton)
        mousePressEvent(event);
}

void MissionGraphOverview::wheelEvent(QWheelEvent *event)
{
    // Taken without any action, so the wheel neither scrolls the overview nor passes on to the
    // graph view behind it.
    event->accept();
}
