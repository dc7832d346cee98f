#include "common/loadedfile.h"

#include <QDir>

#include <windows.h>

LoadedFile::Stamp LoadedFile::stampOf(const QString &path)
{
    Stamp stamp;
    // Opened for its attributes only, so a program that holds the file unshared does not hide it.
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return stamp;
    // The volume and the file's index tell a file put in its place (a rename over it) from the
    // file itself; the change time comes in steps of 100 ns.
    BY_HANDLE_FILE_INFORMATION identity;
    if (GetFileInformationByHandle(file, &identity)) {
        stamp.device = quint64(identity.dwVolumeSerialNumber);
        stamp.node = (quint64(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    }
    FILE_BASIC_INFO times;
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        stamp.changedNs = qint64(times.ChangeTime.QuadPart) * 100;
    CloseHandle(file);
    return stamp;
}
