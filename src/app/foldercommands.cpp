// The main window's commands on mission folders and campaign files: add,
// rename, delete, explore, Missions.lua and Description.txt.
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/missiondialogs.h"
#include "app/missionseditor.h"
#include "campaigns/linkrename.h"
#include "common/fileerror.h"
#include "common/filehistory.h"
#include "common/folders.h"
#include "common/gamepaths.h"
#include "common/missionfiles.h"
#include "common/prompts.h"
#include "common/recoveryjournal.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/scriptdocument.h"

#include <QDesktopServices>
#include <QDir>
#include <QListWidget>
#include <QStatusBar>
#include <QUrl>

namespace {

// The row of the first entry equal to name when letters are compared without regard to case.
int rowOfName(const QListWidget *list, const QString &name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// A folder name less its extension, unless the only dot starts the name.
QString withoutExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// The versions of the files of a renamed mission folder go with it. oldRelative: the folder's path
// in the game folder, taken while it still existed.
void moveVersionsWithFolder(const QString &gameFolder, const QString &oldRelative, const QString &newFolder,
                            QStatusBar *statusBar)
{
    const QString newRelative = FileHistory::relativePath(gameFolder, newFolder);
    // A folder reached through a link keeps its history where the link leads.
    if (oldRelative.isEmpty() || newRelative.isEmpty() || newRelative == oldRelative)
        return;
    FileHistory &history = fileHistory();
    try {
        for (const HistoryFile &file : history.files(gameFolder, oldRelative + QLatin1Char('/')))
            history.moveVersions(gameFolder, file.relativePath, newRelative + file.relativePath.mid(oldRelative.size()));
    } catch (const FileError &error) {
        statusBar->showMessage(AppTexts::HistoryNotMoved.arg(QDir(newFolder).dirName(), error.reason()));
    }
}

// The script's last bytes go into the history before its folder goes, so "Historia kampanii"
// can bring the mission back whatever becomes of the trash.
void keepScriptOfDeletedMission(const QString &gameFolder, const QString &folder, QStatusBar *statusBar)
{
    const QString path = folder + QLatin1Char('/') + GamePaths::MissionFile;
    if (!fileExists(path))
        return;
    try {
        keepReplacedVersion([statusBar](const QString &text) { statusBar->showMessage(text); }, gameFolder, path,
                            readFileBytes(path), QByteArray(), VersionCause::MissionDeleted);
    } catch (const FileError &) {
        // Unreadable: it goes to the trash all the same, the one place that keeps it then.
    }
}

// Links of other missions that named the renamed one are changed to its new name when the user
// wants it, each script keeping a version; a script another program changed meanwhile stays as it is.
void offerLinkRewrites(const QString &briefingRoom, const QString &oldName, const QString &newName,
                       const QString &gameFolder, QStatusBar *statusBar)
{
    const QList<LinkRewrite> rewrites = linkRewritesForRename(briefingRoom, oldName, newName);
    if (rewrites.isEmpty())
        return;
    QStringList missions;
    for (const LinkRewrite &rewrite : rewrites)
        missions << rewrite.mission;
    if (!prompts().ask(AppTexts::RelinkQuestion.arg(missions.join(QStringLiteral(", ")), oldName, newName)))
        return;
    try {
        for (const LinkRewrite &rewrite : rewrites) {
            if (readFileBytes(rewrite.path) != rewrite.before)
                continue;
            keepReplacedVersion([statusBar](const QString &text) { statusBar->showMessage(text); }, gameFolder,
                                rewrite.path, rewrite.before, rewrite.after, VersionCause::MissionRenamed);
            writeFileBytes(rewrite.path, rewrite.after);
        }
    } catch (const FileError &error) {
        prompts().showError(error.message());
    }
}

} // namespace

bool TForm1::MissionFolderTaken(const QString &name) const
{
    const QString briefingRoom = CampaignDir + GamePaths::BriefingRoom;
    // Also on a file system that tells case apart, m05 is the same mission as M05.
    return folderExists(briefingRoom + name) || listSubfolders(briefingRoom).contains(name, Qt::CaseInsensitive);
}

void TForm1::ToolButton6Click()
{
    if (SynEdit1->modifiedFlag()) {
        prompts().inform(AppTexts::AddRefused);
        return;
    }
    TForm5 dialog(this);
    if (prompts().runModal(dialog) != QDialog::Accepted)
        return;
    addMission(dialog.SpinEdit1->value());
}

void TForm1::addMission(int number)
{
    if (SynEdit1->modifiedFlag()) {
        prompts().inform(AppTexts::AddRefused);
        return;
    }
    const QString name = missionFolderName(number);
    const QString briefingRoom = CampaignDir + GamePaths::BriefingRoom;
    if (MissionFolderTaken(name)) {
        prompts().inform(AppTexts::MissionExists);
        return;
    }
    createFolderPath(briefingRoom);
    createFolderPath(briefingRoom + name);
    FillFolderList(briefingRoom, ListBox1);
    const int row = rowOfName(ListBox1, name);
    if (row < 0) {
        // The folder could not be made: the list goes back to the mission in the editor.
        restoreSelectionToLoadedMission();
        return;
    }
    loadMissionEntry(row);
    ToolButton5Click();
}

void TForm1::MenuItem2Click()
{
    const QString entry = SelectedMission();
    if (entry.isEmpty())
        return;
    if (SynEdit1->modifiedFlag()) {
        prompts().inform(AppTexts::RenameRefused);
        return;
    }
    TFormNowyKatalog dialog(this);
    dialog.setWindowTitle(AppTexts::RenameCaption);
    dialog.Edit1->setText(withoutExtension(entry));
    if (prompts().runModal(dialog) != QDialog::Accepted || dialog.Edit1->text().isEmpty())
        return;
    const QString briefingRoom = CampaignDir + GamePaths::BriefingRoom;
    const QString oldFolder = briefingRoom + entry;
    if (!folderExists(oldFolder))
        return;
    const QString newName = dialog.Edit1->text();
    // A typed name never moves the mission out of BriefingRoom, nor hides it from the list (a name
    // starting with "." is hidden): such a rename fails.
    if (isPlainName(newName) && !newName.startsWith(QLatin1Char('.'))) {
        // On the game's platform m01 is the folder M01, also where the file system tells them apart.
        if (folderExists(briefingRoom + newName) || listSubfolders(briefingRoom).contains(newName, Qt::CaseInsensitive)) {
            prompts().inform(AppTexts::FolderExists);
            return;
        }
        // Named as the history names it while the folder is still there.
        const QString oldRelative = FileHistory::relativePath(m_gameFolder, oldFolder);
        bool renamed = true;
        try {
            renameFolder(oldFolder, briefingRoom + newName);
        } catch (const FileError &error) {
            renamed = false;
            prompts().showError(AppTexts::RenameFailed.arg(QDir::toNativeSeparators(oldFolder), error.reason()));
        }
        if (renamed) {
            moveVersionsWithFolder(m_gameFolder, oldRelative, briefingRoom + newName, statusBar());
            offerLinkRewrites(briefingRoom, entry, newName, m_gameFolder, statusBar());
        }
    }
    ToolButton17Click();
}

void TForm1::ToolButton13Click()
{
    EditMissionsFile({});
}

void TForm1::EditMissionsFile(const std::function<void(CodeEditor &)> &prepare)
{
    editTextFile(CampaignDir + GamePaths::BriefingRoom + GamePaths::MissionsFile, AppTexts::EditorCaption,
                 journalSubject(QString(), GamePaths::BriefingRoom.mid(1) + GamePaths::MissionsFile), this, prepare);
}

void TForm1::ToolButton18Click()
{
    editTextFile(CampaignDir + QLatin1Char('/') + AppTexts::DescriptionFile, AppTexts::DescriptionEditorCaption,
                 journalSubject(QString(), AppTexts::DescriptionFile), this);
}

void TForm1::ToolButton9Click()
{
    prompts().inform(AppTexts::NoSettings.arg(QDir::toNativeSeparators(m_gameFolder)));
}

void TForm1::ToolButton8Click()
{
    const QString entry = SelectedMission();
    if (entry.isEmpty())
        return;
    if (SynEdit1->modifiedFlag()) {
        prompts().inform(AppTexts::DeleteRefused);
        return;
    }
    if (!prompts().ask(AppTexts::DeleteQuestion.arg(entry)))
        return;
    const QString folder = SelectedMissionFolder();
    keepScriptOfDeletedMission(m_gameFolder, folder, statusBar());
    if (!moveToTrash(folder)) {
        prompts().showError(AppTexts::TrashFailed.arg(QDir::toNativeSeparators(folder)));
        return;
    }
    ToolButton17Click();
}

void TForm1::MenuItem1Click()
{
    if (SelectedMission().isEmpty())
        return;
    const QString folder = SelectedMissionFolder();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        prompts().showError(AppTexts::ExploreFailed.arg(QDir::toNativeSeparators(folder)));
}
