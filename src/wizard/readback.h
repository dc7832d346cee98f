#pragma once

#include "wizard/missionscript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// ReadMissionScript, with the values brought into the wizard's ranges and named;
// throws MissionScriptError as it does (a worker's call, as it is).
MissionReadBack ReadMissionScriptNamingChanges(const QByteArray &bytes, int missionNumber,
                                               const std::atomic_bool *cancel = nullptr);
// The same for a run of these bytes already made.
MissionReadBack MissionReadBackOfRun(const QByteArray &bytes, const MissionRun &run);
