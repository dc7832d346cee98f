#pragma once

#include "lua/luaengine.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a mission script gets wrong that loads and runs without an error: the
// fields it gives NewMission against the fields and ranges of the wizard, and
// the global names it reads but nothing sets, or sets but nothing reads.
struct FieldFinding
{
    enum class Kind { UnknownField, BadValue, UndefinedName, UnusedName };

    Kind kind;
    int line = 0; // the script's line (from 1), 0 when none is known
    QString text;
};

// Checks the table that run captured from the first AIM_AddMission call (when
// there is one) and the global names the run read from script, in the order of their lines;
// nothing when the script defines no LoadMission.
QList<FieldFinding> checkMissionFields(const QByteArray &script, const MissionRun &run);

// Runs the script as mission missionNumber in the interactive checker process
// and checks it. When the checker cannot run, says why in *unavailable (when
// given) and finds nothing.
QList<FieldFinding> checkMissionScriptFields(const QByteArray &script, int missionNumber,
                                             QString *unavailable = nullptr);

// The help on NewMission.<field> as rich text: the wizard's label of each
// control the field comes from, its range and the text of its "?" button.
// Empty for a field the wizard never writes.
QString fieldHelpText(const QString &field, const QString &missionFolder);
