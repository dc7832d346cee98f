#pragma once

#include "wizard/readback.h"

class QWidget;

// readMissionScriptNamingChanges for a window: the script runs on a worker while the window
// keeps drawing. Past half a second a small window over parent says so, with a
// busy cursor and "Anuluj", which abandons the read (MissionScriptError).
MissionReadBack readMissionScriptWaiting(QWidget *parent, const QByteArray &bytes, int missionNumber);
