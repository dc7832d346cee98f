/*
 * Carries out SafeFolder with paths: an open folder is its path ending in a backslash, an empty
 * path means not open, and each operation appends one checked name. Entries are opened as
 * themselves and not as what a reparse point leads to, and system errors are turned into errno
 * codes. Reading, removing and locking go through openRegular(), while write() judges its target
 * with kindOf() and renames a finished temporary file over it. Lock owns a file handle with one
 * byte locked, and its path for removing the file.
 */
#include "common/safefolder.h"
#include "common/safefolderparts.h"
#include "common/windowserror.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <windows.h>

using namespace SafeFolderParts;

// Either one parts a path on Windows.
const char *const SafeFolderParts::Separators = "/\\";

namespace {

// Call it straight after the failure: any system call in between, even CloseHandle(), may replace
// the last error.
int codeOfLastError()
{
    return errnoOfWindowsError(GetLastError());
}

// The first conversion only measures, the second fills. Passing the byte count instead of -1 means
// no terminator is counted, so the string has exactly the characters of the name.
std::wstring wide(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::string narrow(const wchar_t *text)
{
    // With -1 the terminator is counted: "ab" measures 3, the string is made 2 long, and the final
    // zero lands on the string's own terminator. A size of 1 is an empty text and 0 a failure;
    // both give an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string out(size_t(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

SafeFolder::Kind kindOfAttributes(DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return SafeFolder::Kind::Missing;
    // Tested before the folder bit, because a junction or a link to a folder carries both and
    // would otherwise pass as a plain folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return SafeFolder::Kind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return SafeFolder::Kind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return SafeFolder::Kind::Other;
    return SafeFolder::Kind::File;
}

// A regular file with another name as well counts as a link, as on Linux: the other name may be
// someone else's. The search's attributes do not tell it; the file's own information does.
SafeFolder::Kind kindOfEntry(const std::wstring &path, DWORD attributes)
{
    const SafeFolder::Kind kind = kindOfAttributes(attributes);
    if (kind != SafeFolder::Kind::File)
        return kind;
    // Asking for attributes alone, and sharing everything, lets this work beside other users of
    // the file without getting in their way.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // A file that cannot be opened keeps the kind its attributes gave, so an entry in use
    // elsewhere is still listed.
    if (handle == INVALID_HANDLE_VALUE)
        return kind;
    BY_HANDLE_FILE_INFORMATION info;
    const bool linked = GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks > 1;
    CloseHandle(handle);
    return linked ? SafeFolder::Kind::Link : kind;
}

// Opens the entry itself, never what a reparse point leads to, and refuses anything but a regular
// file with one name.
int openRegular(const std::wstring &path, DWORD access, DWORD share, DWORD disposition, HANDLE &handle)
{
    // The checks come after the open and look at the handle, so they concern the very file the
    // caller will use. With OPEN_ALWAYS, as lock() passes, a missing file is created here; the
    // other callers pass OPEN_EXISTING.
    handle = CreateFileW(path.c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return codeOfLastError();
    BY_HANDLE_FILE_INFORMATION info;
    int code = 0;
    if (!GetFileInformationByHandle(handle, &info))
        code = codeOfLastError();
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        code = ELOOP;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        code = SafeFolder::NotRegularFile;
    else if (info.nNumberOfLinks > 1)
        code = SafeFolder::HardLink;
    // The caller owns the handle only when the result is 0; otherwise it is closed here and set to
    // the invalid value.
    if (code != 0) {
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    return code;
}

// Kind::Link stands for symbolic and hard links alike, so ELOOP is the answer for either.
int codeOfKind(SafeFolder::Kind kind)
{
    switch (kind) {
    case SafeFolder::Kind::Missing:
        return ENOENT;
    case SafeFolder::Kind::File:
        return 0;
    case SafeFolder::Kind::Folder:
        return SafeFolder::NotRegularFile;
    case SafeFolder::Kind::Link:
        return ELOOP;
    case SafeFolder::Kind::Other:
        return SafeFolder::NotRegularFile;
    }
    return EIO;
}

// Why a path cannot be opened as a folder (0: it can): missing, a link, or something else.
int refusalOfFolder(const std::wstring &path)
{
    const SafeFolder::Kind kind = kindOfAttributes(GetFileAttributesW(path.c_str()));
    if (kind == SafeFolder::Kind::Missing)
        return ENOENT;
    if (kind == SafeFolder::Kind::Link)
        return ELOOP;
    if (kind != SafeFolder::Kind::Folder)
        return ENOTDIR;
    return 0;
}

} // namespace

SafeFolder::SafeFolder(SafeFolder &&other) noexcept : m_path(std::move(other.m_path))
{
    // A moved-from string may hold anything, and isOpen() goes by emptiness, so the source is
    // emptied explicitly.
    other.m_path.clear();
}

SafeFolder &SafeFolder::operator=(SafeFolder &&other) noexcept
{
    m_path = std::move(other.m_path);
    other.m_path.clear();
    return *this;
}

SafeFolder::~SafeFolder() = default;

bool SafeFolder::isOpen() const
{
    return !m_path.empty();
}

// Only the last part is tested for being a link; the folders above it are followed by the system
// as it resolves the path. When refused, the caller's folder keeps its earlier path.
int SafeFolder::openPath(const std::string &path, bool create, SafeFolder &folder)
{
    std::wstring full = wide(path);
    while (full.size() > 1 && (full.back() == L'/' || full.back() == L'\\'))
        full.pop_back();
    if (create) {
        // The search starts at 3 to step over a drive such as "C:\". For "C:\a\b" it finds the
        // separator at 4 and makes "C:\a", and the full path is made below. Failures here are
        // ignored, since a folder really missing makes the last creation fail.
        for (size_t at = full.find_first_of(L"/\\", 3); at != std::wstring::npos; at = full.find_first_of(L"/\\", at + 1))
            CreateDirectoryW(full.substr(0, at).c_str(), nullptr);
        // Something already there is accepted for now, even a file or a link; refusalOfFolder()
        // then tells which it is.
        if (!CreateDirectoryW(full.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return codeOfLastError();
    }
    const int refused = refusalOfFolder(full);
    if (refused == 0)
        folder.m_path = full + L"\\";
    return refused;
}

int SafeFolder::openFolder(const std::string &name, bool create, SafeFolder &folder) const
{
    if (!isPlainPart(name))
        return EINVAL;
    // The name has passed isPlainPart(), so joining it cannot step up or down a level by a
    // separator or "..".
    const std::wstring path = m_path + wide(name);
    if (create && !CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return codeOfLastError();
    const int refused = refusalOfFolder(path);
    if (refused == 0)
        folder.m_path = path + L"\\";
    return refused;
}

SafeFolder::Kind SafeFolder::kindOf(const std::string &name) const
{
    if (!isPlainPart(name))
        return Kind::Missing;
    const std::wstring path = m_path + wide(name);
    // Failed attribute queries give INVALID_FILE_ATTRIBUTES, which becomes Missing whatever the
    // cause.
    return kindOfEntry(path, GetFileAttributesW(path.c_str()));
}

long long SafeFolder::sizeOf(const std::string &name) const
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!isPlainPart(name) || !GetFileAttributesExW((m_path + wide(name)).c_str(), GetFileExInfoStandard, &data)
        || kindOfEntry(m_path + wide(name), data.dwFileAttributes) != Kind::File)
        return -1;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301. The
    // high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

int SafeFolder::list(std::vector<Entry> &entries) const
{
    entries.clear();
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((m_path + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : codeOfLastError();
    do {
        const std::string name = narrow(found.cFileName);
        if (name != "." && name != "..")
            entries.push_back({name, kindOfEntry(m_path + found.cFileName, found.dwFileAttributes)});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return 0;
}

int SafeFolder::read(const std::string &name, std::string &bytes, std::size_t limit, bool startOnly) const
{
    if (!isPlainPart(name))
        return EINVAL;
    HANDLE handle;
    // Writers are not shared with, so the contents cannot change through another handle during the
    // read, and a file open for writing elsewhere fails to open. Sharing deletion still lets it be
    // removed or renamed meanwhile.
    if (const int code = openRegular(m_path + wide(name), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, handle))
        return code;
    LARGE_INTEGER size;
    int code = 0;
    if (!GetFileSizeEx(handle, &size))
        code = codeOfLastError();
    else if (std::size_t(size.QuadPart) > limit && !startOnly)
        code = EFBIG;
    bytes.clear();
    char buffer[65536];
    while (code == 0 && bytes.size() < limit + (startOnly ? 0 : 1)) {
        DWORD got = 0;
        // Without startOnly one byte beyond the limit is requested: with a limit of 10, a file of
        // 10 ends on an empty read, while an eleventh byte gives EFBIG. With startOnly the request
        // stops at 10.
        const DWORD wanted = DWORD(std::min(sizeof buffer, limit - bytes.size() + (startOnly ? 0 : 1)));
        if (!ReadFile(handle, buffer, wanted, &got, nullptr)) {
            code = codeOfLastError();
            break;
        }
        if (got == 0)
            break;
        if (bytes.size() + got > limit) {
            code = EFBIG;
            break;
        }
        bytes.append(buffer, got);
    }
    CloseHandle(handle);
    return code;
}

int SafeFolder::holds(const std::string &name, const char *data, std::size_t size, bool &same) const
{
    same = false;
    std::string bytes;
    const int code = read(name, bytes, size);
    // The expected size is the limit, so EFBIG only says the file is longer: 4 bytes in the file
    // against 3 expected is a difference, not a failure, and same stays false.
    if (code == EFBIG)
        return 0;
    if (code == 0)
        same = bytes.size() == size && bytes.compare(0, size, data, size) == 0;
    return code;
}

// The old file stays untouched until the last step. The contents go to a new file in the same
// folder, are flushed if asked, and take over the name by a move; any failure deletes the
// temporary file and returns the first error.
int SafeFolder::write(const std::string &name, const char *data, std::size_t size, bool sync) const
{
    if (!isPlainPart(name))
        return EINVAL;
    const Kind existing = kindOf(name);
    if (existing != Kind::Missing && existing != Kind::File)
        return codeOfKind(existing);
    const std::wstring target = m_path + wide(name);
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = m_path + wide(temporaryName(name));
        // CREATE_NEW refuses a name already in use, which leads to another random one, up to 16
        // times. Sharing nothing keeps others from opening the file half written.
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return codeOfLastError();
    }
    if (handle == INVALID_HANDLE_VALUE)
        return EEXIST;
    int code = 0;
    for (std::size_t done = 0; done < size && code == 0;) {
        DWORD wrote = 0;
        // WriteFile() takes a 32-bit count, so the data goes in pieces of at most 1048576 bytes:
        // 2500000 bytes make two full pieces and one of 402848.
        const DWORD chunk = DWORD(std::min<std::size_t>(size - done, 1 << 20));
        if (!WriteFile(handle, data + done, chunk, &wrote, nullptr))
            code = codeOfLastError();
        done += wrote;
    }
    if (code == 0 && sync && !FlushFileBuffers(handle))
        code = codeOfLastError();
    // The handle has to be closed before the move, since it shares nothing and would block the
    // renaming of its own file.
    CloseHandle(handle);
    if (code == 0 && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        code = codeOfLastError();
    if (code != 0)
        DeleteFileW(temporary.c_str());
    return code;
}

int SafeFolder::remove(const std::string &name) const
{
    if (!isPlainPart(name))
        return EINVAL;
    const std::wstring path = m_path + wide(name);
    HANDLE handle;
    // An access of 0 is enough to query the file's information, and works even while others have
    // it open.
    if (const int code = openRegular(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, handle))
        return code;
    // Closed before deleting, because a deleted file keeps its name until the last handle to it is
    // gone, and this one would hold it up.
    CloseHandle(handle);
    return DeleteFileW(path.c_str()) ? 0 : codeOfLastError();
}

int SafeFolder::removeFolder(const std::string &name) const
{
    const Kind kind = kindOf(name);
    // An unusable name comes back from kindOf() as Missing and is therefore reported as ENOENT.
    if (kind != Kind::Folder)
        return kind == Kind::Missing ? ENOENT : kind == Kind::Link ? ELOOP : ENOTDIR;
    return RemoveDirectoryW((m_path + wide(name)).c_str()) ? 0 : codeOfLastError();
}

// Works in two waits that share one start time: for the file to become openable, then for its byte
// to become free. Both poll, so a waitMs of 0 tries each once. The lock passed in is released
// first, even if the new one cannot be had.
int SafeFolder::lock(const std::string &name, int waitMs, Lock &lock) const
{
    lock.release();
    if (!isPlainPart(name))
        return EINVAL;
    const std::wstring path = m_path + wide(name);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        HANDLE handle;
        const int code = openRegular(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     OPEN_ALWAYS, handle);
        // A file its holder removed as it left cannot be opened until every handle to it is closed.
        if (code == EACCES && !waitedLongEnough(start, waitMs)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
            continue;
        }
        if (code != 0)
            return code;
        for (;;) {
            // The lock covers the single byte at offset 0. Windows allows locking past the end of
            // a file, so the file can stay empty.
            OVERLAPPED at{};
            if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
                break;
            if (waitedLongEnough(start, waitMs)) {
                CloseHandle(handle);
                return EWOULDBLOCK;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
        }
        // The holder before may have removed the file as it left: then the lock is on a file no
        // other taker can see, and the one made in its place is the lock.
        FILE_STANDARD_INFO standard{};
        const bool removed = GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)
                             && standard.DeletePending;
        // The handle passes to the lock with its byte still locked; from here only release()
        // closes it.
        if (!removed) {
            lock.m_handle = handle;
            lock.m_path = path;
            return 0;
        }
        // Our own handle must go too, or it would keep the deleted file alive and its name
        // unusable for the next round.
        CloseHandle(handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
    }
}

SafeFolder::Lock::Lock(Lock &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path))
{
}

SafeFolder::Lock &SafeFolder::Lock::operator=(Lock &&other) noexcept
{
    // The present lock is released first, as its handle would otherwise be overwritten and stay
    // open with the byte locked.
    release();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_path = std::move(other.m_path);
    return *this;
}

SafeFolder::Lock::~Lock()
{
    release();
}

bool SafeFolder::Lock::isHeld() const
{
    return m_handle != nullptr;
}

void SafeFolder::Lock::release()
{
    if (!m_handle)
        return;
    OVERLAPPED at{};
    // The range must match the one lock() took, one byte at offset 0. Unlocking explicitly frees
    // it at once, whereas after a bare close the system may take its time.
    UnlockFileEx(m_handle, 0, 1, 0, &at);
    CloseHandle(m_handle);
    m_handle = nullptr;
}

void SafeFolder::Lock::releaseAndRemove()
{
    // Deleting works while the handle is open because lock() shared deletion. The file is then
    // marked for deletion, which a waiter that gets the byte sees as DeletePending, so it starts
    // again with a new file. Releasing first would let a new holder lose its file.
    if (m_handle)
        DeleteFileW(m_path.c_str());
    release();
}
