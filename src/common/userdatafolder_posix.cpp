/*
 * Asks Qt for the folder, whose path depends on the application name already being set.
 */
#include "common/userdatafolder.h"

#include <QStandardPaths>

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
