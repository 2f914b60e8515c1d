/*
 * Builds the migration tool's scanstate and loadstate command lines and reads the side files the
 * tool writes into the program folder: the progress logs (final error code, announced size,
 * percentages) and list.txt (listed files). The build functions delete the previous run's side
 * files first, so the readers see only the new run's output. The percentage readers keep their
 * place in UsmtDriver::progressPos, so each poll looks only at bytes not yet consumed. Ending a
 * tool process picks a remote exit or plain termination from the native processor architecture.
 */
#include "engine/usmt_driver.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <cwctype>
#include <string_view>
#include <vector>

// The relative ..\list.txt and ..\progress.txt are resolved from the tool folder that RunTool
// makes the working folder, so they land in the program folder, which is where DeleteScanFiles,
// ReadScanResult and CountListedFiles look.
const wchar_t kScanOptions[] =
    L" /i:migapp.xml /i:migcustom.xml /config:config.xml /o /v:13 /c /ue:HomeGroupUser$ /ue:UpdatusUser"
    L" /localonly /listfiles:..\\list.txt /progress:..\\progress.txt";
// ..\progress_load.txt lands in the program folder the same way; the trailing blank lets
// BuildLoadCommand append the mapping arguments directly.
const wchar_t kLoadOptions[] =
    L" /i:migapp.xml /i:migcustom.xml /config:config.xml /lac /lae /ue:HomeGroupUser$ /ue:UpdatusUser /c /v:13"
    L" /progress:..\\progress_load.txt ";

namespace {

// One progress log of the tool and the debugger text for a missing log.
struct ProgressLog {
    const wchar_t* fileName;
    const wchar_t* missingText;
    const wchar_t* noResultText;
};
// The readers' names differ from the tool's option texts only in letter case, which the Windows
// file system ignores.
constexpr ProgressLog kScanLog{L"Progress.txt", L"Couldn't find Progress.txt", L"Couldn't find Scan Result"};
constexpr ProgressLog kLoadLog{L"Progress_load.txt", L"Couldn't find Progress_load.txt",
                               L"Couldn't find Load Result"};

// The percent and total values are taken after the last comma of the line holding the marker; the
// error code is taken right after its marker.
constexpr std::wstring_view kPercentMarker = L"totalPercentageCompleted, ";
constexpr std::wstring_view kTotalMarker = L"totalSizeInMBToTransfer,";
constexpr std::wstring_view kErrorMarker = L"errorCode, ";

std::wstring InFolder(const std::wstring& folder, const wchar_t* name) { return folder + L"\\" + name; }

void DeleteWithReport(const std::wstring& path, const wchar_t* failureText) {
    if (!::DeleteFileW(path.c_str())) ::OutputDebugStringW(failureText);
}

// The tool is still writing its logs while they are read, so every open shares everything.
HANDLE OpenShared(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The bytes of an open file from offset to its end.
std::string ReadFrom(HANDLE file, int64_t offset) {
    std::string bytes;
    LARGE_INTEGER pos{};
    pos.QuadPart = offset;
    // A failed seek gives empty bytes; the read loop stops at end of file (0 bytes) or on a read
    // error, keeping what was read so far.
    if (!::SetFilePointerEx(file, pos, nullptr, FILE_BEGIN)) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// The log is text in the system's ANSI code page.
std::wstring FromAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    // First call measures the wide length, second fills it; a failed measure gives n = 0 and so an
    // empty string.
    int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

// A line without its line end.
std::wstring_view TrimLineEnd(std::wstring_view line) {
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.remove_suffix(1);
    return line;
}

// The text after the line's last comma, without the blank that follows the comma.
std::wstring_view ValueAfterLastComma(std::wstring_view line) {
    // Example: "x, totalPercentageCompleted, 45" gives "45"; a line without any comma gives an
    // empty value.
    size_t comma = line.rfind(L',');
    std::wstring_view value = comma == std::wstring_view::npos ? std::wstring_view{} : line.substr(comma + 1);
    if (!value.empty() && value.front() == L' ') value.remove_prefix(1);
    return value;
}

// The whole progress log as text; false (with the tool's debugger text) when it cannot be opened.
bool ReadWholeLog(const std::wstring& folder, const ProgressLog& log, std::wstring& text) {
    HANDLE file = OpenShared(InFolder(folder, log.fileName));
    if (file == INVALID_HANDLE_VALUE) {
        ::OutputDebugStringW(log.missingText);
        return false;
    }
    text = FromAnsi(ReadFrom(file, 0));
    ::CloseHandle(file);
    return true;
}

int ReadResult(const std::wstring& folder, const ProgressLog& log) {
    std::wstring text;
    // A log that cannot be opened counts as failure.
    if (!ReadWholeLog(folder, log, text)) return 1;
    // The tool's final status is the last error code it wrote; only an exact 0 is success
    // (a code such as 0x80070070 or 05 is not).
    size_t at = text.rfind(kErrorMarker);
    if (at != std::wstring::npos) {
        std::wstring_view value = std::wstring_view(text).substr(at + kErrorMarker.size());
        // The character after the 0 must not be a letter or digit: "errorCode, 0" and "errorCode,
        // 0, x" give 0, while "errorCode, 0x1" gives 1.
        if (!value.empty() && value[0] == L'0' && (value.size() == 1 || !std::iswalnum(value[1]))) return 0;
    }
    ::OutputDebugStringW(log.noResultText);
    return 1;
}

int ReadTotalMB(int64_t& totalMB, const std::wstring& folder, const ProgressLog& log) {
    totalMB = 0;
    std::wstring text;
    if (!ReadWholeLog(folder, log, text)) return 1;
    std::wstring_view rest = text;
    // Only the first line holding the marker is used; without one totalMB stays 0 and the result
    // is still 0.
    while (!rest.empty()) {
        size_t end = rest.find(L'\n');
        std::wstring_view line = TrimLineEnd(rest.substr(0, end));
        rest = end == std::wstring_view::npos ? std::wstring_view{} : rest.substr(end + 1);
        if (line.find(kTotalMarker) == std::wstring_view::npos) continue;
        std::wstring value(ValueAfterLastComma(line));
        // Example: "totalSizeInMBToTransfer, 1024" gives the value "1024" and totalMB 1024; a
        // non-numeric value gives 0.
        totalMB = std::wcstoll(value.c_str(), nullptr, 10);  // leading digits only: 30.67 is 30
        break;
    }
    return 0;
}

// Returns the value of the last percentage line in the unread part, an empty string when that part
// has none, and missingValue when the log cannot be opened.
std::wstring ReadPercentText(UsmtDriver& driver, const std::wstring& folder, const ProgressLog& log,
                             const wchar_t* missingValue) {
    HANDLE file = OpenShared(InFolder(folder, log.fileName));
    if (file == INVALID_HANDLE_VALUE) {
        ::OutputDebugStringW(log.missingText);
        return missingValue;
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    // A log shorter than the consumed part is a new run's log: read it from its start.
    int64_t start = driver.progressPos <= size.QuadPart ? driver.progressPos : 0;
    // Example: progressPos 5000 with a 1200-byte log starts at 0; progressPos 800 with a 1200-byte
    // log reads only the 400 new bytes.
    std::string bytes = ReadFrom(file, start);
    ::CloseHandle(file);

    std::wstring value;
    size_t lineStart = 0;
    while (lineStart < bytes.size()) {
        size_t end = bytes.find('\n', lineStart);
        size_t next = end == std::string::npos ? bytes.size() : end + 1;
        // Each line is converted with its line end, which TrimLineEnd removes from the value.
        std::wstring line = FromAnsi(std::string_view(bytes).substr(lineStart, next - lineStart));
        if (line.find(kPercentMarker) != std::wstring::npos) {
            value = TrimLineEnd(ValueAfterLastComma(line));
            // An absolute offset just past this line. Example: start 800 with a line ending at
            // byte 119 of the read gives next 120 and progressPos 920. Lines after the last
            // percentage line are not consumed and are scanned again on the next call.
            driver.progressPos = start + static_cast<int64_t>(next);
            ::OutputDebugStringW((L"\n" + value).c_str());
        }
        lineStart = next;
    }
    return value;
}

}  // namespace

std::wstring ToolDirectory(int archCode, const std::wstring& programFolder) {
    // programFolder joined with ToolFolder(archCode) by one backslash.
    return InFolder(programFolder, ToolFolder(archCode));
}

int RunTool(const std::wstring& commandLine, int archCode, const std::wstring& programFolder) {
    return RunCommand(commandLine, ToolDirectory(archCode, programFolder));
}

namespace {

// Leading digits only: "45" gives 45, "" gives 0 and "-1" gives -1, which is why the numeric
// readers pass "-1" as the missing value.
int PercentFromText(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// A 32-bit process on 64-bit Windows gets x86 from GetSystemInfo; GetNativeSystemInfo reports the
// real architecture, which is what EndsThroughRemoteExit needs.
WORD NativeProcessorArchitecture() {
    SYSTEM_INFO info{};
    // GetNativeSystemInfo is missing before XP; the cast matches its declaration exactly.
    using NativeInfoFn = void(WINAPI*)(SYSTEM_INFO*);
    auto native = reinterpret_cast<NativeInfoFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo")));
    if (native) native(&info);
    else ::GetSystemInfo(&info);
    return info.wProcessorArchitecture;
}

// Lets the target run its own exit routine, so it ends as if it had called it itself.
bool EndByRemoteExit(HANDLE process, DWORD exitCode) {
    HANDLE dup = nullptr;
    // Works on a duplicate requested with full access; when duplication fails, false is returned
    // and the process is untouched.
    if (!::DuplicateHandle(::GetCurrentProcess(), process, ::GetCurrentProcess(), &dup, PROCESS_ALL_ACCESS, FALSE,
                           0))
        return false;
    bool ended = false;
    DWORD current = 0;
    // Only a target that is still running gets a remote thread.
    if (::GetExitCodeProcess(dup, &current) && current == STILL_ACTIVE) {
        // ExitProcess(UINT) and a thread start (LPVOID) -> DWORD are both WINAPI with one
        // pointer-sized argument slot, so the remote thread calls it correctly on both builds.
        auto exitRoutine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "ExitProcess")));
        // exitCode travels as the thread parameter and so becomes the exit routine's argument.
        HANDLE thread = exitRoutine ? ::CreateRemoteThread(dup, nullptr, 0, exitRoutine,
                                                           reinterpret_cast<void*>(static_cast<UINT_PTR>(exitCode)),
                                                           0, nullptr)
                                    : nullptr;
        // The wait is on the process handle, so it returns once the whole process has ended, not
        // just the thread.
        if (thread) {
            ::WaitForSingleObject(dup, INFINITE);
            ::CloseHandle(thread);
            ended = true;
        }
    } else {
        ::SetLastError(ERROR_PROCESS_ABORTED);  // 1067: it has already ended
    }
    ::CloseHandle(dup);
    return ended;
}

}  // namespace

void BuildScanCommand(UsmtDriver& driver, const std::wstring& storeFolder, const std::wstring& programFolder) {
    // Deleting first keeps the readers from picking up the previous scan's progress.txt or
    // list.txt.
    DeleteScanFiles(programFolder);
    driver.commandLine = L"scanstate  " + QuoteArgument(storeFolder) + L" " + kScanOptions;
}

void BuildLoadCommand(UsmtDriver& driver, const std::wstring& storeFolder, const std::wstring& mappingArgs,
                      const std::wstring& programFolder) {
    DeleteLoadProgress(programFolder);
    driver.commandLine = L"loadstate  " + QuoteArgument(storeFolder) + L" " + kLoadOptions + mappingArgs;
}

bool EndsThroughRemoteExit(WORD nativeProcessorArchitecture) {
    // Example: PROCESSOR_ARCHITECTURE_INTEL gives true and AMD64 gives false; any other value also
    // gives true.
    return nativeProcessorArchitecture != PROCESSOR_ARCHITECTURE_AMD64;
}

int EndProcessByName(const std::wstring& imageName) {
    // A failed snapshot is reported in a message box and the function still returns 0.
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        ::MessageBoxW(nullptr, L"CreateToolhelp32Snapshot (of processes)", nullptr, MB_OK);
        return 0;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (!::Process32FirstW(snapshot, &entry)) {
        WriteLog(L"Error: Process32First");
        ::CloseHandle(snapshot);
        return 0;
    }
    do {
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE,
                                       FALSE, entry.th32ProcessID);
        // In a do-while loop, continue goes on to the Process32NextW condition. Processes that
        // cannot be opened with these rights are skipped before their name is compared.
        if (!process) continue;
        if (imageName != entry.szExeFile) {
            ::CloseHandle(process);
            continue;
        }
        DWORD exitCode = 0;
        ::GetExitCodeProcess(process, &exitCode);
        // Ending with STILL_ACTIVE as the code would make the ended process look alive to
        // anyone who polls its exit code.
        if (exitCode == STILL_ACTIVE) exitCode = 1;
        // Whether termination succeeded is not reported to the caller; only the wait below depends
        // on it.
        bool ended = EndsThroughRemoteExit(NativeProcessorArchitecture()) ? EndByRemoteExit(process, exitCode)
                                                                          : ::TerminateProcess(process, exitCode) != FALSE;
        // Waiting here means a caller that deletes or rereads the tool's files afterwards finds
        // the process gone.
        if (ended) ::WaitForSingleObject(process, INFINITE);
        ::CloseHandle(process);
        // Only the first matching process is ended.
        break;
    } while (::Process32NextW(snapshot, &entry));
    ::CloseHandle(snapshot);
    return 0;
}

void DeleteStore(const std::wstring& programFolder) {
    // The store file sits below the program folder's USMT folder, not below the tool folder.
    DeleteWithReport(InFolder(programFolder, L"USMT\\USMT.MIG"), L"Failed to delete USMT.MIG!");
}

void DeleteScanFiles(const std::wstring& programFolder) {
    DeleteWithReport(InFolder(programFolder, L"progress.txt"), L"Failed to delete progress.txt!");
    DeleteWithReport(InFolder(programFolder, L"list.txt"), L"Failed to delete list.txt!");
}

void DeleteLoadProgress(const std::wstring& programFolder) {
    DeleteWithReport(InFolder(programFolder, L"progress_load.txt"), L"Failed to delete progress_load.txt!");
}

int ReadScanResult(const std::wstring& programFolder) { return ReadResult(programFolder, kScanLog); }
// Both read the final error code from their own log through ReadResult.
int ReadLoadResult(const std::wstring& programFolder) { return ReadResult(programFolder, kLoadLog); }

int ReadScanTotalMB(int64_t& totalMB, const std::wstring& programFolder) {
    return ReadTotalMB(totalMB, programFolder, kScanLog);
}
int ReadLoadTotalMB(int64_t& totalMB, const std::wstring& programFolder) {
    return ReadTotalMB(totalMB, programFolder, kLoadLog);
}

std::wstring ReadScanPercentText(UsmtDriver& driver, const std::wstring& programFolder) {
    // The text readers report a missing log as "NOT FOUND"; the numeric ones below pass "-1" so
    // that PercentFromText yields -1.
    return ReadPercentText(driver, programFolder, kScanLog, L"NOT FOUND");
}
std::wstring ReadLoadPercentText(UsmtDriver& driver, const std::wstring& programFolder) {
    return ReadPercentText(driver, programFolder, kLoadLog, L"NOT FOUND");
}
int ReadScanPercent(UsmtDriver& driver, const std::wstring& programFolder) {
    return PercentFromText(ReadPercentText(driver, programFolder, kScanLog, L"-1"));
}
int ReadLoadPercent(UsmtDriver& driver, const std::wstring& programFolder) {
    return PercentFromText(ReadPercentText(driver, programFolder, kLoadLog, L"-1"));
}

// Reads list.txt as UTF-16 little-endian in 4096-byte chunks and echoes each line to the debugger
// as "index, line".
int CountListedFiles(const std::wstring& programFolder) {
    HANDLE file = OpenShared(InFolder(programFolder, L"list.txt"));
    if (file == INVALID_HANDLE_VALUE) {
        ::OutputDebugStringW(L"Couldn't open list.txt file");
        return 0;
    }
    int count = 0;
    std::wstring line;
    bool lineOpen = false;  // characters seen since the last line feed
    bool atStart = true;
    auto endLine = [&] {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        // 24 characters hold "%d, " for any int: at most 11 characters for the number, 2 for the
        // separator and 1 for the terminator.
        wchar_t prefix[24];
        std::swprintf(prefix, 24, L"%d, ", count);
        ::OutputDebugStringW((prefix + line).c_str());
        ++count;
        line.clear();
        lineOpen = false;
    };
    unsigned char buffer[4096];
    // A read can end on an odd byte, which must wait for its partner before it forms a character.
    std::string pending;  // an odd byte left from the previous read
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        pending.append(reinterpret_cast<const char*>(buffer), got);
        size_t units = pending.size() / 2;
        for (size_t i = 0; i < units; ++i) {
            // The low byte comes first. Example: bytes 41 00 give L'A'.
            wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(pending[2 * i]) |
                                             (static_cast<unsigned char>(pending[2 * i + 1]) << 8));
            if (atStart) {
                atStart = false;
                // Only the very first character is checked, so FEFF anywhere later stays in the
                // text. Example: FF FE 61 00 0A 00 62 00 skips the mark, ends "a" at the line
                // feed, leaves "b" open, and the function returns 2.
                if (c == 0xFEFF) continue;  // byte-order mark, not part of the first line
            }
            if (c == L'\n') {
                endLine();
            } else {
                line.push_back(c);
                lineOpen = true;
            }
        }
        // Only whole byte pairs are removed; an odd last byte stays for the next read.
        pending.erase(0, units * 2);
    }
    ::CloseHandle(file);
    // A final line without a line feed still counts; nothing after a final line feed does.
    if (lineOpen) endLine();
    return count;
}
