/*
 * Converts between mission numbers and folder names, and builds and writes the placeholder script
 * of an empty mission.
 */
#include "common/missionfiles.h"

#include "common/textfile.h"

QString missionFolderName(int number)
{
    return QStringLiteral("M%1").arg(number, 2, 10, QLatin1Char('0'));
}

int missionNumberOfFolder(const QString &folder)
{
    // "M" or "m" and one to nine digits 0-9: read for every folder of a campaign, so no pattern.
    const qsizetype digits = folder.size() - 1;
    // An empty name gives -1 digits and returns before folder[0] is read. Nine digits reach
    // 999999999 at most, which fits a 32-bit int.
    if (digits < 1 || digits > 9 || (folder[0] != u'M' && folder[0] != u'm'))
        return -1;
    int number = 0;
    for (qsizetype i = 1; i < folder.size(); ++i) {
        const char16_t c = folder[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        // For "M07" the number goes 0, then 0 * 10 + 7 = 7; leading zeros add nothing, so "M7" and
        // "M007" give 7 as well.
        number = number * 10 + int(c - u'0');
    }
    return number;
}

QByteArray emptyMissionBytes()
{
    return crLfLines({
        QStringLiteral("-- Ten plik Mission.lua jest pusty."),
        QStringLiteral("-- Użyj kreatora aby utworzyć misję i nadpisać ten pusty plik mission.lua."),
    });
}

void WriteEmptyMission(const QString &path)
{
    writeFileBytes(path, emptyMissionBytes());
}
