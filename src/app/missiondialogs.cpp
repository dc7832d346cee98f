/*
 * Prepares two dialogs of fixed size from their designer forms and connects their buttons to
 * accept and reject. The caller reads the input from the form's fields afterwards.
 */
#include "app/missiondialogs.h"

#include "common/fitlabel.h"
#include "common/spinedit.h"
#include "common/stockbutton.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

TForm5::TForm5(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(kFixedDialog);
    // setupUi has given the dialog its designed size by now, and this freezes it.
    setFixedSize(size());
    BitBtn1->setIcon(QIcon(QStringLiteral(":/icons/addmission.png")));
    fitLinesToWidth(Label2);
    makeStockButton(BitBtn2, QDialogButtonBox::Cancel);
    // accept is virtual, so the click runs the override below.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    BitBtn1->setFocus();
}

void TForm5::accept()
{
    // Must come before the dialog closes, so a number still being typed is settled when the caller
    // reads it.
    settleSpinEdits(this);
    QDialog::accept();
}

TFormNowyKatalog::TFormNowyKatalog(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(kFixedDialog);
    setFixedSize(size());
    makeStockButton(BitBtn1, QDialogButtonBox::Ok);
    makeStockButton(BitBtn2, QDialogButtonBox::Cancel);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->setFocus();
}
