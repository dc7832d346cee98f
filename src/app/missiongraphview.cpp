#include "app/missiongraphview.h"

#include "app/apptexts.h"
#include "wizard/missiontypes.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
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
    if (!node.exists)
        return AppTexts::MissingFolderNode;
    const QString caption = MissionTypeCaption(node.type);
    return caption.isEmpty() ? AppTexts::UnknownTypeNode : caption;
}

QGraphicsSimpleTextItem *addText(QGraphicsItem *parent, const QString &text, const QFont &font, const QColor &color)
{
    auto *item = new QGraphicsSimpleTextItem(text, parent);
    item->setFont(font);
    item->setBrush(color);
    return item;
}

} // namespace

MissionGraphView::MissionGraphView(QWidget *parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setDragMode(ScrollHandDrag);
    setTransformationAnchor(AnchorUnderMouse);
    setBackgroundBrush(Qt::white);
}

void MissionGraphView::sizeNodes(MissionGraph &graph)
{
    const QFontMetricsF names(nameFont());
    const QFontMetricsF captions(captionFont());
    for (MissionGraph::Node &node : graph.nodes) {
        const QString caption = captions.elidedText(captionOf(node), Qt::ElideRight, kMaxCaptionWidth);
        node.label = QStringList{node.name, caption};
        const double width = std::max(names.horizontalAdvance(node.name), captions.horizontalAdvance(caption));
        node.size = QSizeF(std::max(70.0, width + 2 * kPadding), names.height() + captions.height() + kPadding * 1.5);
    }
}

void MissionGraphView::drawGraph(const MissionGraph &graph)
{
    m_graph = graph;
    scene()->clear();
    for (const MissionGraph::Arrow &arrow : std::as_const(m_graph.arrows))
        addArrow(arrow);
    for (const MissionGraph::Node &node : std::as_const(m_graph.nodes))
        addNode(node);
    scene()->setSceneRect(m_graph.bounds.adjusted(-20, -20, 20, 20));
    zoomToFit();
}

void MissionGraphView::addNode(const MissionGraph::Node &node)
{
    const QRectF box(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size);
    QPainterPath outline;
    outline.addRoundedRect(box, 6, 6);
    auto *item = scene()->addPath(outline);
    item->setData(kNameKey, node.name);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setZValue(1);
    QPen pen(node.marked || !node.exists ? QColor(192, 0, 0) : node.first ? QColor(0, 120, 40) : QColor(64, 64, 64));
    pen.setWidthF(node.marked || node.first ? 2.2 : 1.0);
    if (!node.exists)
        pen.setStyle(Qt::DashLine);
    item->setPen(pen);
    item->setBrush(!node.exists ? QColor(Qt::white) : node.reachable ? QColor(232, 240, 252) : QColor(226, 226, 226));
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

void MissionGraphView::addArrow(const MissionGraph::Arrow &arrow)
{
    if (arrow.path.size() < 4)
        return;
    QPainterPath path(arrow.path.first());
    for (int i = 1; i + 2 < arrow.path.size(); i += 3)
        path.cubicTo(arrow.path[i], arrow.path[i + 1], arrow.path[i + 2]);
    const QColor color = arrowColor(arrow);
    QPen pen(color, 1.4);
    if (arrow.broken)
        pen.setStyle(Qt::DashLine);
    scene()->addPath(path, pen);

    // The head runs from the spline's end to the tip Graphviz left room for.
    QPointF base = arrow.path.last();
    QPointF tip = arrow.tip;
    if (QLineF(base, tip).length() < 1) {
        base = arrow.path[arrow.path.size() - 2];
        tip = arrow.path.last();
    }
    QLineF line(tip, base);
    line.setLength(10);
    QLineF left = line, right = line;
    left.setAngle(line.angle() + 22);
    right.setAngle(line.angle() - 22);
    QPainterPath head;
    head.addPolygon(QPolygonF{tip, left.p2(), right.p2(), tip});
    scene()->addPath(head, QPen(color, 1), color);

    QGraphicsSimpleTextItem *label = addText(nullptr, nextMissionField(arrow.which), labelFont(), color);
    scene()->addItem(label);
    label->setPos(arrow.labelAt + QPointF(3, -label->boundingRect().height() / 2));
}

void MissionGraphView::zoomToFit()
{
    fitInView(sceneRect(), Qt::KeepAspectRatio);
    if (zoom() > 1)
        setTransform(QTransform());
}

double MissionGraphView::zoom() const
{
    return transform().m11();
}

void MissionGraphView::zoomBy(double factor)
{
    const double target = std::clamp(zoom() * factor, kMinZoom, kMaxZoom);
    scale(target / zoom(), target / zoom());
}

void MissionGraphView::showMission(const QString &name)
{
    scene()->clearSelection();
    for (QGraphicsItem *item : scene()->items()) {
        if (item->data(kNameKey).toString() == name) {
            item->setSelected(true);
            centerOn(item);
            return;
        }
    }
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
    scene()->render(&painter, QRectF(image.rect()), area);
    return image;
}

QByteArray MissionGraphView::png()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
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
    generator.setViewBox(QRectF(QPointF(0, 0), area.size()));
    QPainter painter(&generator);
    painter.setRenderHints(renderHints());
    painter.fillRect(QRectF(QPointF(0, 0), area.size()), Qt::white);
    scene()->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    return bytes;
}

void MissionGraphView::wheelEvent(QWheelEvent *event)
{
    zoomBy(qPow(1.0015, event->angleDelta().y()));
    event->accept();
}

void MissionGraphView::mouseDoubleClickEvent(QMouseEvent *event)
{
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
