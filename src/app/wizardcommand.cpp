// The main window's "Kreator" command: the mission wizard for the selected
// mission, filled from its Mission.lua when that reads back, and, when the user
// confirms the change, that mission's new Mission.lua.
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/scriptpreview.h"
#include "common/fileerror.h"
#include "common/gamepaths.h"
#include "common/missionfiles.h"
#include "common/prompts.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/scriptdocument.h"
#include "wizard/readbackwait.h"
#include "wizard/scriptdiffdialog.h"
#include "wizard/wizarddialog.h"
#include "wizard/wizardtexts.h"

#include <QFileInfo>
#include <QListWidget>

namespace {

// Fills the wizard from the mission's script when it reads back; otherwise the
// wizard keeps its start state and its status line says why.
void fillFromScript(QWidget *window, TForm4 &wizard, const QString &path, const QString &folder)
{
    if (!fileExists(path))
        return;
    try {
        const MissionReadBack readBack =
            readMissionScriptWaiting(window, readFileBytes(path), qMax(0, missionNumberOfFolder(folder)));
        wizard.SetValues(readBack.values);
        const QString note = readBack.note();
        wizard.SetStatusLine(note.isEmpty() ? WizardTexts::ReadBack : WizardTexts::ReadBack + QLatin1Char(' ') + note);
    } catch (const FileError &error) {
        wizard.SetStatusLine(WizardTexts::NotReadBack.arg(error.reason()));
    } catch (const MissionScriptError &error) {
        wizard.SetStatusLine(WizardTexts::NotReadBack.arg(error.describe()));
    }
}

} // namespace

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
    const QString path = SelectedMissionFolder() + QLatin1Char('/') + GamePaths::MissionFile;
    fillFromScript(this, wizard, path, folder);
    attachScriptPreview(wizard, path);
    wizard.SetCampaignFolder(QFileInfo(SelectedMissionFolder()).path());
    // Until the user writes or leaves: declining the change goes back to the wizard as it was.
    for (;;) {
        if (prompts().runModal(wizard) != QDialog::Accepted)
            return;
        const QByteArray script = missionScriptBytes(wizard.Values());
        bool declined = false;
        try {
            std::optional<QByteArray> onDisk = bytesOnDisk(path);
            for (;;) {
                if (onDisk) {
                    if (*onDisk == script) {
                        prompts().inform(WizardTexts::Unchanged);
                        return;
                    }
                    ScriptDiffDialog diff(AppTexts::ReplaceScriptQuestion.arg(folder), *onDisk, script, this);
                    if (prompts().runModal(diff) != QDialog::Accepted) {
                        declined = true;
                        break;
                    }
                }
                ScriptWrite written = writeScript([this](const QString &text) { showNotice(text); }, m_gameFolder, path,
                                                  onDisk, script, VersionCause::Wizard);
                if (written.written)
                    break;
                // Changed while the difference was shown: it is shown again, against what is there now.
                onDisk = std::move(written.found);
            }
        } catch (const FileError &error) {
            prompts().showError(error.message());
            return;
        }
        if (!declined)
            break;
    }
    loadMissionEntry(row);
}
