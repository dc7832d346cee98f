/*
 * Lets the user pick a saved template or another mission as the source for the wizard, and delete
 * or rename templates on the way. refill rebuilds m_sources and the visible list in the same
 * order, and chosen relies on that to turn the current row into a source. Changes of selection
 * lead to updateButtons; deleting and renaming end in refill, so the list follows what is stored.
 */
#include "wizard/templatedialog.h"

#include "common/fileerror.h"
#include "common/folders.h"
#include "common/prompts.h"
#include "common/stockbutton.h"
#include "common/textfile.h"
#include "wizard/wizardtemplates.h"
#include "wizard/wizardtexts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

void makeRoomForTitle(QWidget &window)
{
    QFont titleFont = window.font();
    // Measured in bold, so that the width suffices where the system draws captions in bold.
    titleFont.setBold(true);
    // The icon and the three buttons of a title bar, and its margins.
    const int room = QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + 150;
    // A size given before the window is shown is the one it opens in; its layout keeps it.
    const QSize hint = window.sizeHint();
    // The layout's own width still wins when it is larger; the height is left to the layout.
    window.resize(std::max(hint.width(), room), hint.height());
}

LoadTemplateDialog::LoadTemplateDialog(const QList<Source> &missions, QWidget *parent)
    : QDialog(parent), m_missions(missions)
{
    setObjectName(QStringLiteral("LoadTemplate"));
    setWindowTitle(WizardTexts::LoadTemplateCaption);

    auto *label = new QLabel(WizardTexts::LoadTemplateLabel, this);
    Sources = new QListWidget(this);
    Sources->setObjectName(QStringLiteral("Sources"));
    Sources->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(Sources);
    DeleteTemplate = new QPushButton(WizardTexts::DeleteTemplateButton, this);
    DeleteTemplate->setObjectName(QStringLiteral("DeleteTemplate"));
    RenameTemplate = new QPushButton(WizardTexts::RenameTemplateButton, this);
    RenameTemplate->setObjectName(QStringLiteral("RenameTemplate"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // whichever of these two has the focus. This way Enter stays with OK.
    for (QPushButton *button : {DeleteTemplate, RenameTemplate})
        button->setAutoDefault(false);
    OkButton = new QPushButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    makeStockButton(OkButton, QDialogButtonBox::Ok);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    makeStockButton(CancelButton, QDialogButtonBox::Cancel);

    auto *side = new QVBoxLayout;
    side->addWidget(DeleteTemplate);
    side->addWidget(RenameTemplate);
    side->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(Sources, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    bottom->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(Sources, &QListWidget::itemSelectionChanged, this, &LoadTemplateDialog::updateButtons);
    connect(Sources, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(DeleteTemplate, &QPushButton::clicked, this, &LoadTemplateDialog::DeleteTemplateClick);
    connect(RenameTemplate, &QPushButton::clicked, this, &LoadTemplateDialog::RenameTemplateClick);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Filled after the connections are made, so that selecting the first row below already updates
    // the buttons.
    refill(QString());
    if (Sources->count() > 0)
        Sources->setCurrentRow(0);
    makeRoomForTitle(*this);
    // Must follow makeRoomForTitle, whose width it takes up: a caption needing 500 gives 500, one
    // needing 300 gives 420. The height is replaced by 320.
    resize(std::max(420, width()), 320);
}

// A row can be current without being selected, and then it does not count as chosen. The pointer
// leads into m_sources and is no longer valid after refill.
const LoadTemplateDialog::Source *LoadTemplateDialog::chosen() const
{
    const int row = Sources->currentRow();
    if (row < 0 || row >= m_sources.size() || !Sources->item(row)->isSelected())
        return nullptr;
    return &m_sources[row];
}

void LoadTemplateDialog::refill(const QString &select)
{
    m_sources.clear();
    for (const QString &name : WizardTemplates::names())
        m_sources.append({WizardTexts::TemplateItem.arg(name), WizardTemplates::path(name), 0, name});
    // Templates come first, then the missions handed to the constructor, which stay the same for
    // the dialog's life.
    m_sources.append(m_missions);
    Sources->clear();
    for (const Source &source : std::as_const(m_sources)) {
        Sources->addItem(source.item);
        // Missions have an empty templateName, so an empty select must not be compared or it would
        // match them.
        if (!select.isEmpty() && source.templateName == select)
            Sources->setCurrentRow(Sources->count() - 1);
    }
    // Called outright, so the buttons are right even when refilling brings no change of selection.
    updateButtons();
}

void LoadTemplateDialog::updateButtons()
{
    const Source *source = chosen();
    OkButton->setEnabled(source);
    // Just a template can be deleted or renamed; for a mission OK alone is enabled.
    const bool isTemplate = source && !source->templateName.isEmpty();
    DeleteTemplate->setEnabled(isTemplate);
    RenameTemplate->setEnabled(isTemplate);
}

void LoadTemplateDialog::DeleteTemplateClick()
{
    const Source *source = chosen();
    // The method is public and can be called without the button, so it checks the choice itself.
    if (!source || source->templateName.isEmpty())
        return;
    // A copy, since the source points into m_sources, which refill empties.
    const QString name = source->templateName;
    if (!prompts().ask(WizardTexts::DeleteTemplateQuestion.arg(name)))
        return;
    try {
        WizardTemplates::remove(name);
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
    // Runs after a failure too, so the list shows what is there now. No item is asked to be
    // selected.
    refill(QString());
}

void LoadTemplateDialog::RenameTemplateClick()
{
    const Source *source = chosen();
    if (!source || source->templateName.isEmpty())
        return;
    const QString from = source->templateName;
    QInputDialog ask(this);
    ask.setWindowTitle(WizardTexts::RenameTemplateCaption);
    ask.setLabelText(WizardTexts::RenameTemplateLabel);
    ask.setTextValue(from);
    makeRoomForTitle(ask);
    if (prompts().runModal(ask) != QDialog::Accepted)
        return;
    // Trimmed before comparing, so adding spaces around the old name counts as no change.
    const QString to = ask.textValue().trimmed();
    if (to == from)
        return;
    if (!isPlainName(to)) {
        prompts().inform(WizardTexts::BadTemplateName);
        return;
    }
    // Another template of that name is replaced only when the user says so; a change of case
    // alone names the same file where the system ignores case.
    const bool taken = to.compare(from, Qt::CaseInsensitive) != 0 ? fileExists(WizardTemplates::path(to))
                                                                   : WizardTemplates::names().contains(to);
    // Going from "Patrol" to "patrol", a test for the file could find the template's own file, so
    // the listed names are searched for the exact spelling instead. Going to "Guard" asks if that
    // file exists.
    if (taken && !prompts().ask(WizardTexts::TemplateExists.arg(to)))
        return;
    try {
        WizardTemplates::rename(from, to);
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
    // Selects the template under its new name, if the list has it.
    refill(to);
}
