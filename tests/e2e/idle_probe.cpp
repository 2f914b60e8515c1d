// A process that only waits, so a test can look for it by name and end it, or see that a
// runner waits for it.
//   idle_probe                          waits (at most two minutes)
//   idle_probe <ms> <marker file>       waits ms, then writes the marker file
//   idle_probe --child <ms> <marker>    starts "idle_probe <ms> <marker>" and ends at once
#include <windows.h>

#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--child") {
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" " + argv[2] + L" \"" + argv[3] + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return 1;
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        return 0;
    }
    if (argc == 3) {
        ::Sleep(static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)));
        HANDLE marker = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (marker == INVALID_HANDLE_VALUE) return 1;
        ::CloseHandle(marker);
        return 0;
    }
    ::Sleep(120000);  // ends by itself should a test leave it behind
    return 0;
}
