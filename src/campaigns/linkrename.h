#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The script of a mission whose next-mission links named a renamed mission, with those links
// changed to its new name.
struct LinkRewrite
{
    QString mission;   // the mission folder whose script it is
    QString path;      // its Mission.lua
    QByteArray before; // the script as read
    QByteArray after;  // the script with the links changed, each in the graph's link edit's form
};

// The scripts of the other missions of briefingRoom (after the rename) whose NextMission,
// NextMission2 or NextMission3 line sets the number that led to the folder oldName, changed to
// the number of newName. Nothing when no link could lead to either name (a name that is not
// "M" and a mission number in the generator's form). A link set in a way one line cannot change
// stays as it is, and so does a script that cannot be read.
QList<LinkRewrite> linkRewritesForRename(const QString &briefingRoom, const QString &oldName, const QString &newName);
