#pragma once

#include "app/missionhost.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class CodeEditor;
struct JournalSubject;
class QFileSystemWatcher;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class ScriptDocument;

// The main window: the open campaign's mission list, the editor of the
// selected mission's Mission.lua and the commands around them.
class TForm1 : public QMainWindow, public MissionHost
{
    Q_OBJECT

public:
    // gameFolder: the folder the editor works in, with a trailing "/".
    explicit TForm1(const QString &gameFolder, QWidget *parent = nullptr);
    ~TForm1() override;

    QString gameFolder() const override { return m_gameFolder; }
    QString campaignsFolder() const override { return m_gameFolder + CampaignsRoot; }

    QString campaignFolder() const override { return CampaignDir; }
    QStringList missions() const override;
    QString editedMission() const override;
    ScriptDocument &missionDocument() override { return *m_document; }
    bool openMission(const QString &name, int line) override;
    void runWizard() override { ToolButton5Click(); }
    void addMission(int number) override;
    void showNotice(const QString &text) override;
    QString shownNotice() const override;
    QWidget &hostWindow() override { return *this; }
    void followCampaign(QObject *guest, const std::function<void()> &changed) override;

    // The open campaign and the mission in the editor; other windows ask through MissionHost.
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
    QString SelectedMission() const override;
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

    // "Kampanie": the campaign chooser, its fields cleared and its list filled anew.
    void ToolButton1Click();
    // "Wyjscie": closes the window (which asks about unsaved edits first).
    void ToolButton4Click();
    // "Kreator": the wizard on the selected mission, read back from its script; OK writes it.
    void ToolButton5Click();
    // "Dodaj misje": a new mission folder of the number asked for, then the wizard on it.
    void ToolButton6Click();
    // "Usuń misje": after a question, the selected mission's folder to the trash, its script kept in the history.
    void ToolButton8Click();
    // "Missions.lua": the campaign's Missions.lua in its editor.
    void ToolButton13Click();
    // The campaign's Missions.lua in its editor; prepare (when given) acts on the editor first.
    void EditMissionsFile(const std::function<void(CodeEditor &)> &prepare) override;
    // "Description.txt": the campaign's Description.txt in its editor.
    void ToolButton18Click();
    // "Sprawdź": the campaign check's window.
    void ToolButton19Click();
    // "Ustawienia": tells that there are no settings and where the game folder is.
    void ToolButton9Click();
    // "Eksploruj katalog": the selected mission's folder in the system's file manager.
    void MenuItem1Click();
    // "Zmień nazwę": renames the selected mission's folder; its versions go along, moving its links is offered.
    void MenuItem2Click();
    // "Historia pliku": the versions of the open Mission.lua.
    void MenuItem4Click();
    // "Historia kampanii": the versions of the campaign's mission scripts that are gone.
    void MenuItem5Click();
    // True when the campaign has a mission folder of this name, letters compared without regard to case.
    bool MissionFolderTaken(const QString &name) const;
    // A mission chosen in the list: asks about unsaved edits, then loads its script into the editor.
    void ListBox1Click();
    // "Zapisz zmiany w pliku": the editor's text into the loaded mission's Mission.lua.
    void ToolButton12Click();
    // "Odśwież listę misji": the mission list read anew, the first mission loaded; refused with unsaved edits.
    void ToolButton17Click();
    // Every second: the save, refresh and wizard buttons and the editor usable only while there are missions.
    void Timer1Timer();

signals:
    // A campaign was opened (CampaignDir is set), before its first mission is loaded.
    void campaignOpened();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void buildCentralArea();
    void LoadSelectedMission();
    // Loads the script of the mission folder (with a trailing "/") into the editor. Throws FileError.
    void loadMission(const QString &missionDir);
    // Selects the entry at row and loads its mission as a click on it does (asking about
    // unsaved edits). True when the editor then holds that mission.
    bool loadMissionEntry(int row);
    void watchMissionFolders(const QString &folder);
    void missionFoldersChanged(const QString &folder);
    QString missionFolder(const QString &entry) const;
    // True when the editor holds the text of this entry's mission.
    bool holdsMission(const QString &entry) const;
    void startJournal();
    // Writes a version of the script of a mission folder that is gone into a new mission folder
    // the user names.
    bool restoreIntoNewMission(const QString &goneFolder, const QByteArray &bytes);

    QString m_gameFolder;
    bool m_mouseDownOnList = false;
    ScriptDocument *m_document;
    QFileSystemWatcher *m_folderWatcher;
    // Watches the whole application; it goes first when the window is destroyed.
    QObject *m_hintFollower = nullptr;
    // The loaded script's encoding: shown once there is a script to name it of.
    QWidget *m_encodingField = nullptr;
};
