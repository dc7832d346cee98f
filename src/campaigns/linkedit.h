#pragma once

#include <QByteArray>
#include <QString>

// A link of the mission graph changed as one line of the script's own bytes,
// in the generator's form: "\tNewMission.NextMission2 = 3 -- skok do misji
// "BriefingRoom\M03"". Every other byte stays as it is (hand edits, line ends,
// encoding: the line is ASCII).
struct LinkEdit
{
    QByteArray bytes; // the whole script after the edit; empty when refused
    QString refusal;  // why the edit cannot be made as one line; empty when it can
    int line = 0;     // the line changed, added or removed (from 1)
};

// Sets NextMission, NextMission2 or NextMission3 (which: 1, 2, 3) to the mission
// number target, or removes the line that sets it when target < 0. A value set
// already is replaced in its line; a missing line is added where the generator
// would put it among the NewMission lines present (choiceWindow: among the
// choice window's lines), or else just before the AIM_AddMission line.
// Refused when the script sets the field in a way one line cannot change
// safely: computed, set twice, inside a condition or a loop.
LinkEdit editLinkLine(const QByteArray &script, int which, int target, bool choiceWindow);

// The mission number a link is set to in a line that editLinkLine can change (a plain number, set
// once, at the top level of LoadMission); -1 when the script sets it in any other way or not at all.
int linkLineValue(const QByteArray &script, int which);
