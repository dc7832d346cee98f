#pragma once

#include "lua/luaengine.h"
#include "wizard/missionscript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// Runs the script in the sandbox as LoadMission(missionNumber) and maps the
// table it hands to AIM_AddMission back to the wizard's values: each line the
// generator can write has its way back. Fields the script does not set keep
// the wizard's start values; the enabled states follow the wizard's rules.
// Throws MissionScriptError when the script does not load or run, or never
// hands a table to AIM_AddMission. The script runs in the interactive checker
// process: call this from a worker (readMissionScriptWaiting from the window);
// a true *cancel abandons it.
MissionWizardValues readMissionScript(const QByteArray &bytes, int missionNumber,
                                      const std::atomic_bool *cancel = nullptr);

// The values of a run already made, as readMissionScript maps them; throws
// MissionScriptError as it does.
MissionWizardValues missionValuesOfRun(const MissionRun &run);

// A mission script read back into wizard values, with what the wizard could not
// take as the script writes it, so that nothing changes without a word.
struct MissionReadBack
{
    MissionWizardValues values;
    // "NumTroops 99999 → 32": a value outside its control's range, brought into it.
    QStringList corrected;
    // Fields whose line is no plain number (or true / false): the wizard holds the
    // value the script's run gave, and writes it as a number.
    QStringList computed;

    // The status line's words on the above; empty when there is nothing to say.
    QString note() const;
};

// readMissionScript, with the values brought into the wizard's ranges and named;
// throws MissionScriptError as it does (a worker's call, as it is).
MissionReadBack readMissionScriptNamingChanges(const QByteArray &bytes, int missionNumber,
                                               const std::atomic_bool *cancel = nullptr);
// The same for a run of these bytes already made.
MissionReadBack missionReadBackOfRun(const QByteArray &bytes, const MissionRun &run);
