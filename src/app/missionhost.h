#pragma once

#include "campaigns/chooser.h"

#include <QString>
#include <QStringList>

#include <functional>

class CodeEditor;
class QObject;
class QWidget;
class ScriptDocument;

// What the campaign view, the campaign search and the driver ask of the window that edits the
// open campaign's missions.
class MissionHost : public CampaignHost
{
public:
    // The open campaign's folder, without a trailing "/"; empty while none is open.
    virtual QString campaignFolder() const = 0;
    // The campaign's missions (their folder names) as the mission list shows them.
    virtual QStringList missions() const = 0;
    // The mission selected in the list; empty when none is.
    virtual QString SelectedMission() const = 0;
    // The mission whose script the editor holds; empty when none.
    virtual QString editedMission() const = 0;
    // The script in the editor: its text, its file, its unsaved edits.
    virtual ScriptDocument &missionDocument() = 0;
    // Opens the mission as a click on its entry does (asking about unsaved edits), unless the
    // editor holds it already; puts the caret at the start of line (from 1; 0: where it is) and
    // brings the window and its editor forward. True when the editor holds the mission.
    virtual bool openMission(const QString &name, int line) = 0;
    // "Kreator": the wizard for the selected mission.
    virtual void runWizard() = 0;
    // "Dodaj misje" past its question: the mission of that number made, then the wizard for it;
    // refused, as the button is, while the editor holds unsaved edits.
    virtual void addMission(int number) = 0;
    // The campaign's Missions.lua in its editor; prepare (when given) acts on the editor first.
    virtual void EditMissionsFile(const std::function<void(CodeEditor &)> &prepare) = 0;
    // The window's short notices: shows one, and the one it shows.
    virtual void showNotice(const QString &text) = 0;
    virtual QString shownNotice() const = 0;
    // The window, for the windows it owns and for closing it.
    virtual QWidget &hostWindow() = 0;
    // Calls changed each time a campaign opens, while guest lives.
    virtual void followCampaign(QObject *guest, const std::function<void()> &changed) = 0;
};
