#include "engine/run_command.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace {

constexpr DWORD kChildPollMs = 2000;
constexpr int kChildPollCount = 21;

// The running program's file name without folder and extension, for the message box caption.
std::wstring ProgramName() {
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, n < MAX_PATH ? n : 0);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

ULONGLONG CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The first process whose parent is the given one and that was created after it; a process
// id can be reused, so an older process that names the same parent id is not its child.
DWORD FindFirstChild(DWORD parentId, ULONGLONG parentCreated) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    DWORD child = 0;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !child;
         more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId) continue;
        HANDLE h = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
        if (!h) continue;
        ULONGLONG created = CreationTime(h);
        ::CloseHandle(h);
        if (parentCreated == 0 || created == 0 || created >= parentCreated) child = entry.th32ProcessID;
    }
    ::CloseHandle(snapshot);
    return child;
}

// The tool may hand its work to a child process and end first; give that child up to
// 21 polls of 2 s to finish.
void WaitForChild(DWORD childId) {
    HANDLE child = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, childId);
    if (!child) return;
    for (int i = 0; i < kChildPollCount; ++i) {
        if (::WaitForSingleObject(child, kChildPollMs) != WAIT_TIMEOUT) break;
    }
    ::CloseHandle(child);
}

}  // namespace

std::wstring ProgramInFolder(const std::wstring& commandLine, const std::wstring& workingFolder) {
    if (workingFolder.empty()) return {};
    size_t start = commandLine.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return {};
    std::wstring program;
    if (commandLine[start] == L'"') {
        size_t close = commandLine.find(L'"', start + 1);
        program = commandLine.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1);
    } else {
        size_t end = commandLine.find_first_of(L" \t", start);
        program = commandLine.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    }
    if (program.empty() || program.find_first_of(L"\\/:") != std::wstring::npos) return {};
    if (program.find(L'.') == std::wstring::npos) program += L".exe";
    std::wstring path = workingFolder;
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += program;
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return path;
}

int RunCommand(const std::wstring& commandLine, const std::wstring& workingFolder) {
    // CreateProcess may write into the command line, so it gets a private copy.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // The program and the folder are given to the new process explicitly: another thread may
    // change this process's current folder at any moment.
    const std::wstring program = ProgramInFolder(commandLine, workingFolder);
    const wchar_t* application = program.empty() ? nullptr : program.c_str();
    const wchar_t* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();
    BOOL started = ::CreateProcessW(application, buffer.data(), nullptr, nullptr, TRUE, CREATE_BREAKAWAY_FROM_JOB,
                                    nullptr, folder, &startup, &process);
    // Inside a job that forbids breakaway the flag itself makes the start fail; the tool
    // still has to run, so try once more without it.
    if (!started && ::GetLastError() == ERROR_ACCESS_DENIED)
        started = ::CreateProcessW(application, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, folder, &startup,
                                   &process);
    if (!started) {
        ::OutputDebugStringW(L"Failed to execute command!");
        ::MessageBoxW(nullptr, L"Failed to execute command!", ProgramName().c_str(), MB_OK);
        return -1;
    }

    ::WaitForSingleObject(process.hProcess, INFINITE);
    // Look for the child while the tool's handle is still open, so its id cannot be reused yet.
    DWORD child = FindFirstChild(process.dwProcessId, CreationTime(process.hProcess));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (child) WaitForChild(child);
    return 0;
}
