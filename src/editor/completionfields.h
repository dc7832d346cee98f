#pragma once

#include <QStringList>

// The words offered after "NewMission.": the fields the wizard writes. The editor and the
// language server offer the same.
QStringList completionFields();
