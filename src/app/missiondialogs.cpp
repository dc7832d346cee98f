/*
 * Sets up three small question dialogs: two laid out by generated setupUi code and held at their
 * designed size, one built by hand around a list. Their buttons end in accept or reject, so the
 * dialog's result tells whether there is an answer. The answer itself stays in the widgets; the
 * list dialog also gives it as a row through chosen().
 */
#include "app/missiondialogs.h"

#include "common/fitlabel.h"
#include "common/spinedit.h"
#include "common/stockbutton.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// CustomizeWindowHint drops the default title bar buttons, which leaves the title and the close
// button named here.
constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

TForm5::TForm5(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(kFixedDialog);
    // Must follow setupUi, which gives the dialog the size that is frozen here.
    setFixedSize(size());
    BitBtn1->setIcon(QIcon(QStringLiteral(":/icons/addmission.png")));
    fitLinesToWidth(Label2);
    makeStockButton(BitBtn2, QDialogButtonBox::Cancel);
    // accept is virtual, so the click runs TForm5::accept, which settles the number before the
    // dialog closes.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    BitBtn1->setFocus();
}

void TForm5::accept()
{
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

MissionChoiceDialog::MissionChoiceDialog(const QString &caption, const QString &prompt, const QStringList &entries,
                                         QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    ChoiceList = new QListWidget(this);
    ChoiceList->setObjectName(QStringLiteral("ChoiceList"));
    ChoiceList->addItems(entries);
    layout->addWidget(ChoiceList);
    auto *buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QDialogButtonBox::Ok);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    makeStockButton(OkButton, QDialogButtonBox::Ok);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    makeStockButton(cancel, QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // A new list has no current row and sends no signal about it, so the button starts disabled by
    // hand.
    OkButton->setEnabled(false);
    connect(ChoiceList, &QListWidget::currentRowChanged, this, [this](int row) { OkButton->setEnabled(row >= 0); });
    connect(ChoiceList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int MissionChoiceDialog::chosen() const
{
    return ChoiceList->currentRow();
}
