#pragma once

#include <QDialogButtonBox>

class QPushButton;

// Makes a button the toolkit's own OK or Cancel button: its caption in the
// user's language and its icon.
void makeStockButton(QPushButton *button, QDialogButtonBox::StandardButton which);
