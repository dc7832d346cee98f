#include "common/missionfiles.h"

#include "common/textfile.h"

QString MissionFolderName(int number)
{
    return QStringLiteral("M%1").arg(number, 2, 10, QLatin1Char('0'));
}

QByteArray EmptyMissionBytes()
{
    return crLfLines({
        QStringLiteral("-- Ten plik Mission.lua jest pusty."),
        QStringLiteral("-- Użyj kreatora aby utworzyć misję i nadpisać ten pusty plik mission.lua."),
    });
}

void WriteEmptyMission(const QString &path)
{
    writeFileBytes(path, EmptyMissionBytes());
}
