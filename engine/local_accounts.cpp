/*
 * Reads this PC's local user accounts, first through a management-service query on
 * Win32_UserAccount and, only when that query returns no rows at all, from the account database
 * through the NetUser functions. Both paths pass each account through AddAccount, which fills an
 * empty full name with the user name and drops nameless and hidden helper accounts.
 * ReadLocalAccounts clears the caller's list only after the query has succeeded, so an early
 * return leaves the vector as it was passed in.
 */
#include "engine/local_accounts.h"

#include <windows.h>
#include <lm.h>
#include <wbemidl.h>

#include "engine/system_info.h"
#include "framework/handles.h"

namespace {

void AddAccount(std::vector<st_account>& accounts, st_account account) {
    // The name is copied before the filter below, so an account without a display name still shows
    // its user name.
    if (account.fullName.empty()) account.fullName = account.name;
    if (account.name.empty() || IsHiddenLocalAccount(account.name)) return;
    accounts.push_back(std::move(account));
}

// Flags and full name of one account; false when the database cannot say.
bool AccountDetails(const wchar_t* name, DWORD& flags, std::wstring& fullName) {
    BYTE* buffer = nullptr;
    // Level 2 gives both flags and full name; when it is refused, level 1 still gives the flags,
    // so a disabled account can be skipped, and fullName stays as the caller passed it.
    if (::NetUserGetInfo(nullptr, name, 2, &buffer) == NERR_Success && buffer) {
        auto* info = reinterpret_cast<USER_INFO_2*>(buffer);
        flags = info->usri2_flags;
        fullName = info->usri2_full_name ? info->usri2_full_name : L"";
        ::NetApiBufferFree(buffer);
        return true;
    }
    // Frees any buffer a failed call may have left before the second attempt reuses the pointer.
    if (buffer) ::NetApiBufferFree(buffer);
    buffer = nullptr;
    if (::NetUserGetInfo(nullptr, name, 1, &buffer) == NERR_Success && buffer) {
        flags = reinterpret_cast<USER_INFO_1*>(buffer)->usri1_flags;
        ::NetApiBufferFree(buffer);
        return true;
    }
    if (buffer) ::NetApiBufferFree(buffer);
    return false;
}

// The enabled normal accounts of the local account database. Names are listed at level 0,
// which every implementation answers (Wine's answers no other); the details come per account.
void ReadAccountDatabase(std::vector<st_account>& accounts) {
    // The computer name becomes the domain of every account read from the database.
    const std::wstring domain = ComputerName();
    DWORD resume = 0;
    NET_API_STATUS status;
    do {
        BYTE* buffer = nullptr;
        DWORD read = 0, total = 0;
        // resume keeps the position between calls; ERROR_MORE_DATA means names remain, so the loop
        // asks again.
        status = ::NetUserEnum(nullptr, 0, FILTER_NORMAL_ACCOUNT, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
        if ((status == NERR_Success || status == ERROR_MORE_DATA) && buffer) {
            auto* users = reinterpret_cast<USER_INFO_0*>(buffer);
            for (DWORD i = 0; i < read; ++i) {
                if (!users[i].usri0_name) continue;
                DWORD flags = 0;
                std::wstring fullName;
                // When no details can be read, flags stay 0 and the account counts as enabled,
                // with the user name as its full name.
                AccountDetails(users[i].usri0_name, flags, fullName);
                if (flags & UF_ACCOUNTDISABLE) continue;
                AddAccount(accounts, {users[i].usri0_name, fullName, domain});
            }
        }
        if (buffer) ::NetApiBufferFree(buffer);
    } while (status == ERROR_MORE_DATA);
}

}  // namespace

bool IsHiddenLocalAccount(const std::wstring& name) {
    for (const wchar_t* hidden : {L"UpdatusUser", L"HomeGroupUser$", L"ASPNET", L"HelpAssistant"})
        if (::lstrcmpiW(name.c_str(), hidden) == 0) return true;
    return false;
}

std::wstring ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // A failed lookup gives an empty domain to the accounts of the database fallback.
    if (!::GetComputerNameW(name, &size)) return L"";
    return name;
}

bool ReadLocalAccounts(std::vector<st_account>& accounts) {
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    // May already have been set for this process; a second call fails harmlessly.
    ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY, RPC_C_IMP_LEVEL_IMPERSONATE,
                           nullptr, EOAC_SECURE_REFS, nullptr);
    IWbemServices* services = ConnectWmi();
    // Returns true without clearing, so the caller's list keeps whatever it held.
    if (!services) return true;  // ConnectWmi has said why; no accounts

    IEnumWbemClassObject* rows = nullptr;
    BSTR language = ::SysAllocString(L"WQL");
    BSTR query = ::SysAllocString(
        L"SELECT * FROM Win32_UserAccount where status=\"OK\" and Disabled=FALSE and accountType=512 and "
        L"LocalAccount=TRUE");
    HRESULT hr = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                     &rows);
    ::SysFreeString(language);
    ::SysFreeString(query);
    if (FAILED(hr) || !rows) {
        services->Release();
        ::MessageBoxW(nullptr, L"ExecQuery() Error!!", L"Tessaro", MB_OK | MB_ICONERROR);
        return false;
    }
    accounts.clear();
    bool anyRow = false;
    for (;;) {
        IWbemClassObject* row = nullptr;
        ULONG got = 0;
        if (FAILED(rows->Next(WBEM_INFINITE, 1, &row, &got)) || got == 0) break;
        // Counts rows, not kept accounts: a service that lists only hidden or nameless accounts
        // still suppresses the fallback and leaves the list empty.
        anyRow = true;
        AddAccount(accounts, {ReadWmiText(row, L"Name"), ReadWmiText(row, L"FullName"),
                              ReadWmiText(row, L"Domain")});
        row->Release();
    }
    rows->Release();
    services->Release();
    // The database is read only when the query produced no row at all.
    if (!anyRow) ReadAccountDatabase(accounts);
    return true;
}
