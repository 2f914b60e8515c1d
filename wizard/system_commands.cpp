/*
 * Builds the firewall tool's rule parameters and starts system programs through the shell without
 * waiting. Every start passes through RunWithShell, which writes the command line to a record file
 * instead of running it when TESSARO_RECORD_COMMANDS names one.
 */
#include "wizard/system_commands.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "engine/system_info.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {
void RunWithShell(const std::wstring& file, const std::wstring& parameters, int show) {
    wchar_t record[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"TESSARO_RECORD_COMMANDS", record, MAX_PATH)) {
        // The line is appended as raw UTF-16 bytes, one line per command, and nothing is run even
        // if the file cannot be opened.
        if (FILE* f = ::_wfopen(record, L"ab")) {
            std::wstring line = file + L" " + parameters + L"\r\n";
            std::fwrite(line.data(), sizeof(wchar_t), line.size(), f);
            std::fclose(f);
        }
        return;
    }
    ::ShellExecuteW(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr, show);
}
}  // namespace

void RunHidden(const std::wstring& file, const std::wstring& parameters) { RunWithShell(file, parameters, SW_HIDE); }

void RunShown(const std::wstring& file, const std::wstring& parameters) { RunWithShell(file, parameters, SW_SHOWNORMAL); }

std::wstring FirewallProgramRule(int archCode) {
    // The program's install path is fixed in the rule; the firewall tool expands the variable.
    const wchar_t* programFiles = Is32BitSystem(archCode) ? L"%ProgramFiles%" : L"%ProgramFiles(x86)%";
    return std::wstring(L"advfirewall firewall add rule name=\"Tessaro\" dir=in action=allow program=\"") +
           programFiles + L"\\Velkor\\Velkor Tessaro\\Tessaro.exe\"";
}

std::wstring FirewallPortRule() {
    return L"advfirewall firewall add rule name=\"Tessaro TCP\" dir=in action=allow protocol=TCP localport=" +
           std::to_wstring(kTransferPort);
}

void AddFirewallRules(int archCode) {
    RunHidden(L"netsh.exe", FirewallProgramRule(archCode));
    RunHidden(L"netsh.exe", FirewallPortRule());
}

void DeleteFirewallRules() {
    RunHidden(L"netsh.exe", L"advfirewall firewall delete rule name=\"Tessaro\"");
    // Both rules are deleted by the same names the add rules use, so a name change must be made in
    // both places.
    RunHidden(L"netsh.exe", L"advfirewall firewall delete rule name=\"Tessaro TCP\"");
}

void AskReboot() {
    // No means nothing is run; YES starts a restart after 10 seconds.
    if (ShowMessage(L"REBOOT", L"REBOOTDESC", kMsgQuestion) == kResultYes) RunHidden(L"shutdown", L" /r /t 10");
}
