#include "common/userdatafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString userDataFolder()
{
    // The variable first, as the system's own programs read it; the known folder where it is unset.
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    if (!local.isEmpty())
        return QDir::cleanPath(local + QLatin1Char('/') + QCoreApplication::applicationName());
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
