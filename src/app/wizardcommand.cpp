// The main window's "Kreator" command: the mission wizard for the selected
// mission and, when the user confirms it, that mission's Mission.lua.
#include "app/apptexts.h"
#include "app/codeeditor.h"
#include "app/mainwindow.h"
#include "common/fileerror.h"
#include "common/gamepaths.h"
#include "common/prompts.h"
#include "common/textfile.h"
#include "wizard/wizarddialog.h"

#include <QListWidget>

void TForm1::ToolButton5Click()
{
    if (SynEdit1->modifiedFlag()) {
        prompts().inform(AppTexts::WizardRefused);
        return;
    }
    const QString folder = SelectedMission();
    if (folder.isEmpty())
        return;
    const int row = ListBox1->currentRow();

    TForm4 wizard(folder, this);
    wizard.setWindowTitle(AppTexts::WizardCaption.arg(folder));
    wizard.SetStartState();
    if (prompts().runModal(wizard) != QDialog::Accepted)
        return;

    const QString path = SelectedMissionFolder() + QLatin1Char('/') + GamePaths::MissionFile;
    if (fileExists(path) && !prompts().ask(AppTexts::ReplaceScriptQuestion.arg(folder)))
        return;
    try {
        WriteMissionScript(wizard.Values(), path);
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return;
    }
    SelectMission(row);
    ListBox1Click();
}
