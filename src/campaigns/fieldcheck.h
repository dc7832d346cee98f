#pragma once

#include "campaigns/findingfix.h"
#include "lua/luaengine.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// What a mission script gets wrong that loads and runs without an error: the
// fields it gives NewMission against the fields and ranges of the wizard, and
// the global names it reads but nothing sets, or sets but nothing reads.
struct FieldFinding
{
    enum class Kind { UnknownField, BadValue, UndefinedName, UnusedName };

    Kind kind;
    int line = 0; // the script's line (from 1), 0 when none is known
    QString text;
    QList<FindingFix> fixes; // what the check is sure would mend it, nearest first
};

// Checks the table that run captured from the first AIM_AddMission call (when
// there is one) and the global names of the script's compile, in the order of their lines:
// a read names the first line that reads the name, a set the line where its first
// assignment starts. Nothing when the script ran through without defining LoadMission; a
// script that failed first is checked for its names all the same. Each name and field
// nearest to an unknown one is looked up in an index within a bounded amount of work. Gives
// up and finds nothing as soon as *cancel (when given) is true.
QList<FieldFinding> checkMissionFields(const QByteArray &script, const MissionRun &run,
                                       const std::atomic_bool *cancel = nullptr);

// Runs the script as mission missionNumber in the interactive checker process
// and checks it. When the checker cannot run, says why in *unavailable (when
// given) and finds nothing; when *cancel becomes true, the run and the check end
// and find nothing.
QList<FieldFinding> checkMissionScriptFields(const QByteArray &script, int missionNumber,
                                             QString *unavailable = nullptr,
                                             const std::atomic_bool *cancel = nullptr);

// The help on NewMission.<field> as rich text: the wizard's label of each
// control the field comes from, its range and the text of its "?" button.
// Empty for a field the wizard never writes.
QString fieldHelpText(const QString &field, const QString &missionFolder);
