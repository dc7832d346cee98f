/*
 * Translates a Windows error code into an errno value by searching a fixed table from the top,
 * falling back to EIO; the caller passes the code in, so it must fetch it before another system
 * call overwrites it.
 */
#include "common/windowserror.h"

#include <windows.h>

#include <cerrno>

namespace {

struct Nearest
{
    DWORD windowsError;
    int errorNumber;
};

// Several codes share one number, so the way back is ambiguous; the first matching row wins, and a
// second row for the same code would have no effect.
const Nearest kNearest[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILE_EXISTS, EEXIST},
    // Another program holds the file without sharing it, or a part of it locked.
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},
    {ERROR_USER_MAPPED_FILE, EBUSY},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, EBUSY},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, EBUSY},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, EBUSY},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_BUFFER_OVERFLOW, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_BAD_EXE_FORMAT, ENOEXEC},
};

} // namespace

int errnoOfWindowsError(unsigned long error)
{
    for (const Nearest &nearest : kNearest) {
        if (nearest.windowsError == error)
            return nearest.errorNumber;
    }
    // ERROR_SUCCESS (0) has no row and also ends here as EIO, so call this only after a failure.
    return EIO;
}
