#include "app/toolbuttons.h"

#include <QIcon>
#include <QToolBar>
#include <QToolButton>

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
