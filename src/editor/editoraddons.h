#pragma once

#include <QString>

#include <functional>

class QBoxLayout;
class QStatusBar;
class QWidget;
class ScriptDocument;

// What a script is, and so which add-ons its editor gets beside the find bar, the line commands
// and the encoding, which every one gets.
enum class ScriptKind {
    // A mission's Mission.lua: colours, completion, the syntax and field checks with their fixes,
    // help on hover.
    MissionScript,
    // Another Lua script: the syntax check.
    LuaScript,
    // Plain text.
    Text,
};

// Attaches the add-ons to the document's editor: the find bar under it in layout, which holds it;
// the checks, the encoding and the document's notices on statusBar. missionFolder gives the folder
// name of the mission in the editor ("M03"), for a mission script's field check and help;
// encodingNotice, where given, shows the encoding's notices instead of statusBar. Gives the
// encoding's field in the status bar.
QWidget *setUpScriptEditor(ScriptDocument &document, ScriptKind kind, QBoxLayout *layout, QStatusBar *statusBar,
                           const std::function<QString()> &missionFolder = {},
                           const std::function<void(const QString &)> &encodingNotice = {});
