/*
 * Creates tool buttons that take their look from their bar, and changes the sizes a single bar or
 * menu is drawn with. The size changes work through a proxy style set on that one widget, so other
 * widgets keep the application's metrics.
 */
#include "app/toolbuttons.h"

#include <QIcon>
#include <QMenu>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

// The application's style with a few pixel metrics of one widget fixed.
class FixedMetricsStyle final : public QProxyStyle
{
public:
    FixedMetricsStyle(QWidget *widget, std::map<PixelMetric, int> metrics)
        : m_metrics(std::move(metrics))
    {
        // setStyle() does not take ownership, so the widget is made the parent; that is why
        // callers can create the style and keep no pointer.
        setParent(widget);
        widget->setStyle(this);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // Metrics missing from the map go on to the underlying style.
        const auto fixed = m_metrics.find(metric);
        return fixed != m_metrics.end() ? fixed->second : QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    std::map<PixelMetric, int> m_metrics;
};

} // namespace

QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &caption, const QString &hint,
                           const char *icon)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
        button->setStatusTip(hint);
    }
    // An icon alone names nothing for screen readers and UI automation.
    if (caption.isEmpty())
        button->setAccessibleName(hint);
    button->setIcon(QIcon(QStringLiteral(":/icons/") + QLatin1String(icon)));
    // Icon size and button style are copied once, so the bar must have both set before its buttons
    // are added.
    button->setIconSize(bar->iconSize());
    button->setToolButtonStyle(bar->toolButtonStyle());
    button->setAutoRaise(true);
    if (bar->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        button->setFixedHeight(90);
        button->setMinimumWidth(90);
    }
    bar->addWidget(button);
    return button;
}

void fitIconsToBar(QToolBar *bar)
{
    new FixedMetricsStyle(bar, {{QStyle::PM_ToolBarFrameWidth, 0}, {QStyle::PM_ToolBarItemMargin, 0}});
}

void setMenuIconSize(QMenu *menu, int size)
{
    // A menu takes the size of its icons from PM_SmallIconSize.
    new FixedMetricsStyle(menu, {{QStyle::PM_SmallIconSize, size}});
}
