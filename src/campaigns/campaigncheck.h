#pragma once

#include "campaigns/findingfix.h"
#include "lua/luaengine.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>

// What the campaign check found wrong with one mission.
struct CampaignFinding
{
    enum class Kind {
        SyntaxError, RuntimeError, NoLoadMission, NotAdded, MissingNext, NoScript, Unreadable, Unreachable,
        UnknownField, BadValue, UndefinedName, UnusedName, NoMissions,
    };

    Kind kind;
    QString mission; // the mission folder's name; empty for a finding of the whole campaign
    int line = 0;    // the script's line (from 1), 0 when it concerns no line
    QString text;
    QList<FindingFix> fixes; // what can be done about it, as the check that found it works it out
};

struct CampaignMission
{
    QString name;        // the mission folder's name, e.g. "M03"
    int number = -1;     // the number in the name, -1 when the name is not "M" and digits
    bool hasScript = false;
    LuaTable fields;     // the table the first AIM_AddMission call got
    QByteArray output;   // what the script printed (its first 64 KiB)
};

// A NextMission, NextMission2 or NextMission3 of a mission.
struct CampaignLink
{
    int from = 0;      // index into missions
    int which = 1;     // 1, 2 or 3
    int number = 0;    // the mission number the script gives, -1 when the value is no mission number
    QString value;     // the value as the script writes it
    QString target;    // the folder it names, as the list spells it when it exists
    int to = -1;       // index into missions, -1 when no such folder exists
    int line = 0;      // the line that sets it, 0 when not found
    bool editable = false; // naming no folder: the graph's link edit can change its line
};

struct CampaignReport
{
    QList<CampaignMission> missions; // in the mission list's order
    QList<CampaignLink> links;
    QList<CampaignFinding> findings; // by mission, in the mission list's order (the campaign's own first)
    int first = -1;                  // M00, or the mission with the lowest number
    QString checkerError;            // why no script could be run; empty when they were

};

// Whether the game breaks on a finding of this kind (an error) or can still run it (a warning).
bool isErrorFinding(CampaignFinding::Kind kind);
// The kind's stable name, which readers of the check's JSON match on ("syntax-error", "unreachable").
QString findingCode(CampaignFinding::Kind kind);

// The field name a link comes from: NextMission, NextMission2 or NextMission3.
QString nextMissionField(int which);

// Runs every mission of a campaign's BriefingRoom folder in the batch checker
// process and checks the links between them. The mission named editedMission is run from
// editedText (the editor's text) instead of its file. Reads, never writes; given scriptsRead,
// puts each script it read from its file there under its mission's name. Once *cancel (when
// given) is true it starts no more scripts and checks nothing more: what it returns then is
// incomplete and for no one.
CampaignReport checkCampaign(const QString &briefingRoom, const QString &editedMission = QString(),
                             const QByteArray &editedText = QByteArray(),
                             QHash<QString, QByteArray> *scriptsRead = nullptr,
                             const std::atomic_bool *cancel = nullptr);
// The same with every mission named in texts run from its text there instead of its file.
CampaignReport checkCampaignTexts(const QString &briefingRoom, const QHash<QString, QByteArray> &texts,
                                  QHash<QString, QByteArray> *scriptsRead = nullptr,
                                  const std::atomic_bool *cancel = nullptr);
