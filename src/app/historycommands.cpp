// The main window's windows of the local history: of the open Mission.lua, and of the
// campaign's mission scripts whose folders were renamed or deleted.
#include "app/apptexts.h"
#include "app/historywindow.h"
#include "app/mainwindow.h"
#include "app/missiondialogs.h"
#include "common/fileerror.h"
#include "common/filehistory.h"
#include "common/fitlabel.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/missionfiles.h"
#include "common/prompts.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/scriptdocument.h"

#include <QDir>
#include <QListWidget>
#include <QStatusBar>

void TForm1::MenuItem4Click()
{
    if (!MissionDir.isEmpty())
        showFileHistory(*m_document, QDir(MissionDir).dirName() + QLatin1Char('/') + GamePaths::MissionFile, this);
}

void TForm1::MenuItem5Click()
{
    if (CampaignDir.isEmpty())
        return;
    const QString briefingRoom = CampaignDir + GamePaths::BriefingRoom;
    const QString prefix = FileHistory::relativePath(m_gameFolder, briefingRoom) + QLatin1Char('/');
    QList<HistoryWindow::Entry> entries;
    for (const HistoryFile &file : fileHistory().files(m_gameFolder, prefix)) {
        const QString inBriefingRoom = file.relativePath.mid(prefix.size());
        const QStringList parts = inBriefingRoom.split(QLatin1Char('/'));
        if (prefix.size() == 1 || parts.size() != 2 || parts.at(1) != GamePaths::MissionFile
            || fileExists(m_gameFolder + file.relativePath))
            continue;
        for (const FileVersion &version : fileHistory().versionsIn(file.folder))
            entries << HistoryWindow::Entry{inBriefingRoom, version};
    }
    std::stable_sort(entries.begin(), entries.end(), [](const HistoryWindow::Entry &a, const HistoryWindow::Entry &b) {
        return a.version.time > b.version.time;
    });
    HistoryWindow window(AppTexts::CampaignHistoryTitle.arg(QDir(CampaignDir).dirName()), entries, QByteArray(),
                         AppTexts::NoMissingFiles,
                         [this](const HistoryWindow::Entry &entry, const QByteArray &bytes) {
                             return restoreIntoNewMission(entry.file.section(QLatin1Char('/'), 0, 0), bytes);
                         },
                         this);
    prompts().runModal(window);
}

bool TForm1::restoreIntoNewMission(const QString &goneFolder, const QByteArray &bytes)
{
    TForm5 dialog(this);
    // The number the mission had is offered first: free again unless another mission took it.
    dialog.SpinEdit1->setValue(qMax(0, missionNumberOfFolder(goneFolder)));
    dialog.Label2->setText(AppTexts::RestoreIntoMissionHint);
    fitLinesToWidth(dialog.Label2);
    if (prompts().runModal(dialog) != QDialog::Accepted)
        return false;
    const QString name = missionFolderName(dialog.SpinEdit1->value());
    if (MissionFolderTaken(name)) {
        prompts().inform(AppTexts::MissionExists);
        return false;
    }
    const QString briefingRoom = CampaignDir + GamePaths::BriefingRoom;
    const QString path = briefingRoom + name + QLatin1Char('/') + GamePaths::MissionFile;
    try {
        // A folder that cannot be made is reported by the write below.
        createFolderPath(briefingRoom + name);
        // A script another program put there meanwhile is never written over.
        if (!writeScript([this](const QString &text) { showNotice(text); }, m_gameFolder, path, std::nullopt, bytes,
                         VersionCause::Save)
                 .written) {
            prompts().inform(AppTexts::MissionExists);
            return false;
        }
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return false;
    }
    FillFolderList(briefingRoom, ListBox1);
    restoreSelectionToLoadedMission();
    // Unsaved edits keep the editor where it is; otherwise the restored mission opens.
    if (!SynEdit1->modifiedFlag()) {
        const QList<QListWidgetItem *> entries = ListBox1->findItems(name, Qt::MatchExactly);
        if (!entries.isEmpty())
            loadMissionEntry(ListBox1->row(entries.first()));
    }
    statusBar()->showMessage(AppTexts::RestoredIntoFolder.arg(name));
    return true;
}
