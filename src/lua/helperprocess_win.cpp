#include "lua/helperprocess.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <fcntl.h>
#include <io.h>

namespace {

void closeHandle(void *&handle)
{
    if (handle)
        CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

// The helper's token: the editor's without its privileges and administrators' rights, at low
// integrity, so it can write to nothing of the user's (files, keys, other processes). Null
// when the system refuses one: the helper is then not started.
HANDLE restrictedToken()
{
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT,
                          &own))
        return nullptr;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD administratorsSize = sizeof administrators;
    SID_AND_ATTRIBUTES disabled{administrators, 0};
    const bool named = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &administratorsSize);
    HANDLE token = nullptr;
    const BOOL made = CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE | LUA_TOKEN, named ? 1 : 0,
                                            named ? &disabled : nullptr, 0, nullptr, 0, nullptr, &token);
    CloseHandle(own);
    if (!made)
        return nullptr;
    BYTE low[SECURITY_MAX_SID_SIZE];
    DWORD lowSize = sizeof low;
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = low;
    if (!CreateWellKnownSid(WinLowLabelSid, nullptr, low, &lowSize)
        || !SetTokenInformation(token, TokenIntegrityLevel, &label, DWORD(sizeof label + GetLengthSid(low)))) {
        CloseHandle(token);
        return nullptr;
    }
    return token;
}

} // namespace

HelperProcess::~HelperProcess()
{
    kill();
}

bool HelperProcess::start(const std::string &program, const HelperCeilings &ceilings, int &error)
{
    kill();
    // One helper starts at a time: a pipe end that may be inherited exists only until its own helper
    // has it, so no other helper inherits it and keeps it open (a system that ignores the handle list
    // below would give it every inheritable handle).
    static std::mutex starting;
    const std::lock_guard<std::mutex> one(starting);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr, ourInput = nullptr, ourOutput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &ourInput, &inherit, 0)) {
        error = int(GetLastError());
        return false;
    }
    if (!CreatePipe(&ourOutput, &childOutput, &inherit, 0)) {
        error = int(GetLastError());
        CloseHandle(childInput);
        CloseHandle(ourInput);
        return false;
    }
    SetHandleInformation(ourInput, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(ourOutput, HANDLE_FLAG_INHERIT, 0);

    HANDLE token = restrictedToken();
    if (!token) {
        error = int(GetLastError());
        CloseHandle(childInput);
        CloseHandle(ourInput);
        CloseHandle(ourOutput);
        CloseHandle(childOutput);
        return false;
    }

    // The job ends the helper with the editor (its handle closes when the editor
    // ends, however it ends), holds its memory ceiling, lets it start no process and
    // keeps it from the desktop, the clipboard and the system's settings.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION
                                              | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    limits.BasicLimitInformation.ActiveProcessLimit = 1;
    if (ceilings.addressSpaceBytes) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = SIZE_T(ceilings.addressSpaceBytes);
    }
    if (ceilings.cpuSeconds) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_TIME;
        limits.BasicLimitInformation.PerJobUserTimeLimit.QuadPart = LONGLONG(ceilings.cpuSeconds) * 10000000;
    }
    m_limitFlags = limits.BasicLimitInformation.LimitFlags;
    JOBOBJECT_BASIC_UI_RESTRICTIONS desktop{};
    desktop.UIRestrictionsClass = JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS
                                  | JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS
                                  | JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD
                                  | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_WRITECLIPBOARD;
    // A job that does not hold its limits holds no helper.
    const bool limited = job && SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)
                         && SetInformationJobObject(job, JobObjectBasicUIRestrictions, &desktop, sizeof desktop);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childInput;
    startup.StartupInfo.hStdOutput = childOutput;
    startup.StartupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The helper inherits its two pipe ends and the editor's standard error, nothing else: not the
    // pipe ends of a helper another thread starts meanwhile, whose end of input would never come.
    HANDLE inherited[3] = {childInput, childOutput, startup.StartupInfo.hStdError};
    DWORD errorFlags = 0;
    const bool errorInherited = inherited[2] && inherited[2] != INVALID_HANDLE_VALUE
                                && GetHandleInformation(inherited[2], &errorFlags) && (errorFlags & HANDLE_FLAG_INHERIT);
    if (!errorInherited)
        startup.StartupInfo.hStdError = nullptr;
    SIZE_T attributeBytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeBytes);
    std::string attributeList(attributeBytes, '\0');
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeList.data());
    const bool listed = InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &attributeBytes)
                        && UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                     (errorInherited ? 3 : 2) * sizeof(HANDLE), nullptr, nullptr);
    PROCESS_INFORMATION info{};
    // In UTF-16: the system's narrow calls would turn a game folder's Polish letters into others.
    std::wstring path(std::size_t(MultiByteToWideChar(CP_UTF8, 0, program.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, program.c_str(), -1, path.data(), int(path.size()));
    path.resize(std::wcslen(path.c_str()));
    std::wstring commandLine = L"\"" + path + L"\"";
    // Below the editor's priority: a check or a layout never takes the processor from typing.
    const BOOL created =
        limited && listed
        && CreateProcessAsUserW(token, path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                CREATE_SUSPENDED | CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS
                                    | EXTENDED_STARTUPINFO_PRESENT,
                                nullptr, nullptr, &startup.StartupInfo, &info);
    if (listed)
        DeleteProcThreadAttributeList(startup.lpAttributeList);
    CloseHandle(childInput);
    CloseHandle(childOutput);
    CloseHandle(token);
    if (!created || !AssignProcessToJobObject(job, info.hProcess)) {
        error = int(GetLastError());
        if (created) {
            TerminateProcess(info.hProcess, 1);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
        if (job)
            CloseHandle(job);
        CloseHandle(ourInput);
        CloseHandle(ourOutput);
        return false;
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_job = job;
    m_input = ourInput;
    m_output = ourOutput;
    m_ending = {};
    return true;
}

bool HelperProcess::started() const
{
    return m_process != nullptr;
}

bool HelperProcess::hasEnded()
{
    if (!m_process || WaitForSingleObject(static_cast<HANDLE>(m_process), 0) != WAIT_OBJECT_0)
        return false;
    finish();
    return true;
}

bool HelperProcess::write(const char *data, std::size_t size, int)
{
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 1u << 20 ? DWORD(1u << 20) : DWORD(size);
        if (!WriteFile(static_cast<HANDLE>(m_input), data, chunk, &written, nullptr))
            return false;
        data += written;
        size -= written;
    }
    return true;
}

HelperProcess::Read HelperProcess::read(char *buffer, std::size_t size, int timeoutMs, std::size_t &got)
{
    got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(static_cast<HANDLE>(m_output), nullptr, 0, nullptr, &available, nullptr))
            return Read::End;
        if (available > 0) {
            DWORD taken = 0;
            const DWORD wanted = available < size ? available : DWORD(size);
            if (!ReadFile(static_cast<HANDLE>(m_output), buffer, wanted, &taken, nullptr))
                return Read::End;
            got = taken;
            return Read::Data;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return Read::Timeout;
        Sleep(2);
    }
}

void HelperProcess::allowCpuTime(unsigned budgetSeconds)
{
    if (!m_job || !(m_limitFlags & JOB_OBJECT_LIMIT_JOB_TIME))
        return;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION used{};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    HANDLE job = static_cast<HANDLE>(m_job);
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &used, sizeof used, nullptr)
        || !QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr))
        return;
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PRESERVE_JOB_TIME;
    limits.BasicLimitInformation.PerJobUserTimeLimit.QuadPart =
        used.TotalUserTime.QuadPart + LONGLONG(budgetSeconds) * 10000000;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

void HelperProcess::closeChannel()
{
    closeHandle(m_input);
    closeHandle(m_output);
}

void HelperProcess::kill()
{
    if (!m_process)
        return;
    TerminateJobObject(static_cast<HANDLE>(m_job), 1);
    WaitForSingleObject(static_cast<HANDLE>(m_process), INFINITE);
    m_ending = {0, 1};
    closeHandle(m_process);
    closeHandle(m_job);
    closeChannel();
}

HelperEnding HelperProcess::finish()
{
    if (!m_process)
        return m_ending;
    if (WaitForSingleObject(static_cast<HANDLE>(m_process), 1000) != WAIT_OBJECT_0)
        TerminateJobObject(static_cast<HANDLE>(m_job), 1);
    WaitForSingleObject(static_cast<HANDLE>(m_process), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(static_cast<HANDLE>(m_process), &code);
    m_ending = {0, int(code)};
    closeHandle(m_process);
    closeHandle(m_job);
    closeChannel();
    return m_ending;
}

// A job that reaches its processor-time limit ends its processes with this code.
bool endedAtCpuCeiling(const HelperEnding &ending)
{
    return ending.exitCode == int(ERROR_NOT_ENOUGH_QUOTA);
}

// No signal ends a process on Windows: its exit code tells how it ended.
const char *signalName(int)
{
    return nullptr;
}

// The editor moves the job's time ceiling (allowCpuTime): a process cannot move its own job's.
void raiseCpuCeiling(unsigned) {}

void useBinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

long readInput(char *buffer, std::size_t size)
{
    return _read(_fileno(stdin), buffer, unsigned(size));
}

bool writeOutput(const char *data, std::size_t size)
{
    while (size > 0) {
        const int sent = _write(_fileno(stdout), data, unsigned(size));
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}
