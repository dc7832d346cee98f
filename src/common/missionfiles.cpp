#include "common/missionfiles.h"

#include "common/textfile.h"

#include <QRegularExpression>

QString MissionFolderName(int number)
{
    return QStringLiteral("M%1").arg(number, 2, 10, QLatin1Char('0'));
}

int MissionNumberOfFolder(const QString &folder)
{
    static const QRegularExpression pattern(QStringLiteral("^[Mm](\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(folder);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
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
