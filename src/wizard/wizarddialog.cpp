/*
 * Runs the mission wizard dialog: it wires the form's controls to the rules that show, reset and
 * enable them, and moves a mission's values in and out. A change of mission type goes through
 * ComboBox1Change, while the next-mission boxes and the end option meet in applyNextMissionStates.
 * Saving a template takes the result of Values; loading a template or another mission ends in
 * SetValues, which fills the form in the order the rules need. Handlers set controls that have
 * rules of their own, so it matters which signals also fire on changes made from code.
 */
#include "wizard/wizarddialog.h"

#include "common/fileerror.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/inerttext.h"
#include "common/missionfiles.h"
#include "common/prompts.h"
#include "common/spinedit.h"
#include "common/stockbutton.h"
#include "common/textfile.h"
#include "wizard/applycontrols.h"
#include "wizard/readbackwait.h"
#include "wizard/templatedialog.h"
#include "wizard/wizardfields.h"
#include "wizard/wizardhints.h"
#include "wizard/wizardrules.h"
#include "wizard/wizardtemplates.h"
#include "wizard/wizardtexts.h"

#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

TForm4::TForm4(const QString &missionFolder, QWidget *parent)
    : QDialog(parent), m_missionFolder(missionFolder)
{
    // Qt needs this explicit call when the resource is linked in from a static library, and it has
    // to come before the first :/icons path is opened.
    Q_INIT_RESOURCE(icons);
    setupUi(this);
    applyWizardControls(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(759, 629);

    makeStockButton(BitBtn1, QDialogButtonBox::Ok);
    makeStockButton(BitBtn2, QDialogButtonBox::Cancel);
    BitBtn3->setIcon(QIcon(QStringLiteral(":/icons/save.png")));
    BitBtn4->setIcon(QIcon(QStringLiteral(":/icons/campaigns.png")));
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/info.png")));
    RichMemo1->viewport()->setCursor(Qt::ArrowCursor);
    // In the box's own font, on the panel's colour; a guide text longer than the fixed-size box scrolls.
    QPalette hintColours = RichMemo1->palette();
    hintColours.setColor(QPalette::Base, hintColours.color(QPalette::Window));
    RichMemo1->setPalette(hintColours);
    RichMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statusLine = new QLabel(Panel2);
    m_statusLine->setObjectName(QStringLiteral("StatusLine"));
    m_statusLine->setGeometry(RichMemo1->x() + 4, 60, RichMemo1->width() - 4, 20);
    m_statusLine->setStyleSheet(QStringLiteral("QLabel { font-size: 8pt; font-weight: bold; }"));
    m_statusLine->setWordWrap(true);
    // It can quote a script's error message: never markup.
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->hide();
    BitBtn5 = new QPushButton(WizardTexts::PreviewButton, Panel1);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setGeometry(BitBtn4->geometry().translated(BitBtn4->width() + 8, 0));
    BitBtn5->setAutoDefault(false);

    // start() on a running timer begins it anew, and an interval of 0 fires once control is back
    // in the event loop. SetValues can therefore change dozens of controls and still cause a
    // single valuesEdited.
    m_editedLater.setSingleShot(true);
    m_editedLater.setInterval(0);
    connect(&m_editedLater, &QTimer::timeout, this, &TForm4::valuesEdited);
    // Tied to the timer, so nothing reaches it while the dialog's children are destroyed after it.
    QTimer *later = &m_editedLater;
    auto edited = [later] { later->start(); };
    for (QSpinBox *box : findChildren<QSpinBox *>())
        connect(box, &QSpinBox::valueChanged, later, edited);
    for (QComboBox *box : findChildren<QComboBox *>())
        connect(box, &QComboBox::currentIndexChanged, later, edited);
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, later, edited);
    for (QListWidget *list : {ListBox1, ListBox2, ListBox3}) {
        connect(list->model(), &QAbstractItemModel::rowsInserted, later, edited);
        connect(list->model(), &QAbstractItemModel::rowsRemoved, later, edited);
        connect(list->model(), &QAbstractItemModel::modelReset, later, edited);
    }

    // The point buttons, and the two blank-page buttons after them, must have their icons before
    // the "?" loop below, because that loop takes the SpeedButtons whose icon is still null. The
    // last argument is the number of points at which the add button stops.
    connectPointList(ListBox1, SpinEdit3, SpeedButton2, SpeedButton3, SpeedButton4, 10);
    connectPointList(ListBox2, SpinEdit13, SpeedButton8, SpeedButton9, SpeedButton10, 5);
    connectPointList(ListBox3, SpinEdit14, SpeedButton12, SpeedButton13, SpeedButton14, 10);
    for (QToolButton *button : {SpeedButton33, SpeedButton34})
        button->setIcon(QIcon(QStringLiteral(":/icons/blankpage.png")));
    // The four dialogue pages share a narrow strip; a slightly smaller tab font keeps every caption whole.
    QFont tabFont = PageControl2->tabBar()->font();
    tabFont.setPointSizeF(tabFont.pointSizeF() * 0.9);
    PageControl2->tabBar()->setFont(tabFont);

    // Every other small button is a "?" button; one handler tells them apart by name.
    const QIcon question(QStringLiteral(":/icons/question.png"));
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->objectName().startsWith(QLatin1String("SpeedButton")) && button->icon().isNull()) {
            button->setIcon(question);
            button->setAccessibleName(HelpButtonName);
            connect(button, &QToolButton::clicked, this, &TForm4::SpeedButton17Click);
        }
    }

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm4::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm4::BitBtn4Click);
    // A choice made from code runs no rule; only the user's choice does, and only when it is another
    // type: choosing the type already chosen keeps the waypoints and the number typed in.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        if (index != m_typeShown)
            ComboBox1Change();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm4::UpdateOkButton);
    // This must stay with activated. Ticking EndCampaign can set this list from 1 to 0 in code; if
    // that ran TypEndGameChange, the handler would untick EndCampaign again at once.
    connect(TypEndGame, &QComboBox::activated, this, &TForm4::TypEndGameChange);
    // Check boxes run their rule on every change, also one made by another rule.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm4::CheckBox1Change);
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm4::CheckBox2Change);
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm4::CheckBox3Change);
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm4::CheckBox4Change);
    connect(EndCampaign, &QCheckBox::toggled, this, &TForm4::EndCampaignChange);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm4::PageControl1Change);

    // A check box that keeps its first state sends no toggled, so its rule has not run yet; the
    // starting states are set by hand.
    for (QWidget *w : std::initializer_list<QWidget *>{EndScreenLosID, EndScreenWinID, GroupBox5, ZadanieSpecjalne,
                                                       SpinEdit7, SpinEdit8, Label7, Label8, SpeedButton18,
                                                       SpeedButton19})
        w->setEnabled(false);
    UpdateOkButton();
    PageControl1->setFocus();
}

void TForm4::connectPointList(QListWidget *list, QSpinBox *number, QToolButton *add, QToolButton *remove,
                              QToolButton *clear, int most)
{
    add->setIcon(QIcon(QStringLiteral(":/icons/plus.png")));
    remove->setIcon(QIcon(QStringLiteral(":/icons/minus.png")));
    clear->setIcon(QIcon(QStringLiteral(":/icons/broom.png")));
    add->setAccessibleName(AddPointName);
    remove->setAccessibleName(RemovePointName);
    clear->setAccessibleName(ClearPointsName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(add, &QToolButton::clicked, this, [list, number, most] { AddPoint(list, number, most); });
    connect(remove, &QToolButton::clicked, this, [list] { RemovePoint(list); });
    connect(clear, &QToolButton::clicked, list, &QListWidget::clear);
}

// Appends the field's value as decimal text. A full list ignores the click without a message: with
// a limit of 5, the sixth add does nothing. Equal numbers may be added more than once.
void TForm4::AddPoint(QListWidget *list, const QSpinBox *number, int most)
{
    if (list->count() >= most)
        return;
    list->addItem(QString::number(number->value()));
}

void TForm4::RemovePoint(QListWidget *list)
{
    for (int row = list->count() - 1; row >= 0; --row) {
        if (list->item(row)->isSelected())
            delete list->takeItem(row);
    }
    list->clearSelection();
}

// Indices set from code send no activated, so the type rule is called explicitly at the end. The
// guide text is also set by hand, since currentChanged stays silent when the first tab is already
// in front.
void TForm4::SetStartState()
{
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    TypEndGame->setCurrentIndex(0);
    PageControl1->setCurrentWidget(TabSheet1);
    PageControl2->setCurrentWidget(TabSheet6);
    RichMemo1->setPlainText(TabHintText(0));
    ComboBox1Change();
}

// Fits the type-dependent controls to the chosen type's row. Every run empties the waypoints and
// puts SpinEdit1 back to the row's value, so stored values can be filled in only after it.
void TForm4::ComboBox1Change()
{
    m_typeShown = ComboBox1->currentIndex();
    const MissionTypeRow &row = missionTypeRule(m_typeShown);
    ListBox1->clear();
    Label2->setVisible(row.firstFieldShown);
    if (row.firstCaption)
        Label2->setText(QString::fromUtf8(row.firstCaption));
    SpinEdit1->setVisible(row.firstFieldShown);
    // The range goes first: setValue clamps to the range in force, so the new value would
    // otherwise be cut to the former type's limits.
    SpinEdit1->setRange(row.firstMinimum, row.firstMaximum);
    SpinEdit1->setValue(row.firstValue);

    const bool civilians = row.secondField == MissionTypeRow::SecondField::Civilians;
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, SpinEdit2, SpeedButton1})
        w->setVisible(civilians);
    if (civilians) {
        Label3->setText(CiviliansCaption);
        SpinEdit2->setRange(CiviliansMinimum, CiviliansMaximum);
        SpinEdit2->setValue(CiviliansMinimum);
    } else if (row.secondField == MissionTypeRow::SecondField::Reset) {
        // Reset brings back the range and start value that the control table gives SpinEdit2. A
        // row that asks for neither kind leaves the hidden field's range and number as they were.
        SpinEdit2->setRange(0, 250);
        SpinEdit2->setValue(0);
    }
    GroupBox1->setVisible(row.waypointsShown);
    SpeedButton17->setVisible(row.firstHintShown);
}

// Item 0 is the prompt to choose a type and -1 means that nothing is chosen, so OK needs an index
// of 1 or more.
void TForm4::UpdateOkButton()
{
    const int type = ComboBox1->currentIndex();
    BitBtn1->setEnabled(type != 0 && type != -1);
}

// Zeroes both record numbers on ticking as well as on unticking. SetValues therefore shows
// CheckBox1 before the numbers: an EndEmailRecord of 4 filled in first would be 0 after the
// toggle.
void TForm4::CheckBox1Change()
{
    const bool checked = CheckBox1->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{Label8, SpinEdit8, Label7, SpinEdit7, SpeedButton18, SpeedButton19})
        w->setEnabled(checked);
    SpinEdit7->setValue(0);
    SpinEdit8->setValue(0);
}

void TForm4::CheckBox2Change()
{
    GroupBox3->setEnabled(!CheckBox2->isChecked());
}

void TForm4::CheckBox3Change()
{
    if (CheckBox3->isChecked())
        TypEndGame->setCurrentIndex(0);
    applyNextMissionStates();
}

// If EndCampaign was ticked, setChecked(false) runs EndCampaignChange in the middle of this
// method. The last call then works out the states again from the settled boxes, and its result for
// GroupBox5 and EndCampaign is the one that stands.
void TForm4::CheckBox4Change()
{
    const bool choice = CheckBox4->isChecked();
    GroupBox5->setEnabled(choice);
    EndCampaign->setEnabled(!choice);
    if (choice) {
        TypEndGame->setCurrentIndex(0);
        EndCampaign->setChecked(false);
    }
    applyNextMissionStates();
}

void TForm4::EndCampaignChange()
{
    if (EndCampaign->isChecked())
        TypEndGame->setCurrentIndex(0);
    applyNextMissionStates();
}

// If EndCampaign was ticked, unticking it runs EndCampaignChange first. That handler sees the box
// already clear and so keeps the option the user has just chosen.
void TForm4::TypEndGameChange()
{
    EndCampaign->setChecked(false);
    applyNextMissionStates();
}

// Has to run after a rule has finished changing the three boxes and the end option, which it reads
// afresh. Enabling a control sends no toggled or activated, so this cannot start the rules again.
void TForm4::applyNextMissionStates()
{
    const NextMissionStates s = nextMissionEnabledStates(CheckBox3->isChecked(), CheckBox4->isChecked(),
                                                         EndCampaign->isChecked(), TypEndGame->currentIndex());
    TypEndGame->setEnabled(s.TypEndGame);
    ZadanieA2->setEnabled(s.ZadanieA2);
    ZadanieB3->setEnabled(s.ZadanieB3);
    EndScreenWinID->setEnabled(s.EndScreenWinID);
    EndScreenLosID->setEnabled(s.EndScreenLosID);
    LosMissionActionID1->setEnabled(s.LosMissionActionID1);
    GroupBox5->setEnabled(s.GroupBox5);
    EndCampaign->setEnabled(s.EndCampaign);
    ZadanieSpecjalne->setEnabled(s.ZadanieSpecjalne);
}

void TForm4::PageControl1Change()
{
    RichMemo1->setPlainText(TabHintText(PageControl1->currentIndex()));
}

// The clicked button is known only from sender(). A direct call has no sender, which leads to an
// empty name, an empty text and no message.
void TForm4::SpeedButton17Click()
{
    const QString text = fieldHintText(sender() ? sender()->objectName() : QString(), ComboBox1->currentIndex(),
                                       m_missionFolder);
    if (!text.isEmpty())
        prompts().inform(text);
}

// QDialog::accept closes the dialog with Accepted, so typed text is settled first for a later
// Values() to return it.
void TForm4::accept()
{
    settleSpinEdits(this);
    QDialog::accept();
}

void TForm4::SetCampaignFolder(const QString &briefingRoom)
{
    m_briefingRoom = briefingRoom;
}

void TForm4::BitBtn3Click()
{
    QInputDialog ask(this);
    ask.setWindowTitle(WizardTexts::SaveTemplateCaption);
    ask.setLabelText(WizardTexts::SaveTemplateLabel);
    makeRoomForTitle(ask);
    if (prompts().runModal(ask) != QDialog::Accepted)
        return;
    const QString name = ask.textValue().trimmed();
    // Checked after trimming and before the name becomes part of a path, so a refused name never
    // reaches the file calls.
    if (!isPlainName(name)) {
        prompts().inform(WizardTexts::BadTemplateName);
        return;
    }
    const QString path = WizardTemplates::path(name);
    if (fileExists(path) && !prompts().ask(WizardTexts::TemplateExists.arg(name)))
        return;
    try {
        createFolderPath(WizardTemplates::folder());
        writeFileBytes(path, missionScriptBytes(Values()));
        SetStatusLine(WizardTexts::TemplateSaved.arg(name));
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
}

void TForm4::BitBtn4Click()
{
    QList<LoadTemplateDialog::Source> missions;
    if (!m_briefingRoom.isEmpty()) {
        for (const QString &mission : listSubfolders(m_briefingRoom)) {
            // The mission being edited is left out, whatever the case of its folder name. A
            // negative folder number becomes 0.
            if (mission.compare(m_missionFolder, Qt::CaseInsensitive) != 0)
                missions.append({WizardTexts::MissionItem.arg(mission),
                                 m_briefingRoom + QLatin1Char('/') + mission + QLatin1Char('/') + GamePaths::MissionFile,
                                 qMax(0, missionNumberOfFolder(mission)), QString()});
        }
    }
    if (missions.isEmpty() && WizardTemplates::names().isEmpty()) {
        prompts().inform(WizardTexts::NoTemplates);
        return;
    }
    LoadTemplateDialog choose(missions, this);
    if (prompts().runModal(choose) != QDialog::Accepted || !choose.chosen())
        return;
    const LoadTemplateDialog::Source source = *choose.chosen();
    try {
        // Reading the file and the script finishes before SetValues is entered, so an exception
        // from either leaves the controls as they were and only the status line changes.
        SetValues(readMissionScriptWaiting(this, readFileBytes(source.path), source.missionNumber).values);
        SetStatusLine(WizardTexts::TemplateLoaded.arg(source.item));
    } catch (const FileError &error) {
        SetStatusLine(WizardTexts::TemplateNotLoaded.arg(source.item, error.reason()));
    } catch (const MissionScriptError &error) {
        SetStatusLine(WizardTexts::TemplateNotLoaded.arg(source.item, error.describe()));
    }
}

void TForm4::SetStatusLine(const QString &text)
{
    m_statusLine->setText(inertLine(text, Tabs::Kept));
    m_statusLine->setVisible(!text.isEmpty());
    // The line wraps at the bottom of the panel; the guide text gives up the room it takes.
    m_statusLine->ensurePolished();
    // Measured only after ensurePolished has put the style sheet's font in place. The least height
    // is 20; a text that needs 34 pixels puts the label's top at the panel height minus 36, and
    // RichMemo1 ends there. Without a text RichMemo1 gets its 64 pixels back.
    const int height = std::max(20, m_statusLine->heightForWidth(m_statusLine->width()));
    const int bottom = Panel2->height() - 2;
    m_statusLine->setGeometry(m_statusLine->x(), bottom - height, m_statusLine->width(), height);
    RichMemo1->resize(RichMemo1->width(), text.isEmpty() ? 64 : m_statusLine->y() - RichMemo1->y());
}

QString TForm4::StatusLineText() const
{
    return m_statusLine->text();
}

void TForm4::SetValues(const MissionWizardValues &v)
{
    // The controls whose changes reset others first, in the order their rules need: the mission
    // type resets its fields and points, the mail rule the record numbers, the next-mission boxes
    // the end option. The numbers and points come after them.
    ComboBox1->setCurrentIndex(v.ComboBox1);
    // setCurrentIndex sends no activated, so the rule is run by hand.
    ComboBox1Change();
    // TypEndGame comes last because CheckBox3, CheckBox4 and EndCampaign each set it to 0 when
    // they become ticked, and an option filled in before them could be lost. Every name here has
    // to be in the control table, as the pointer found is dereferenced at once.
    for (const char *name : {"CheckBox2", "ComboBox2", "CheckBox1", "CheckBox3", "CheckBox4", "EndCampaign", "TypEndGame"})
        showWizardValue(this, *findWizardControl(QLatin1String(name)), v);
    applyNextMissionStates();
    for (const WizardControl &control : wizardControls()) {
        if (control.kind == WizardControl::Kind::SpinEdit || control.kind == WizardControl::Kind::PointList)
            showWizardValue(this, control, v);
    }
}

MissionWizardValues TForm4::Values() const
{
    // An enabled member is the control's own setting, not whether its group is enabled.
    auto enabled = [](const QWidget *w) { return !w->testAttribute(Qt::WA_ForceDisabled); };
    MissionWizardValues v;
    takeWizardValues(this, v);
    // isEnabled() would also be false for a control that merely sits in a disabled group;
    // WA_ForceDisabled tells that the widget itself was disabled.
    v.GroupBox5Enabled = enabled(GroupBox5);
    v.ZadanieSpecjalneEnabled = enabled(ZadanieSpecjalne);
    v.ZadanieA2Enabled = enabled(ZadanieA2);
    v.ZadanieB3Enabled = enabled(ZadanieB3);
    v.TypEndGameEnabled = enabled(TypEndGame);
    v.EndScreenLosIDEnabled = enabled(EndScreenLosID);
    v.EndScreenWinIDEnabled = enabled(EndScreenWinID);
    return v;
}
