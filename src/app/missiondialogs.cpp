#include "app/missiondialogs.h"

#include "common/spinedit.h"
#include "common/stockbutton.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Makes the label's font smaller until its widest line fits, so that no word is cut
// whatever fonts the platform offers.
void fitLinesToWidth(QLabel *label)
{
    QFont font = label->font();
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    auto widest = [&lines](const QFont &f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line.trimmed()));
        return width;
    };
    while (widest(font) > label->contentsRect().width() && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    label->setFont(font);
}

} // namespace

TForm5::TForm5(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(kFixedDialog);
    setFixedSize(size());
    BitBtn1->setIcon(QIcon(QStringLiteral(":/icons/addmission.png")));
    fitLinesToWidth(Label2);
    makeStockButton(BitBtn2, QDialogButtonBox::Cancel);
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
