/*
 * Runs the mission wizard modally for the selected mission and turns what the user confirms into
 * its script on disk. The wizard first gets its start state, then the values of an existing script
 * on top, and the preview and campaign folder before it is shown. Bytes equal to the file's are
 * not written, different ones need a yes in the diff window, and with no file there the script is
 * written at once. A failed read before the wizard opens only sets its status line, while a file
 * error after OK is shown and ends the run.
 */
#include "wizard/wizardlaunch.h"

#include "app/apptexts.h"
#include "app/codeeditor.h"
#include "app/mainwindow.h"
#include "app/scriptpreview.h"
#include "common/fileerror.h"
#include "common/gamepaths.h"
#include "common/prompts.h"
#include "common/textfile.h"
#include "wizard/scriptdiffdialog.h"
#include "wizard/wizarddialog.h"
#include "wizard/wizardtexts.h"

#include <QFileInfo>
#include <QListWidget>

namespace {

// Fills the wizard from the mission's script when it reads back; otherwise the
// wizard keeps its start state and its status line says why.
void fillFromScript(TForm4 &wizard, const QString &path, const QString &folder)
{
    // A mission without a script is an ordinary start, so no status line is set.
    if (!fileExists(path))
        return;
    try {
        wizard.SetValues(ReadMissionScript(readFileBytes(path), MissionNumberOfFolder(folder)));
        wizard.SetStatusLine(WizardTexts::ReadBack);
    } catch (const FileError &error) {
        wizard.SetStatusLine(WizardTexts::NotReadBack.arg(error.reason()));
    } catch (const MissionScriptError &error) {
        wizard.SetStatusLine(WizardTexts::NotReadBack.arg(error.describe()));
    }
}

} // namespace

void LaunchMissionWizard(TForm1 &form1)
{
    // The wizard reads and writes the file on disk, so unsaved editor text would be left out of
    // both.
    if (form1.SynEdit1->modifiedFlag()) {
        prompts().inform(AppTexts::WizardRefused);
        return;
    }
    const QString folder = form1.SelectedMission();
    if (folder.isEmpty())
        return;
    const int row = form1.ListBox1->currentRow();

    TForm4 wizard(folder, &form1);
    wizard.setWindowTitle(QStringLiteral("Kreator Zadania dla \"%1\"").arg(folder));
    wizard.SetStartState();
    const QString path = form1.SelectedMissionFolder() + QLatin1Char('/') + GamePaths::MissionFile;
    fillFromScript(wizard, path, folder);
    AttachScriptPreview(wizard, path);
    wizard.SetCampaignFolder(QFileInfo(form1.SelectedMissionFolder()).path());
    // Until the user writes or leaves: declining the change goes back to the wizard as it was.
    for (;;) {
        if (prompts().runModal(wizard) != QDialog::Accepted)
            return;
        const QByteArray script = MissionScriptBytes(wizard.Values());
        try {
            if (fileExists(path)) {
                // Read again on each pass, so the comparison is with the file as it is now and not
                // as it was when the wizard opened.
                const QByteArray onDisk = readFileBytes(path);
                if (onDisk == script) {
                    prompts().inform(WizardTexts::Unchanged);
                    return;
                }
                ScriptDiffDialog diff(
                    QStringLiteral("W katalogu \"%1\" znajduje się już plik \"Mission.lua\". Czy zastąpić go?").arg(folder),
                    onDisk, script, &form1);
                if (prompts().runModal(diff) != QDialog::Accepted)
                    continue;
            }
            writeFileBytes(path, script);
        } catch (const FileError &error) {
            prompts().showError(error.message());
            return;
        }
        break;
    }
    // Reached only after a write; the row was noted before the wizard opened.
    form1.SelectMission(row);
    form1.ListBox1Click();
}
