#pragma once

#include "campaigns/campaigncheck.h"

#include <QString>
#include <QStringList>

// True when the arguments (without the program's name) ask for the campaign check
// on the command line instead of the window.
bool wantsCheckCommand(const QStringList &arguments);

// Standard error of the command carries its own messages only: toolkit notices
// (such as a missing XDG_RUNTIME_DIR in a CI container) would read as failures.
// Critical and fatal messages still get through.
void quietToolkitNotices();

// Checks the campaign the arguments name and prints the findings, as a linter
// does; returns the exit status: 0 no findings, 1 warnings only, 2 errors, 3 the
// check could not run. Needs a QApplication (the graph is drawn with widgets).
int runCheckCommand(const QStringList &arguments, const QString &gameFolder);

// What a kind of finding means to a script, as the check's output gives it: whether the game
// breaks on it, and its stable code in JSON ("missing-next").
bool findingIsError(CampaignFinding::Kind kind);
QString findingCode(CampaignFinding::Kind kind);
