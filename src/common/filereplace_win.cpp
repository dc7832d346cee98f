/*
 * Writes the bytes to a temporary file and swaps it in, so the target's name never stands for
 * half-written content. besideName makes both the temporary and the backup name in the target's
 * own folder, which keeps each move on one volume. Each step's error code is read before the
 * clean-up calls, which could overwrite it.
 */
#include "common/filereplace_win.h"

#include <windows.h>

#include <atomic>
#include <random>
#include <string>

namespace {

// ".<name>.<random>.<suffix>" beside the file: never a name the game or a modder gives a file.
std::wstring besideName(const std::wstring &path, const wchar_t *suffix)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const unsigned long long tag = random() ^ counter++;
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring hex;
    // All 16 digits are written, leading zeros too: a tag of 0x1f ends in "001f".
    for (int shift = 60; shift >= 0; shift -= 4)
        hex += digits[(tag >> shift) & 0xf];
    const std::size_t cut = path.find_last_of(L"\\/");
    // For "C:\a\b.lua" the cut is 4 and the name starts at 5, giving "C:\a\.b.lua.<hex>.tmp"; a
    // path without separators starts at 0.
    const std::size_t start = cut == std::wstring::npos ? 0 : cut + 1;
    return path.substr(0, start) + L"." + path.substr(start) + L"." + hex + suffix;
}

unsigned long writeAll(HANDLE file, const char *data, std::size_t size)
{
    while (size > 0) {
        DWORD wrote = 0;
        // WriteFile counts in a DWORD, so a larger size goes out in pieces: 3,000,000 bytes as
        // 1,048,576 twice, then 902,848.
        const DWORD chunk = size > (1u << 20) ? DWORD(1u << 20) : DWORD(size);
        if (!WriteFile(file, data, chunk, &wrote, nullptr))
            return GetLastError();
        data += wrote;
        size -= wrote;
    }
    return 0;
}

bool exists(const std::wstring &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

unsigned long replaceFileWhole(const wchar_t *path, const char *data, std::size_t size)
{
    const std::wstring target(path);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = besideName(target, L".tmp");
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another try; CREATE_NEW never opens an existing file.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return GetLastError();
    }
    if (file == INVALID_HANDLE_VALUE)
        return ERROR_FILE_EXISTS;
    unsigned long error = writeAll(file, data, size);
    if (error == 0 && !FlushFileBuffers(file))
        error = GetLastError();
    // Closed before the swap, as the handle shares no access. An earlier write error outranks one
    // from closing.
    if (!CloseHandle(file) && error == 0)
        error = GetLastError();
    if (error != 0) {
        DeleteFileW(temporary.c_str());
        return error;
    }
    // ReplaceFileW needs an existing target, so a first write is a plain move.
    if (!exists(target)) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        error = GetLastError();
        DeleteFileW(temporary.c_str());
        return error;
    }
    // Without a backup name ReplaceFileW may fail with the old file already gone; with one, the
    // old file is either in its place or under the backup name, from where it goes back.
    const std::wstring backup = besideName(target, L".old");
    if (ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
        DeleteFileW(backup.c_str());
        return 0;
    }
    error = GetLastError();
    if (!exists(target) && exists(backup))
        MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    DeleteFileW(temporary.c_str());
    return error;
}
