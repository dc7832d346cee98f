#include "common/loadedfile.h"

#include <QFile>

#include <sys/stat.h>

LoadedFile::Stamp LoadedFile::stampOf(const QString &path)
{
    Stamp stamp;
    // The toolkit gives the status-change time in milliseconds only and no node at all.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        stamp.device = quint64(status.st_dev);
        stamp.node = quint64(status.st_ino);
        stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    }
    return stamp;
}
