#pragma once

#include "campaigns/chooser.h"

#include <QMainWindow>
#include <QString>

#include <functional>

#include "common/loadedfile.h"

class CodeEditor;
class JournalKeeper;
struct JournalSubject;
class QFileSystemWatcher;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

// The main window: the open campaign's mission list, the editor of the
// selected mission's Mission.lua and the commands around them.
class TForm1 : public QMainWindow, public CampaignHost
{
    Q_OBJECT

public:
    // gameFolder: the folder the editor works in, with a trailing "/".
    explicit TForm1(const QString &gameFolder, QWidget *parent = nullptr);
    ~TForm1() override;

    QString gameFolder() const override { return m_gameFolder; }
    QString campaignsFolder() const override { return m_gameFolder + CampaignsRoot; }

    // Run-time state read and set by the other windows.
    QString CampaignDir;
    QString CampaignsRoot;
    QString MissionDir;

    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *ToolButton5;
    QToolButton *ToolButton6;
    QToolButton *ToolButton8;
    QToolButton *ToolButton13;
    QToolButton *ToolButton18;
    QToolButton *ToolButton19;
    QToolButton *ToolButton9;
    QToolButton *ToolButton4;
    QListWidget *ListBox1;
    QMenu *PopupMenu1;
    QAction *MenuItem1;
    QAction *MenuItem2;
    QAction *MenuItem3;
    QAction *MenuItem4;
    QAction *MenuItem5;
    QSplitter *Splitter1;
    QToolBar *ToolBar2;
    QToolButton *ToolButton12;
    QToolButton *ToolButton17;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QToolBar *ToolBar3;
    CodeEditor *SynEdit1;
    QTimer *Timer1;
    TForm2 *Form2;

    // Replaces the list's entries with the sub-folders of folder.
    void FillFolderList(const QString &folder, QListWidget *list);
    void SetCampaignControlsEnabled(bool enabled);
    void ShowHintInStatusBar(const QString &hint);

    // Selects a row of the mission list as the program does: without running
    // ListBox1Click (the caller runs it where it should).
    void SelectMission(int row);
    // Selects the entry of the mission whose text the editor holds (MissionDir),
    // or none when the list does not have it.
    void restoreSelectionToLoadedMission();
    // The text of the selected mission entry, or an empty text.
    QString SelectedMission() const;
    // The folder of the selected mission, without a trailing "/".
    QString SelectedMissionFolder() const;

    // Before the editor's text is replaced by another campaign: with unsaved
    // edits asks whether to save them into MissionDir. False when the user stays
    // (Anuluj, or the save did not happen: any error has been shown, the edits are kept).
    bool SaveEditsBeforeLeaving() override;
    // Opens a campaign chosen in the chooser: its missions in the list, the first one in the editor.
    // Unsaved edits are dropped; SaveEditsBeforeLeaving has asked about them.
    void OpenCampaign(const QString &name) override;

    // Journals that programs no longer running left for missions this campaign no longer
    // has: each text goes into a plain file of the recovery folder, and the user is told where.
    void saveJournalsOfMissingMissions();
    // The journal subject of a file of the open campaign (mission empty: a campaign file).
    JournalSubject journalSubject(const QString &mission, const QString &file) const;

    void ToolButton1Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton6Click();
    // "Dodaj misje" past its question: mission number added, then the wizard for it.
    void AddMission(int number);
    void ToolButton8Click();
    void ToolButton13Click();
    // The campaign's Missions.lua in its editor; prepare (when given) acts on the editor first.
    void EditMissionsFile(const std::function<void(CodeEditor &)> &prepare = {});
    void ToolButton18Click();
    void ToolButton19Click();
    void ToolButton9Click();
    void MenuItem1Click();
    void MenuItem2Click();
    // "Historia pliku": the versions of the open Mission.lua.
    void MenuItem4Click();
    // "Historia kampanii": the versions of the campaign's mission scripts that are gone.
    void MenuItem5Click();
    // True when the campaign has a mission folder of this name, letters compared without regard to case.
    bool MissionFolderTaken(const QString &name) const;
    void ListBox1Click();
    void ToolButton12Click();
    void ToolButton17Click();
    void Timer1Timer();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void buildCentralArea();
    void LoadSelectedMission();
    // Loads the script of the mission folder (with a trailing "/") into the editor.
    void loadMission(const QString &missionDir);
    // Asks whether to save the unsaved edits before the editor leaves them. True: go on (saved
    // into MissionDir, or Nie); false: stay where we are (Anuluj, or the save did not happen).
    bool saveOrDropEdits();
    // Writes the editor's text into the folder's Mission.lua; false when the user chose not
    // to replace a file that another program changed. Throws FileError.
    bool saveEditorInto(const QString &missionDir);
    void watchMissionFolders(const QString &folder);
    void missionFoldersChanged(const QString &folder);
    // When the window is active again: follows a script changed by another program.
    void checkLoadedMissionOnDisk();
    QString missionFolder(const QString &entry) const;
    // True when the editor holds the text of this entry's mission.
    bool holdsMission(const QString &entry) const;
    void startJournal();
    // Writes a version of the script of a mission folder that is gone into a new mission folder
    // the user names.
    bool restoreIntoNewMission(const QString &goneFolder, const QByteArray &bytes);

    QString m_gameFolder;
    bool m_mouseDownOnList = false;
    LoadedFile m_loadedFile;
    bool m_toldChangedOnDisk = false;
    QFileSystemWatcher *m_folderWatcher;
    // Watches the whole application; it goes first when the window is destroyed.
    QObject *m_hintFollower = nullptr;
    JournalKeeper *m_journal = nullptr;
};
