#include "campaigns/chooser.h"

#include "app/apptexts.h"
#include "app/codeeditor.h"
#include "app/mainwindow.h"
#include "common/folders.h"

#include <QKeyEvent>
#include <QStyle>

TForm2::TForm2(TForm1 *form1)
    : QDialog(form1), m_form1(form1)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(379, 306);
    setModal(true);

    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    LabeledEdit1->installEventFilter(this);
    LabeledEdit2->installEventFilter(this);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm2::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm2::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    UpdateOpenButton();
}

void TForm2::ListBox1Click()
{
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (!selected.isEmpty())
        SelectedCampaign = selected.first()->text();
    UpdateOpenButton();
}

void TForm2::UpdateOpenButton()
{
    BitBtn1->setEnabled(!ListBox1->selectedItems().isEmpty());
}

void TForm2::BitBtn1Click()
{
    if (ListBox1->selectedItems().isEmpty() || !m_form1->SaveEditsBeforeLeaving())
        return;
    TForm1 &form1 = *m_form1;
    form1.SynEdit1->setModifiedFlag(false);
    form1.CampaignDir = form1.gameFolder() + form1.CampaignsRoot + SelectedCampaign;
    createFolderPath(form1.CampaignDir + AppTexts::BriefingRoom);
    form1.FillFolderList(form1.CampaignDir + AppTexts::BriefingRoom, form1.ListBox1);
    form1.SetCampaignControlsEnabled(true);
    if (form1.ListBox1->count() > 0) {
        form1.SelectMission(0);
        form1.ListBox1Click();
    }
    accept();
}

void TForm2::LabeledEdit1KeyPress(QChar &key)
{
    static const QString filtered = QStringLiteral("*/:<>?|\\");
    if (filtered.contains(key))
        key = QChar();
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == LabeledEdit1 || watched == LabeledEdit2) && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1) {
            QChar key = text.front();
            LabeledEdit1KeyPress(key);
            if (key.isNull())
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
