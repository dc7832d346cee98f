/*
 * Turns a laid-out mission graph into items of a graphics scene and exports it as a PNG or an SVG.
 * sizeNodes goes first: it measures the texts and writes labels and box sizes into the graph,
 * which the drawing reads later. setGraph or updateGraph then copies the graph into m_graph and
 * keeps m_nodes and m_arrows in step with it, index for index. Styles, texts and arrow shapes come
 * from helpers shared by the items' painting and by svg(), so a change there shows in the window
 * and in the file alike.
 */
#include "app/missiongraphscene.h"

#include "app/apptexts.h"
#include "wizard/missiontypes.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

#include <cmath>

namespace {

constexpr double kPadding = 8;
constexpr double kMaxTextWidth = 190; // longer names and captions end in an ellipsis
constexpr double kMinNodeWidth = 70;
constexpr double kBadgeRadius = 9;
constexpr double kHeadLength = 10;
constexpr double kHeadAngle = 22;
constexpr double kArrowWidth = 1.4;
constexpr double kHeadTipGap = 1.5; // in the SVG, between the end of an arrow's line and its tip
constexpr double kMargin = 20;
constexpr int kNameKey = 0;  // the mission's name, on its box
// An item whose data was not set reads as 0, which arrowOf turns into -1 instead of a valid index.
constexpr int kArrowKey = 1; // the arrow's index plus one
// Types of their own let nodeOf and arrowOf tell the two kinds of item apart without a dynamic
// cast.
constexpr int kNodeType = QGraphicsItem::UserType + 1;
constexpr int kArrowType = QGraphicsItem::UserType + 2;
// Below this zoom the texts are too small to read and are left out of the drawing.
constexpr double kMinTextZoom = 0.3;
// A graph Graphviz lays out fits a picture of its names; a larger one, drawn in rows, crosses its
// picture with thousands of arrows, which no compression makes small: a picture of its shape.
constexpr double kMaxImagePixels = 16e6;
constexpr double kMaxShapeImagePixels = 3e6;
// Bounds the longer side, since a long, thin graph can stay under the pixel limits and still be
// extremely wide or tall.
constexpr double kMaxImageSide = 16000;

const QString kFontFamily = QStringLiteral("Liberation Sans");

QFont graphFont(int pixels, bool bold)
{
    // The size is set in pixels, so it does not depend on the screen's resolution. metricsOf and
    // the SVG's styles read pixelSize() back, which would be -1 for a font sized in points.
    QFont font(kFontFamily);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont nameFont()
{
    return graphFont(13, true);
}

QFont captionFont()
{
    return graphFont(11, false);
}

QFont labelFont()
{
    return graphFont(10, false);
}

// The fonts' measures, taken once: a large graph has tens of thousands of texts. Only the thread
// that draws the scene uses them (a font's measures are not to be shared between threads).
struct Measures
{
    QFontMetricsF name{nameFont()};
    QFontMetricsF caption{captionFont()};
    QFontMetricsF label{labelFont()};
};

const Measures &measures()
{
    // Built at the first call, not at program start, because fonts need the application object to
    // exist.
    static const Measures measures;
    return measures;
}

const QFontMetricsF &metricsOf(const QFont &font)
{
    const Measures &m = measures();
    // Tells the three fonts apart by size and weight: 10 pixels is the label, otherwise bold is
    // the name and the rest the caption. A further font would silently get one of these measures,
    // so it needs its own case here.
    return font.pixelSize() == labelFont().pixelSize() ? m.label : font.bold() ? m.name : m.caption;
}

// A link's missing folder: its box, its texts and the arrows that lead there.
QColor missingColor()
{
    return QColor(192, 0, 0);
}

struct NodeStyle
{
    QColor frame;
    double width;
    Qt::PenStyle line;
    QColor fill;
    QColor text;
};

// The first case that fits decides the frame: a missing folder, then an error, a warning, the
// first mission, and last the plain look. A first mission with an error thus has the error's
// frame, not the green one.
NodeStyle styleOf(const MissionGraph::Node &node)
{
    using Mark = MissionGraph::Node::Mark;
    // The fill is chosen apart from the frame, so an unreachable mission stays grey even when its
    // frame shows an error or a warning.
    const QColor fill = !node.exists ? QColor(Qt::white) : node.reachable ? QColor(232, 240, 252) : QColor(226, 226, 226);
    if (!node.exists)
        return {missingColor(), 1.0, Qt::DashLine, fill, missingColor()};
    if (node.mark == Mark::Error)
        return {QColor(192, 0, 0), 2.2, Qt::SolidLine, fill, Qt::black};
    if (node.mark == Mark::Warning)
        return {QColor(214, 140, 0), 2.2, Qt::SolidLine, fill, Qt::black};
    if (node.first)
        return {QColor(0, 120, 40), 2.2, Qt::SolidLine, fill, Qt::black};
    return {QColor(64, 64, 64), 1.0, Qt::SolidLine, fill, Qt::black};
}

QColor badgeColor(MissionGraph::Node::Mark mark)
{
    return mark == MissionGraph::Node::Mark::Error ? QColor(210, 20, 20) : QColor(240, 170, 0);
}

QColor badgeTextColor(MissionGraph::Node::Mark mark)
{
    return mark == MissionGraph::Node::Mark::Error ? QColor(Qt::white) : QColor(48, 32, 0);
}

QColor arrowColor(int which, bool broken)
{
    // A broken link takes the missing folder's colour whatever its number, so the arrow and the
    // box it leads to match.
    if (broken)
        return missingColor();
    switch (which) {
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
    const QString caption = missionTypeCaption(node.type);
    return caption.isEmpty() ? AppTexts::UnknownTypeNode : caption;
}

QRectF boxOf(const MissionGraph::Node &node)
{
    // The layout gives centres while Qt draws from the top left corner: a box of 80 by 40 centred
    // at (100, 50) starts at (60, 30).
    return QRectF(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size);
}

QRectF badgeOf(const MissionGraph::Node &node)
{
    const QRectF box = boxOf(node);
    // The square is centred on the box's top right corner. With the corner at (140, 30) and a
    // radius of 9 it starts at (131, 21) and is 18 wide, so half of it lies outside the box.
    return QRectF(box.right() - kBadgeRadius, box.top() - kBadgeRadius, 2 * kBadgeRadius, 2 * kBadgeRadius);
}

bool hasBadge(const MissionGraph::Node &node)
{
    // A missing folder gets no badge even when it is marked; its dashed red box already tells of
    // it.
    return node.exists && node.mark != MissionGraph::Node::Mark::None;
}

// The order is fixed: name, caption, then the badge's sign if there is a badge. svg() picks the
// texts by these positions.
QList<GraphText> nodeTexts(const MissionGraph::Node &node)
{
    const QRectF box = boxOf(node);
    const QFontMetricsF &names = measures().name;
    const QFontMetricsF &captions = measures().caption;
    const NodeStyle style = styleOf(node);
    // The points given to the texts are baselines, so the font's ascent is added to the top of a
    // line to place it.
    const double top = box.top() + kPadding * 0.6;
    QList<GraphText> texts{
        {node.label.value(0), nameFont(), QPointF(box.center().x(), top + names.ascent()), true, style.text},
        {node.label.value(1), captionFont(), QPointF(box.center().x(), top + names.height() + captions.ascent()), true,
         style.text},
    };
    if (hasBadge(node)) {
        const QRectF badge = badgeOf(node);
        const QString mark = node.mark == MissionGraph::Node::Mark::Error ? QStringLiteral("!") : QStringLiteral("?");
        // Centres the sign between ascent and descent. With an ascent of 12 and a descent of 3 the
        // baseline lies 4.5 below the centre, and the text reaches 7.5 both up and down.
        texts.append({mark, nameFont(), QPointF(badge.center().x(), badge.center().y() + (names.ascent() - names.descent()) / 2),
                      true, badgeTextColor(node.mark)});
    }
    return texts;
}

// True when a cubic segment is the straight line from its start to its end.
bool isStraight(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3)
{
    const QPointF d = p3 - p0;
    const double length = std::hypot(d.x(), d.y());
    // A segment that ends where it starts has no direction to measure against and would divide by
    // zero; it is left to be drawn as a curve.
    if (length < 1e-6)
        return false;
    for (const QPointF &p : {p1, p2}) {
        const QPointF v = p - p0;
        // Splits a control point's offset into its distance along the chord and its distance from
        // it. For a chord of (10, 0), the offset (4, 0.03) gives 4 and 0.03 and passes, while (12,
        // 0) lies on the line but past its end, so the curve would overshoot and is not replaced.
        const double along = (v.x() * d.x() + v.y() * d.y()) / length;
        const double off = std::abs(v.x() * d.y() - v.y() * d.x()) / length;
        if (off > 0.05 || along < 0 || along > length)
            return false;
    }
    return true;
}

struct ArrowShape
{
    QPainterPath path;
    QPolygonF head;
    GraphText label;
    QColor color;
    bool dashed = false;
};

// Needs a path of at least four points, a start followed by three points for each cubic segment;
// the callers check the size before they make an item. It takes the graph's arrow alone, so svg()
// can call it without an item.
ArrowShape arrowShape(const MissionGraph::Arrow &arrow)
{
    ArrowShape shape;
    shape.color = arrowColor(arrow.which, arrow.broken);
    shape.dashed = arrow.broken;
    // A straight segment as a line: stroking it costs a fraction of a curve's, and thousands of
    // them cross the view of a large graph.
    shape.path = QPainterPath(arrow.path.first());
    // Point i - 1 is the segment's start, and i + 2 its end. Seven points give i = 1 and i = 4,
    // two segments; leftover points that do not fill a segment are not drawn.
    for (int i = 1; i + 2 < arrow.path.size(); i += 3) {
        if (isStraight(arrow.path[i - 1], arrow.path[i], arrow.path[i + 1], arrow.path[i + 2]))
            shape.path.lineTo(arrow.path[i + 2]);
        else
            shape.path.cubicTo(arrow.path[i], arrow.path[i + 1], arrow.path[i + 2]);
    }
    // The head runs from the spline's end to the tip Graphviz left room for.
    QPointF base = arrow.path.last();
    QPointF tip = arrow.tip;
    // Without room between the spline's end and the tip, those two points give no usable
    // direction. The last control point and the spline's end give the direction in which the curve
    // arrives.
    if (QLineF(base, tip).length() < 1) {
        base = arrow.path[arrow.path.size() - 2];
        tip = arrow.path.last();
    }
    // Runs from the tip backwards, so both sides of the head start at the tip and are 10 units
    // long after setLength.
    QLineF line(tip, base);
    line.setLength(kHeadLength);
    QLineF left = line, right = line;
    left.setAngle(line.angle() + kHeadAngle);
    right.setAngle(line.angle() - kHeadAngle);
    // The tip comes first. The zoomed-out painting and svg() read it as head[0], and svg() takes
    // the two others as the back corners.
    shape.head = QPolygonF{tip, left.p2(), right.p2()};
    const QFontMetricsF &metrics = measures().label;
    // The label starts 3 units to the right of labelAt and is centred on it vertically: the
    // baseline is lowered by the ascent less half the height, so the text's top lies half a height
    // above labelAt.
    shape.label = {nextMissionField(arrow.which), labelFont(),
                   arrow.labelAt + QPointF(3, metrics.ascent() - metrics.height() / 2), false, shape.color};
    return shape;
}

QRectF textRect(const GraphText &text)
{
    const QFontMetricsF &metrics = metricsOf(text.font);
    const double width = metrics.horizontalAdvance(text.text);
    // The same left edge as in drawText; the two must agree, or an arrow's bounds and hit area
    // would miss its label.
    const double left = text.centred ? text.at.x() - width / 2 : text.at.x();
    return QRectF(left, text.at.y() - metrics.ascent(), width, metrics.height());
}

void drawText(QPainter &painter, const GraphText &text)
{
    painter.setFont(text.font);
    painter.setPen(text.color);
    const double left = text.centred ? text.at.x() - metricsOf(text.font).horizontalAdvance(text.text) / 2 : text.at.x();
    painter.drawText(QPointF(left, text.at.y()), text.text);
}

double zoomOf(const QStyleOptionGraphicsItem *option, const QPainter *painter)
{
    // Gives 1 at natural size and 0.5 when the view shows the scene at half size; the items
    // compare it with kMinTextZoom.
    return option->levelOfDetailFromTransform(painter->worldTransform());
}

// The item stays at the scene's origin and draws in scene coordinates, so boxOf and badgeOf serve
// painting, hit tests and the SVG without conversion.
class NodeItem : public QGraphicsItem
{
public:
    explicit NodeItem(const MissionGraph::Node &node)
    {
        setFlag(ItemIsSelectable);
        // Arrows keep the default value of 0, so boxes are drawn over the lines that pass behind
        // them.
        setZValue(1);
        setNode(node);
    }

    int type() const override { return kNodeType; }

    void setNode(const MissionGraph::Node &node)
    {
        // Must come before m_node changes: boundingRect is computed from m_node, and the scene
        // needs the old area to repaint what the box leaves behind.
        prepareGeometryChange();
        m_node = node;
        m_texts = nodeTexts(node);
        // The real name is stored, not the shortened or escaped one, so a reader of the data can
        // match it with the mission.
        setData(kNameKey, node.name);
        const QString name = MissionGraphScene::shownName(node.name);
        // The full name is added when the label differs from it, which happens when the name was
        // cut to fit the box.
        setToolTip(name == node.label.value(0) ? captionOf(node) : name + QLatin1Char('\n') + captionOf(node));
        update();
    }

    const QList<GraphText> &texts() const { return m_texts; }

    QRectF boundingRect() const override
    {
        // Room for the frame, the selection's outline and the badge over the corner.
        return boxOf(m_node).adjusted(-5, -5, 5, 5).united(badgeOf(m_node).adjusted(-2, -2, 2, 2));
    }

    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRoundedRect(boxOf(m_node), 6, 6);
        // The badge counts as part of the node, so a click on the half that sticks out still hits
        // it.
        if (hasBadge(m_node))
            path.addEllipse(badgeOf(m_node));
        return path;
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        const QRectF box = boxOf(m_node);
        const NodeStyle style = styleOf(m_node);
        const bool near = zoomOf(option, painter) >= kMinTextZoom;
        painter->setRenderHint(QPainter::Antialiasing, near);
        if (!near) {
            // A pen of width 0 is one pixel wide at any zoom. With no outline drawn here, the
            // selection shows in the frame's colour.
            painter->setPen(QPen(option->state & QStyle::State_Selected ? QColor(0, 120, 215) : style.frame, 0));
            // The whole box takes the badge's colour, as the badge itself is not drawn at this
            // zoom.
            painter->setBrush(hasBadge(m_node) ? badgeColor(m_node.mark) : style.fill);
            painter->drawRect(box);
            return;
        }
        if (option->state & QStyle::State_Selected) {
            // The outline's outer edge lies 3 + 1.5 = 4.5 units from the box, within the 5 that
            // boundingRect allows. A wider one would leave traces when the selection changes.
            painter->setPen(QPen(QColor(0, 120, 215), 3));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(-3, -3, 3, 3), 8, 8);
        }
        QPen pen(style.frame, style.width, style.line);
        painter->setPen(pen);
        painter->setBrush(style.fill);
        painter->drawRoundedRect(box, 6, 6);
        if (hasBadge(m_node)) {
            // A badge at the corner, so a node with findings stands out when zoomed out too.
            painter->setPen(QPen(Qt::white, 1.5));
            painter->setBrush(badgeColor(m_node.mark));
            painter->drawEllipse(badgeOf(m_node));
        }
        for (const GraphText &text : m_texts)
            drawText(*painter, text);
    }

private:
    MissionGraph::Node m_node;
    QList<GraphText> m_texts;
};

// The shape is worked out once, in the constructor, and stays as it is; only the index can change
// later. An arrow with a new path therefore needs a new item.
class ArrowItem : public QGraphicsItem
{
public:
    ArrowItem(const MissionGraph::Arrow &arrow, int index) : m_shape(arrowShape(arrow))
    {
        setIndex(index);
        m_bounds = m_shape.path.boundingRect().united(m_shape.head.boundingRect()).united(textRect(m_shape.label));
        // Leaves room for half the pens' width and for the hit area, which reaches 3 units to each
        // side of the line; the shape has to stay inside the bounds.
        m_bounds.adjust(-4, -4, 4, 4);
    }

    int type() const override { return kArrowType; }
    void setIndex(int index) { setData(kArrowKey, index + 1); }
    const GraphText &label() const { return m_shape.label; }

    QRectF boundingRect() const override { return m_bounds; }

    // The line a few pixels wide, its head and its label: an arrow is hit near its line, not
    // anywhere in the rectangle around it.
    QPainterPath shape() const override
    {
        // Built at the first hit test and then kept, since stroking thousands of paths in advance
        // would be costly. It never needs a reset because m_shape does not change.
        if (m_hit.isEmpty()) {
            QPainterPathStroker stroker;
            stroker.setWidth(6);
            m_hit = stroker.createStroke(m_shape.path);
            m_hit.addPolygon(m_shape.head);
            m_hit.addRect(textRect(m_shape.label));
            // Under the default odd-even rule, places where the line, the head and the label
            // overlap would count as outside.
            m_hit.setFillRule(Qt::WindingFill);
        }
        return m_hit;
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override
    {
        // Zoomed far out, a large graph's lines are a haze: one pixel wide, not smoothed, drawn
        // at a fraction of the cost.
        const bool near = zoomOf(option, painter) >= kMinTextZoom;
        painter->setRenderHint(QPainter::Antialiasing, near);
        QPen pen(m_shape.color, near ? kArrowWidth : 0);
        if (m_shape.dashed)
            pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        if (!near) {
            // A path costs ten times the line from its start to its end, which is all that shows.
            painter->drawLine(m_shape.path.elementAt(0), m_shape.head[0]);
            return;
        }
        painter->drawPath(m_shape.path);
        // A fresh solid pen, so the head of a dashed arrow has an unbroken edge.
        painter->setPen(QPen(m_shape.color, 1));
        painter->setBrush(m_shape.color);
        painter->drawPolygon(m_shape.head);
        if (zoomOf(option, painter) >= kMinTextZoom)
            drawText(*painter, m_shape.label);
    }

private:
    ArrowShape m_shape;
    QRectF m_bounds;
    mutable QPainterPath m_hit;
};

// Numbers in the SVG: a tenth of a unit is finer than any screen shows.
QByteArray number(double value)
{
    // 12.34 becomes 12.3 and 12.04 becomes 12, without a trailing zero. A value such as -0.04
    // rounds to minus zero, which the comparison with 0 turns into a plain 0.
    const double rounded = std::round(value * 10) / 10;
    return QByteArray::number(rounded == 0 ? 0.0 : rounded, 'g', 12);
}

QByteArray point(const QPointF &p)
{
    return number(p.x()) + ',' + number(p.y());
}

QByteArray color(const QColor &c)
{
    return c.name().toLatin1();
}

// Text in XML: the markup characters escaped, and what XML cannot hold replaced.
QByteArray xmlText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid surrogate pair is copied whole and i++ steps over its second half, so the later
        // isSurrogate test catches just the unpaired ones. Of the control characters below 0x20
        // the tab alone passes; a line break is replaced too.
        const QChar c = text[i];
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else if (c == QLatin1Char('"'))
            escaped += QLatin1String("&quot;");
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            escaped += text.mid(i++, 2);
        else if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.isSurrogate() || c.unicode() >= 0xfffe)
            escaped += QChar(QChar::ReplacementCharacter);
        else
            escaped += c;
    }
    return escaped.toUtf8();
}

// A centred text of a box; its class gives its font and its anchor.
QByteArray svgText(const GraphText &text, const QByteArray &cssClass)
{
    return "<text class=\"" + cssClass + "\" x=\"" + number(text.at.x())
        + "\" y=\"" + number(text.at.y()) + "\">" + xmlText(text.text) + "</text>";
}

QByteArray fontCss(const QByteArray &cssClass, const QFont &font, const QByteArray &more = QByteArray())
{
    // The viewer centres the text around x by itself, so a box's texts stay in the middle even
    // when another font with other widths stands in. What is passed as more must begin with a
    // semicolon.
    return "." + cssClass + "{text-anchor:middle;font-size:" + QByteArray::number(font.pixelSize()) + "px"
        + (font.bold() ? ";font-weight:bold" : "") + more + "}\n";
}

} // namespace

MissionGraphScene::MissionGraphScene(QObject *parent) : QGraphicsScene(parent)
{
    // Arrows of a large graph cross all of it, and the scene's tree index files each under every
    // cell it crosses: gigabytes at 20,000 missions. Looking at each item is quick enough.
    setItemIndexMethod(NoIndex);
}

void MissionGraphScene::sizeNodes(MissionGraph &graph)
{
    // Measures of its own, not those of measures(), which belong to the drawing thread. The method
    // works on the graph it is given and touches nothing of the scene.
    const QFontMetricsF names(nameFont());
    const QFontMetricsF captions(captionFont());
    for (MissionGraph::Node &node : graph.nodes) {
        const QString name = names.elidedText(shownName(node.name), Qt::ElideRight, kMaxTextWidth);
        const QString caption = captions.elidedText(captionOf(node), Qt::ElideRight, kMaxTextWidth);
        node.label = QStringList{name, caption};
        const double width = std::max(names.horizontalAdvance(name), captions.horizontalAdvance(caption));
        // A name 100 wide over a caption 60 wide gives a box of 116; texts up to 54 wide get the
        // minimum of 70. The texts were shortened first, so a long name cannot stretch the box.
        node.size = QSizeF(std::max(kMinNodeWidth, width + 2 * kPadding), names.height() + captions.height() + kPadding * 1.5);
    }
}

QList<QFont> MissionGraphScene::fonts()
{
    return {nameFont(), captionFont(), labelFont()};
}

QString MissionGraphScene::shownName(const QString &name)
{
    QString shown;
    for (const QChar c : name) {
        // A line break in a name shows as \x0a instead of splitting the label. A backslash already
        // in the name is not escaped, so the result is for display and cannot be turned back into
        // the name.
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QPixmap MissionGraphScene::badge(MissionGraph::Node::Mark mark, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The badge and a margin of one unit on each side make 20 units, so a pixmap of 40 pixels is
    // drawn at a scale of 2.
    painter.scale(size / (2 * kBadgeRadius + 2), size / (2 * kBadgeRadius + 2));
    MissionGraph::Node node;
    node.mark = mark;
    // A box without size puts its top right corner at the centre given next, (10, 10), so badgeOf
    // returns the square from (1, 1) to (19, 19), and the margin holds the white rim.
    node.size = QSizeF(0, 0);
    node.center = QPointF(1 + kBadgeRadius, 1 + kBadgeRadius);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(badgeColor(mark));
    painter.drawEllipse(badgeOf(node));
    drawText(painter, nodeTexts(node).last());
    return pixmap;
}

void MissionGraphScene::setGraph(const MissionGraph &graph)
{
    // Deletes the items, so the pointers in both lists are dead from here on and the lists are
    // emptied at once.
    clear();
    m_nodes.clear();
    m_arrows.clear();
    m_graph = graph;
    for (int i = 0; i < m_graph.arrows.size(); ++i)
        addArrow(i);
    for (int i = 0; i < m_graph.nodes.size(); ++i)
        addNode(i);
    // Set explicitly, as Qt would otherwise derive it from the items. image() and svg() use this
    // rectangle as the area they export.
    setSceneRect(m_graph.bounds.adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

// Takes over a changed graph while keeping the items that still fit, so selected nodes stay
// selected and a large graph is not rebuilt. Other missions, or the same ones in another order,
// lead to setGraph, which starts afresh.
void MissionGraphScene::updateGraph(const MissionGraph &graph)
{
    bool sameNodes = graph.nodes.size() == m_graph.nodes.size();
    for (int i = 0; sameNodes && i < graph.nodes.size(); ++i)
        sameNodes = graph.nodes[i].name == m_graph.nodes[i].name;
    if (!sameNodes)
        return setGraph(graph);
    for (int i = 0; i < graph.nodes.size(); ++i)
        static_cast<NodeItem *>(m_nodes[i])->setNode(graph.nodes[i]);
    // An arrow that links the same missions the same way along the same path keeps its item.
    const auto key = [](const MissionGraph::Arrow &arrow) {
        // The indices mean the same missions in both graphs, since the nodes were found equal
        // above. The spaces keep them apart: without them 1, 1, 12 and 11, 1, 2 would give the
        // same text.
        return QString::number(arrow.from) + QLatin1Char(' ') + QString::number(arrow.which) + QLatin1Char(' ')
            + QString::number(arrow.to);
    };
    // A multi-hash, because several arrows can share a key; the reused flags then keep one item
    // from being given to two of them.
    QMultiHash<QString, int> kept;
    for (int i = 0; i < m_graph.arrows.size(); ++i)
        kept.insert(key(m_graph.arrows[i]), i);
    QList<QGraphicsItem *> items(graph.arrows.size(), nullptr);
    QList<bool> reused(m_arrows.size(), false);
    for (int i = 0; i < graph.arrows.size(); ++i) {
        const MissionGraph::Arrow &arrow = graph.arrows[i];
        for (auto old = kept.find(key(arrow)); old != kept.end() && old.key() == key(arrow); ++old) {
            const MissionGraph::Arrow &was = m_graph.arrows[*old];
            // The same ends are not enough: after a new layout the path may run elsewhere, and the
            // item's shape cannot be changed. Arrows without an item are passed over.
            if (!reused[*old] && m_arrows[*old] && was.path == arrow.path && was.tip == arrow.tip && was.broken == arrow.broken) {
                reused[*old] = true;
                items[i] = m_arrows[*old];
                // The arrow may now stand at another place in the list, and arrowOf reads the
                // index from the item.
                static_cast<ArrowItem *>(items[i])->setIndex(i);
                break;
            }
        }
    }
    // Runs while m_arrows still holds the old list. Deleting an item also takes it out of the
    // scene, and deleting a null entry does nothing.
    for (int i = 0; i < m_arrows.size(); ++i) {
        if (!reused[i])
            delete m_arrows[i];
    }
    m_graph = graph;
    m_arrows = items;
    for (int i = 0; i < m_graph.arrows.size(); ++i) {
        // What is still null is either a new or changed arrow, which gets an item here, or one
        // whose path is too short to draw, which stays null.
        if (!m_arrows[i] && m_graph.arrows[i].path.size() >= 4) {
            m_arrows[i] = new ArrowItem(m_graph.arrows[i], i);
            addItem(m_arrows[i]);
        }
    }
    setSceneRect(m_graph.bounds.adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

void MissionGraphScene::addNode(int index)
{
    auto *item = new NodeItem(m_graph.nodes[index]);
    // The scene owns the item from here; m_nodes merely points to it.
    addItem(item);
    m_nodes.append(item);
}

void MissionGraphScene::addArrow(int index)
{
    const MissionGraph::Arrow &arrow = m_graph.arrows[index];
    QGraphicsItem *item = nullptr;
    if (arrow.path.size() >= 4) {
        item = new ArrowItem(arrow, index);
        addItem(item);
    }
    // A path too short to draw adds a null entry, so that index i still means the same arrow in
    // m_arrows and m_graph. Code that walks m_arrows must test for null.
    m_arrows.append(item);
}

int MissionGraphScene::nodeOf(const QGraphicsItem *item) const
{
    // Gives -1 for null and for items of another kind. The search goes through the whole node
    // list, unlike arrowOf, which reads the index from the item.
    return item && item->type() == kNodeType ? int(m_nodes.indexOf(item)) : -1;
}

int MissionGraphScene::arrowOf(const QGraphicsItem *item) const
{
    return item && item->type() == kArrowType ? item->data(kArrowKey).toInt() - 1 : -1;
}

QList<GraphText> MissionGraphScene::texts() const
{
    QList<GraphText> texts;
    for (const QGraphicsItem *item : m_arrows) {
        if (item)
            texts.append(static_cast<const ArrowItem *>(item)->label());
    }
    for (const QGraphicsItem *item : m_nodes)
        texts.append(static_cast<const NodeItem *>(item)->texts());
    return texts;
}

QImage MissionGraphScene::image()
{
    const QRectF area = sceneRect();
    // Twice the size, unless a large campaign would make an image too big to hold.
    const double pixels = m_graph.nodes.size() + m_graph.arrows.size() > MaxGraphvizItems ? kMaxShapeImagePixels : kMaxImagePixels;
    // The smallest of three limits applies. An area of 4000 by 2000 has 8 million units, so 16
    // million pixels allow a scale of 1.41 and the longer side one of 4: the image is drawn at
    // 1.41.
    const double scale = std::min({2.0, std::sqrt(pixels / (area.width() * area.height())),
                                   kMaxImageSide / std::max(area.width(), area.height())});
    // Opaque: a PNG without an alpha channel is a quarter smaller.
    QImage image((area.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // A new QImage holds undefined memory, so the fill is needed for more than its colour.
    image.fill(Qt::white);
    // The picture shows the graph, not what the user has selected in it.
    const QList<QGraphicsItem *> selected = selectedItems();
    clearSelection();
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    render(&painter, QRectF(image.rect()), area);
    painter.end();
    // Gives back the selection cleared above. Both steps can send selectionChanged, so a slot
    // connected to it may run during an export.
    for (QGraphicsItem *item : selected)
        item->setSelected(true);
    return image;
}

QByteArray MissionGraphScene::png()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image().save(&buffer, "PNG");
    return bytes;
}

// Writes the drawing as text from m_graph and the shared helpers, not by painting, so the
// selection does not matter and the method can be const. The styles come first, then the
// arrowheads, the arrows and the boxes.
QByteArray MissionGraphScene::svg(const QString &title) const
{
    const QRectF area = sceneRect();
    QByteArray out;
    // A rough guess of 256 bytes for each node and arrow, which saves repeated copying while the
    // text grows; a longer result still fits.
    out.reserve(256 * (m_graph.nodes.size() + m_graph.arrows.size()) + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\""
        + number(area.width()) + "\" height=\"" + number(area.height()) + "\" viewBox=\"" + number(area.left()) + ' '
        + number(area.top()) + ' ' + number(area.width()) + ' ' + number(area.height()) + "\">\n<title>"
        + xmlText(shownName(title)) + "</title>\n<style>\ntext{font-family:'" + kFontFamily.toLatin1()
        + "',Arial,Helvetica,sans-serif;white-space:pre;stroke:none}\n.r{fill:"
        + color(missingColor()) + "}\n";
    out += fontCss("t", nameFont()) + fontCss("c", captionFont());
    for (const MissionGraph::Node::Mark mark : {MissionGraph::Node::Mark::Warning, MissionGraph::Node::Mark::Error})
        out += fontCss(mark == MissionGraph::Node::Mark::Error ? "xe" : "xw", nameFont(), ";fill:" + color(badgeTextColor(mark)));
    // One class for each look of a box and each kind of arrow, so that each element carries only its place.
    QHash<QByteArray, QByteArray> boxClasses;
    QList<QByteArray> nodeClasses;
    for (const MissionGraph::Node &node : m_graph.nodes) {
        const NodeStyle style = styleOf(node);
        // The CSS text itself is the key, so nodes that look the same share a class. The dashes
        // copy Qt's dashed pen, 4 widths drawn and 2 left open: at width 1 that is 4,2.
        const QByteArray css = "stroke:" + color(style.frame) + ";stroke-width:" + number(style.width)
            + (style.line == Qt::DashLine ? ";stroke-dasharray:" + number(4 * style.width) + ',' + number(2 * style.width) : "")
            + ";fill:" + color(style.fill);
        if (!boxClasses.contains(css)) {
            const QByteArray name = "b" + QByteArray::number(boxClasses.size());
            boxClasses.insert(css, name);
            out += "." + name + "{" + css + "}\n";
        }
        // One entry for each node in order, so the loop that writes the boxes finds a node's class
        // by its index.
        nodeClasses.append(boxClasses.value(css));
    }
    // Kinds 0 to 2 stand for links 1 to 3, and kind 3 for broken links of whatever number. The
    // same numbering names the groups, the classes and the arrowheads.
    for (int k = 0; k < 4; ++k) {
        const QByteArray c = color(arrowColor(k + 1, k == 3));
        const QByteArray name = ".k" + QByteArray::number(k);
        out += name + " path{fill:none;stroke:" + c + ";stroke-width:" + number(kArrowWidth) + ";marker-end:url(#h"
            + QByteArray::number(k) + ")}\n" + name + " text{fill:" + c + ";font-size:" + QByteArray::number(labelFont().pixelSize())
            + "px}\n";
    }
    out += ".k3 .d{stroke-dasharray:" + number(4 * kArrowWidth) + ',' + number(2 * kArrowWidth) + "}\n";
    for (const MissionGraph::Node::Mark mark : {MissionGraph::Node::Mark::Warning, MissionGraph::Node::Mark::Error}) {
        const QByteArray name = mark == MissionGraph::Node::Mark::Error ? "e" : "w";
        out += ".g" + name + "{fill:" + color(badgeColor(mark)) + ";stroke:#ffffff;stroke-width:1.5}\n";
    }
    out += "</style>\n<defs>\n";
    // The window's arrowhead: its tip kHeadTipGap past the line's end, its sides kHeadAngle off the line.
    const double along = kHeadLength * std::cos(qDegreesToRadians(kHeadAngle));
    // With 10 units at 22 degrees, along is about 9.27 and across 3.75. The tip is at 1.5, so the
    // back corners come to (-7.8, -3.7) and (-7.8, 3.7) after rounding.
    const double across = kHeadLength * std::sin(qDegreesToRadians(kHeadAngle));
    for (int k = 0; k < 4; ++k) {
        const QByteArray c = color(arrowColor(k + 1, k == 3));
        // userSpaceOnUse keeps the head at the drawing's own size; by default it would be
        // multiplied by the line's width. orient turns it to the direction in which the line ends.
        out += "<marker id=\"h" + QByteArray::number(k) + "\" markerUnits=\"userSpaceOnUse\" orient=\"auto\" overflow=\"visible\">"
            + "<path d=\"M" + number(kHeadTipGap) + ",0L" + number(kHeadTipGap - along) + ',' + number(-across) + 'L'
            + number(kHeadTipGap - along) + ',' + number(across) + "Z\" style=\"fill:" + c + ";stroke:" + c
            + ";stroke-width:1;stroke-dasharray:none;marker-end:none\"/></marker>\n";
    }
    out += "</defs>\n<rect x=\"" + number(area.left()) + "\" y=\"" + number(area.top()) + "\" width=\"" + number(area.width())
        + "\" height=\"" + number(area.height()) + "\" fill=\"#ffffff\"/>\n";

    // SVG paints in document order, so the arrows are written before the boxes to lie beneath
    // them, as the items' z values do in the window.
    for (int k = 0; k < 4; ++k) {
        out += "<g class=\"k" + QByteArray::number(k) + "\">\n";
        for (const QGraphicsItem *item : m_arrows) {
            if (!item)
                continue;
            const MissionGraph::Arrow &arrow = m_graph.arrows[arrowOf(item)];
            // A link 2 that is not broken belongs to group 1, a broken one to group 3. The list is
            // walked once for each group, which lets the group carry the style.
            if ((arrow.broken ? 3 : std::clamp(arrow.which, 1, 3) - 1) != k)
                continue;
            const ArrowShape shape = arrowShape(arrow);
            // The line stops just short of the tip, so the marker at its end points where the head does.
            QList<QPointF> points = arrow.path;
            // Runs from the tip to the middle of the head's back edge. Cut to 1.5 units, it ends
            // where the line has to stop for the marker to reach the tip.
            QLineF back(shape.head[0], shape.head[1] / 2 + shape.head[2] / 2);
            back.setLength(kHeadTipGap);
            // Tells the two cases of arrowShape apart. A path that already ends at the tip has its
            // last point drawn back; otherwise a short straight piece is added from its end
            // towards the tip.
            const bool endsAtTip = QLineF(points.last(), shape.head[0]).length() < 1;
            if (endsAtTip)
                points.last() = back.p2();
            QByteArray d = "M" + point(points.first());
            for (int i = 1; i + 2 < points.size(); i += 3) {
                if (isStraight(points[i - 1], points[i], points[i + 1], points[i + 2]))
                    d += "L" + point(points[i + 2]);
                else
                    d += "C" + point(points[i]) + ' ' + point(points[i + 1]) + ' ' + point(points[i + 2]);
            }
            if (!endsAtTip)
                d += "L" + point(back.p2());
            out += "<path" + QByteArray(arrow.broken ? " class=\"d\"" : "") + " d=\"" + d + "\"/><text x=\""
                + number(shape.label.at.x()) + "\" y=\"" + number(shape.label.at.y()) + "\">" + xmlText(shape.label.text)
                + "</text>\n";
        }
        out += "</g>\n";
    }
    for (int i = 0; i < m_graph.nodes.size(); ++i) {
        const MissionGraph::Node &node = m_graph.nodes[i];
        const QRectF box = boxOf(node);
        // Computed anew by the function the items use, so names, baselines and signs match the
        // window.
        const QList<GraphText> texts = nodeTexts(node);
        out += "<rect class=\"" + nodeClasses[i] + "\" x=\"" + number(box.left()) + "\" y=\"" + number(box.top())
            + "\" width=\"" + number(box.width()) + "\" height=\"" + number(box.height()) + "\" rx=\"6\"/>";
        // A second class turns both texts red; t and c set no colour, so other boxes keep the
        // default black.
        const QByteArray missing = node.exists ? "" : " r";
        out += svgText(texts[0], "t" + missing) + svgText(texts[1], "c" + missing);
        // The same test by which nodeTexts adds the third text, so texts[2] exists here.
        if (hasBadge(node)) {
            const QRectF badge = badgeOf(node);
            const QByteArray mark = node.mark == MissionGraph::Node::Mark::Error ? "e" : "w";
            out += "<circle class=\"g" + mark + "\" cx=\"" + number(badge.center().x()) + "\" cy=\"" + number(badge.center().y())
                + "\" r=\"" + number(kBadgeRadius) + "\"/>" + svgText(texts[2], "x" + mark);
        }
        out += '\n';
    }
    out += "</svg>\n";
    return out;
}
