#pragma once

#include <QByteArray>
#include <QString>

// "M" + the number, with a "0" in front for 0 to 9: M00, M07, M10, M254.
QString missionFolderName(int number);
// The highest number "Dodaj misje" gives a new mission.
constexpr int MaxNewMissionNumber = 254;

// The number in a mission folder's name ("M03" or "m03" gives 3); -1 for any other name.
int missionNumberOfFolder(const QString &folder);

// The two-line placeholder script of a new campaign's first mission.
QByteArray emptyMissionBytes();

// Writes the placeholder to the file path; throws FileError when it cannot.
void WriteEmptyMission(const QString &path);
