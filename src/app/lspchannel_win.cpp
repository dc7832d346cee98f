/*
 * Keeps the protocol's output apart from the C runtime's stdout and waits on processes through
 * Windows handles. takeProtocolStreams has to succeed before writeProtocolOutput is used, as it
 * sets the descriptor written to.
 */
#include "app/lspchannel.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace {

int protocolOutput = -1;

} // namespace

bool takeProtocolStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    // Duplicated before stdout is redirected below, or the way to the client would be lost.
    protocolOutput = _dup(_fileno(stdout));
    if (protocolOutput < 0)
        return false;
    // In text mode each newline would go out as two bytes.
    _setmode(protocolOutput, _O_BINARY);
    return _dup2(_fileno(stderr), _fileno(stdout)) == 0;
}

bool writeProtocolOutput(const char *data, std::size_t size)
{
    while (size > 0) {
        // _write returns an int, so a piece is at most 1 GiB, whose count still fits.
        const unsigned chunk = size > 0x40000000u ? 0x40000000u : unsigned(size);
        const int written = _write(protocolOutput, data, chunk);
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

std::size_t readStandardInput(char *buffer, std::size_t size)
{
    const unsigned chunk = size > 0x40000000u ? 0x40000000u : unsigned(size);
    const int got = _read(_fileno(stdin), buffer, chunk);
    return got > 0 ? std::size_t(got) : 0;
}

bool processRuns(long long pid)
{
    if (pid <= 0 || pid > 0xFFFFFFFFll)
        return false;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    // A process that denies access does exist.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

void waitForProcessEnd(long long pid)
{
    HANDLE process = pid > 0 && pid <= 0xFFFFFFFFll ? OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid)) : nullptr;
    if (process) {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
        return;
    }
    // Reached when no handle was opened; an id out of range ends the loop at once.
    while (processRuns(pid))
        Sleep(1000);
}
