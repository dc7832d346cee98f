/*
 * Reads the arguments as UTF-16, switches the console's output to UTF-8 for an object's lifetime
 * and drops a console used by no other process.
 */
#include "app/console.h"

#include <windows.h>

#include <shellapi.h>

QStringList commandLineArguments(int, char *[])
{
    // argv is in the narrow code page, which has no room for letters outside it.
    QStringList arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return arguments;
}

Utf8Console::Utf8Console()
    : m_previousCodePage(GetConsoleOutputCP())
{
    if (m_previousCodePage != 0 && m_previousCodePage != CP_UTF8)
        SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console()
{
    if (m_previousCodePage != 0 && m_previousCodePage != CP_UTF8)
        SetConsoleOutputCP(m_previousCodePage);
}

void releaseOwnConsole()
{
    // Two entries are enough: 1 means this process is alone, while 2 or more means another, such
    // as a shell, shares the console.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1)
        FreeConsole();
}
