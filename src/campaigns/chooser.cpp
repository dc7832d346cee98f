/*
 * Runs the dialog that opens an existing campaign or creates a new one. The list's selection
 * drives the remembered name and the open button, and opening goes through the host, which can
 * first refuse to leave the current campaign. Creating builds the folder, then refills the list
 * and leaves the dialog open, so the new campaign still has to be selected and opened. Key presses
 * in the three text fields pass through the event filter before the fields see them.
 */
#include "campaigns/chooser.h"

#include "campaigns/scaffold.h"
#include "common/fileerror.h"
#include "common/fitlabel.h"
#include "common/folderlist.h"
#include "common/prompts.h"

#include <QDateTime>
#include <QIcon>
#include <QKeyEvent>

namespace {

constexpr int kShortNameTypingLimit = 6;
const QString kNoFolderName = QStringLiteral("Brak nazwy katalogu");
const QString kFolderExists = QStringLiteral("Taki katalog już istnieje.");

} // namespace

TForm2::TForm2(CampaignHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(379, 306);
    setModal(true);

    BitBtn1->setIcon(QIcon(QStringLiteral(":/icons/ok.png")));
    BitBtn2->setIcon(QIcon(QStringLiteral(":/icons/cancel.png")));
    BitBtn3->setIcon(QIcon(QStringLiteral(":/icons/addmission.png")));
    SpeedButton3->setIcon(QIcon(QStringLiteral(":/icons/dice.png")));
    fitLinesToWidth(Label1);

    LabeledEdit1->installEventFilter(this);
    LabeledEdit2->installEventFilter(this);
    Edit2->installEventFilter(this);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm2::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm2::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm2::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm2::SpeedButton3Click);
    // Enter acts on the page in front: it opens the selected campaign on the first
    // and creates the campaign on the second.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        const bool creating = PageControl1->currentWidget() == TabSheet2;
        BitBtn1->setDefault(!creating);
        BitBtn3->setDefault(creating);
    });
    // Sets the button's first state, since no selection signal has come yet.
    UpdateOpenButton();
}

void TForm2::ListBox1Click()
{
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    // A cleared selection leaves the old name in place, so whether something is selected must be
    // asked of the list, not of this string.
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
    // The selection is tested first, so the host is not asked about unsaved edits when there is
    // nothing to open.
    if (ListBox1->selectedItems().isEmpty() || !m_host.SaveEditsBeforeLeaving())
        return;
    // Closed first: what opening the campaign asks (a journal of the first mission to bring
    // back) or tells comes over the main window, not over the chooser.
    accept();
    m_host.OpenCampaign(SelectedCampaign);
}

void TForm2::SpeedButton1Click()
{
    const QString gameFolder = m_host.gameFolder();
    try {
        // The early returns and a caught FileError leave the dialog open with the fields as typed,
        // so the user can correct them and try again.
        switch (createCampaignScaffold(gameFolder, LabeledEdit1->text(), LabeledEdit2->text(), Edit2->text())) {
        case ScaffoldResult::EmptyFolderName:
            prompts().inform(kNoFolderName);
            return;
        case ScaffoldResult::FolderExists:
            prompts().inform(kFolderExists);
            return;
        case ScaffoldResult::Created:
            break;
        }
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return;
    }
    fillFolderList(m_host.campaignsFolder(), ListBox1);
    // Refilling the list can change the selection, so the button is matched to it again.
    UpdateOpenButton();
}

void TForm2::SpeedButton3Click()
{
    seedRandomNames(quint32(QDateTime::currentMSecsSinceEpoch()));
    // Text set from code is not a key press, so the typing limit in eventFilter does not apply to
    // it.
    Edit2->setText(GenerateRandomName().remove(QLatin1Char(' ')));
}

void TForm2::LabeledEdit1KeyPress(QChar &key)
{
    static const QString filtered = QStringLiteral("*/:<>?|\\");
    // The null character tells eventFilter to swallow the key.
    if (filtered.contains(key))
        key = QChar();
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // Typing stops at 6 characters, while a generated name may be set longer
    // (a plain length limit would cut it).
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Selected text counts as gone, since typing replaces it: 6 characters with 2 selected
        // plus 1 typed give 5, which passes, while 6 with none selected give 7, which is
        // swallowed. Keys without printable text, such as arrows and Backspace, are let through,
        // so a full field can still be edited.
        if (!text.isEmpty() && text.front().isPrint()
            && Edit2->text().size() - Edit2->selectedText().size() + text.size() > kShortNameTypingLimit)
            return true;
    }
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
