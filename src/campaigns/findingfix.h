#pragma once

#include "common/textencoding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One change of a script's text: the bytes [start, end) of the script as it was checked become
// replacement. Offsets count the script's own bytes, in its file's encoding; line (from 1, as Lua
// counts lines) and column (from 0, bytes into that line) say where start lies. An edit never
// spans a line end.
struct ScriptEdit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray replaced;    // the bytes [start, end) as checked
    QByteArray replacement; // in the script's encoding
    int line = 0;
    int column = 0;
};

// What can be done about a finding, worked out by the check that found it.
struct FindingFix
{
    enum class Kind {
        Edit,          // the edits of the script's own text
        CreateMission, // add mission number as "Dodaj misje" does, the wizard included
        ChangeLink,    // set the link which to a mission of the campaign the user chooses
        LinkFrom,      // set a link of a mission the user chooses to this mission
        OpenWizard,    // edit the mission in the wizard
    };

    Kind kind = Kind::Edit;
    QString title;  // what a menu offers after "Popraw: ": "Zmień na NewMission.Money"
    QString change; // an Edit as done: "NewMission.Mony → NewMission.Money"
    // Sure, and of the script's own text alone: what the command line's --fix makes.
    bool automatic = false;
    QList<ScriptEdit> edits; // Edit: in the order of the text, none overlapping
    int number = -1;         // CreateMission: the new mission's number
    int which = 0;           // ChangeLink: 1, 2 or 3 (NextMission, NextMission2, NextMission3)
};

// An edit of the bytes [start, end) of script; its line is given, its column found.
ScriptEdit scriptEdit(const QByteArray &script, qsizetype start, qsizetype end, const QByteArray &replacement,
                      int line);

// The script with the fix's edits made; nothing when the script no longer holds the bytes they
// replace (it changed since the check) or the fix is no Edit.
std::optional<QByteArray> applyFix(const QByteArray &script, const FindingFix &fix);

// Where an edit lies for a reader of characters: its line (from 1) and the columns of its start and
// end in UTF-16 code units of that line, as decoded in the script's encoding. Reads the line up to
// the edit's end.
struct CharacterRange
{
    int line = 1;
    int startColumn = 0;
    int endColumn = 0;
};
CharacterRange characterRange(const QByteArray &script, const ScriptEdit &edit, TextEncoding encoding);
