#pragma once

#include <QString>

// The program's own folder in the user's data (journals, history, wizard templates), never in
// the game folder; named after the application, without a trailing "/". On Linux under
// $XDG_DATA_HOME (~/.local/share), on Windows under %LOCALAPPDATA%, which stays on the machine.
QString userDataFolder();
