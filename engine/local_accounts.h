// This PC's local user accounts as the account mapping page offers them: enabled, normal
// local accounts from the management service, without the system's helper accounts.
#pragma once
#include <string>
#include <vector>

// One user account (of this PC or of the sending PC); all fields are texts.
struct st_account {
    std::wstring name;      // user name
    std::wstring fullName;  // display name: the full name, or the user name when it has none
    std::wstring domain;    // domain or computer name
};

// The system's helper accounts that are never offered (compared without regard to case).
bool IsHiddenLocalAccount(const std::wstring& name);

// Reads the local accounts. The management service's answer is used when it lists any;
// when the service answers with no rows at all (Wine's does not list Win32_UserAccount),
// the enabled normal accounts of the account database stand in, with this PC's name as
// their domain. Returns false when the query itself failed (after "ExecQuery() Error!!");
// the list is then empty.
bool ReadLocalAccounts(std::vector<st_account>& accounts);

// This PC's name, such as "NEWPC".
std::wstring ComputerName();
