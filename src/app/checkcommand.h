#pragma once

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
