/*
 * Copies the caption from a temporary button box that holds the wanted button, and takes the icon
 * from the button's own style; any choice but Ok gets the Cancel icon.
 */
#include "common/stockbutton.h"

#include <QPushButton>
#include <QStyle>

void makeStockButton(QPushButton *button, QDialogButtonBox::StandardButton which)
{
    const QDialogButtonBox stock(which);
    button->setText(stock.button(which)->text());
    button->setIcon(button->style()->standardIcon(which == QDialogButtonBox::Ok ? QStyle::SP_DialogOkButton
                                                                                 : QStyle::SP_DialogCancelButton));
}
