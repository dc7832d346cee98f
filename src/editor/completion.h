#pragma once

#include "editor/completionfields.h"

#include <QStringList>

class CodeEditor;

// Completion in the mission editor: Ctrl+Space, and by itself after "NewMission.".
void enableCompletion(CodeEditor *editor);

// The words offered elsewhere: Lua's keywords, the skeleton's functions and
// every field with its table in front.
QStringList completionWords();
