// System programs the wizard starts without waiting: the firewall tool and the restart.
// Every start goes through RunHidden, which a test run can redirect to a record file
// (TESSARO_RECORD_COMMANDS) so that no test ever changes the firewall or restarts the PC.
#pragma once
#include <string>

// Starts a program with the shell's "open" verb, hidden, without waiting.
void RunHidden(const std::wstring& file, const std::wstring& parameters);
// The same in a normal window (settings pages, the browser, a tool the user opens).
void RunShown(const std::wstring& file, const std::wstring& parameters);

// The firewall tool's parameters for the two rules of a network transfer.
std::wstring FirewallProgramRule(int archCode);
std::wstring FirewallPortRule();
// Opens the program and its TCP port in the firewall, or removes both rules.
void AddFirewallRules(int archCode);
void DeleteFirewallRules();

// Asks whether to restart now; on YES restarts the PC in 10 seconds. The caller closes the
// wizard whatever the answer.
void AskReboot();
