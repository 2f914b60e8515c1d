/*
 * Lists the local user accounts to migrate and orders them with the current profile's account
 * first. Accounts come from a WMI query, and NetUserEnum is used when that query yields none. For
 * each account it finds the folders of the data categories. It starts from this user's shell
 * folders and carries them into the account's profile, either by swapping the profile folder read
 * from the registry or by replacing path parts equal to the profile name. It also chooses an
 * account picture path. Folder lookup, size measuring and file checks are passed in as functions.
 */
#include "pages/choose/accounts.h"

#include "engine/system_info.h"

#include <windows.h>
#include <lm.h>
#include <sddl.h>
#include <shlobj.h>
#include <wbemidl.h>

#include <cwchar>

#include "framework/handles.h"

namespace {

// Formats the HRESULT as a signed decimal into a 160-character line for the debugger output.
void DebugLine(const wchar_t* format, HRESULT hr) {
    wchar_t line[160];
    std::swprintf(line, 160, format, static_cast<int>(hr));
    ::OutputDebugStringW(line);
}

// Case-insensitive comparison by lstrcmpiW.
bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return ::lstrcmpiW(a.c_str(), b.c_str()) == 0; }

}  // namespace

// Any failure along the COM and WMI chain returns the records gathered so far, which is none
// before the query.
std::vector<AccountRecord> QueryWmiAccounts() {
    std::vector<AccountRecord> records;
    // The wizard's thread already runs COM (single-threaded, for the shell and OLE); a
    // request for another model is answered with RPC_E_CHANGED_MODE and COM is usable as is.
    HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // CoUninitialize is owed only when this call initialised COM; after RPC_E_CHANGED_MODE there
    // is nothing to undo.
    const bool ownCom = SUCCEEDED(hr);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) {
        DebugLine(L"Failed to initialize COM library. Error code = 0x, %d", hr);
        return records;
    }
    // Declared before the interface pointers, so those are released first and COM is uninitialised
    // last, on every return path.
    struct ComEnd {
        bool own;
        ~ComEnd() { if (own) ::CoUninitialize(); }
    } comEnd{ownCom};

    // The process security can be set once; start-up may have set it already.
    hr = ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    if (FAILED(hr) && hr != RPC_E_TOO_LATE) {
        DebugLine(L"Failed to initialize security. Error code = 0x,%d", hr);
        return records;
    }
    fw::CComPtr<IWbemLocator> locator;
    hr = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                            reinterpret_cast<void**>(&locator));
    if (FAILED(hr)) {
        DebugLine(L"Failed to create IWbemLocator object. Error code = 0x,%d", hr);
        return records;
    }
    fw::CComPtr<IWbemServices> services;
    BSTR ns = ::SysAllocString(L"ROOT\\CIMV2");
    hr = locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    ::SysFreeString(ns);
    if (FAILED(hr) || !services) {
        DebugLine(L"Could not connect. Error code = 0x,%d", hr);
        return records;
    }
    hr = ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(hr)) {
        DebugLine(L"Could not set proxy blanket. Error code = 0x,%d", hr);
        return records;
    }
    // Asks only for enabled local accounts with status OK and the given account type.
    BSTR language = ::SysAllocString(L"WQL");
    BSTR query = ::SysAllocString(
        L"SELECT * FROM Win32_UserAccount where status=\"OK\" and Disabled=FALSE and accountType=512 and "
        L"LocalAccount=TRUE");
    fw::CComPtr<IEnumWbemClassObject> rows;
    hr = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &rows);
    ::SysFreeString(language);
    ::SysFreeString(query);
    if (FAILED(hr) || !rows) {
        ::OutputDebugStringW(L"ExecQuery() Error!!");
        return records;
    }
    for (;;) {
        IWbemClassObject* row = nullptr;
        ULONG got = 0;
        // Rows are read one at a time; a failure, a zero count or a null row all end the list.
        if (FAILED(rows->Next(WBEM_INFINITE, 1, &row, &got)) || got == 0 || !row) break;
        records.push_back({ReadWmiText(row, L"Name"), ReadWmiText(row, L"FullName"), ReadWmiText(row, L"Domain")});
        row->Release();
    }
    return records;
}

// Every record's domain is the computer name, which stays empty if GetComputerNameW fails. Results
// are paged with the resume handle for as long as ERROR_MORE_DATA comes back.
std::vector<AccountRecord> QueryNetAccounts() {
    std::vector<AccountRecord> records;
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ::GetComputerNameW(computer, &size);
    DWORD resume = 0;
    NET_API_STATUS status;
    do {
        // Names only (the level every implementation has); the details are asked per account.
        LPBYTE buffer = nullptr;
        DWORD read = 0, total = 0;
        status = ::NetUserEnum(nullptr, 0, FILTER_NORMAL_ACCOUNT, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
        if ((status == NERR_Success || status == ERROR_MORE_DATA) && buffer) {
            auto* users = reinterpret_cast<USER_INFO_0*>(buffer);
            for (DWORD i = 0; i < read; ++i) {
                const wchar_t* name = users[i].usri0_name;
                if (!name) continue;
                LPBYTE details = nullptr;
                bool disabled = false;
                // Level 1 gives the flags. If this query fails, the account counts as enabled and
                // is kept.
                if (::NetUserGetInfo(nullptr, name, 1, &details) == NERR_Success && details)
                    disabled = (reinterpret_cast<USER_INFO_1*>(details)->usri1_flags & UF_ACCOUNTDISABLE) != 0;
                if (details) ::NetApiBufferFree(details);
                if (disabled) continue;
                AccountRecord record{name, L"", computer};
                details = nullptr;
                // Level 10 gives the full name; a failure leaves it empty.
                if (::NetUserGetInfo(nullptr, name, 10, &details) == NERR_Success && details) {
                    const wchar_t* fullName = reinterpret_cast<USER_INFO_10*>(details)->usri10_full_name;
                    if (fullName) record.fullName = fullName;
                }
                if (details) ::NetApiBufferFree(details);
                records.push_back(record);
            }
        }
        if (buffer) ::NetApiBufferFree(buffer);
    } while (status == ERROR_MORE_DATA);
    return records;
}

// NetUserEnum is used only when WMI gives nothing, whether because the query failed or because it
// matched no accounts.
std::vector<AccountRecord> QueryLocalAccounts() {
    std::vector<AccountRecord> records = QueryWmiAccounts();
    if (records.empty()) records = QueryNetAccounts();
    return records;
}

bool IsSkippedAccount(const std::wstring& name) {
    for (const wchar_t* skipped : {L"UpdatusUser", L"HomeGroupUser$", L"ASPNET", L"HelpAssistant"})
        if (EqualNoCase(name, skipped)) return true;
    return false;
}

// Drops skipped names and keeps the rest in query order. Each case-insensitive match of the
// profile name is moved to the front, so with several matches the last one ends up first.
AccountList OrderAccounts(const std::vector<AccountRecord>& records, const std::wstring& profileName) {
    AccountList accounts;
    for (const AccountRecord& record : records) {
        if (IsSkippedAccount(record.name)) continue;
        st_Account account;
        account.name = record.name;
        account.fullName = record.fullName;
        account.domain = record.domain;
        if (EqualNoCase(record.name, profileName)) accounts.insert(accounts.begin(), std::move(account));
        else accounts.push_back(std::move(account));
    }
    return accounts;
}

// Out-of-range indices give an empty key.
const wchar_t* CategoryKey(int category) {
    static const wchar_t* const keys[kCategoryCount] = {L"FAVORITES", L"MUSIC",   L"PICTURE", L"DOCUMENT",
                                                         L"DESKTOP",   L"MAIL",    L"VIDEO"};
    return category >= 0 && category < kCategoryCount ? keys[category] : L"";
}

// For osCode 1, categories 1, 2 and 6 are not offered: music, picture and video in CategoryKey's
// order.
bool CategoryOffered(int category, int osCode) {
    return !(osCode == 1 && (category == 1 || category == 2 || category == 6));
}

int ShownCheckPositions(int osCode) { return osCode == 1 ? 5 : 8; }

// Positions are 1-based, and the last shown position maps to no category. Example: for osCode 1,
// positions 1 to 4 give categories 0, 3, 4 and 5, and position 5 gives -1. For other codes,
// positions 1 to 7 give categories 0 to 6.
int CategoryOfCheckPosition(int osCode, int position) {
    static const int xpCategories[4] = {0, 3, 4, 5};
    const int k = position - 1;
    if (k < 0 || k >= ShownCheckPositions(osCode) - 1) return -1;
    return osCode == 1 ? xpCategories[k] : k;
}

// Category 5 is the local application data folder plus Microsoft\Outlook. An empty result means
// the lookup failed or the index was out of range.
std::wstring CurrentUserCategoryFolder(int category) {
    static const int folders[kCategoryCount] = {CSIDL_FAVORITES, CSIDL_MYMUSIC,        CSIDL_MYPICTURES,
                                                CSIDL_PERSONAL,  CSIDL_DESKTOPDIRECTORY, CSIDL_LOCAL_APPDATA,
                                                CSIDL_MYVIDEO};
    if (category < 0 || category >= kCategoryCount) return {};
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, folders[category], nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0])
        return {};
    std::wstring folder = path;
    if (category == 5) folder += L"\\Microsoft\\Outlook";
    return folder;
}

// Splits on backslashes and replaces every part equal to the profile name, in any case. Example:
// "C:\Users\Ann\Music" with profile "ann" and account "Bob" becomes "C:\Users\Bob\Music". An empty
// profile name returns the path unchanged.
std::wstring RewriteForAccount(const std::wstring& path, const std::wstring& profileName,
                               const std::wstring& accountName) {
    if (profileName.empty()) return path;
    std::wstring result;
    size_t start = 0;
    for (;;) {
        size_t end = path.find(L'\\', start);
        std::wstring part = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        result += EqualNoCase(part, profileName) ? accountName : part;
        if (end == std::wstring::npos) break;
        result += L'\\';
        start = end + 1;
    }
    return result;
}

std::wstring CurrentProfileFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

// Empty when any step fails: the SID lookup, the ProfileList key, the ProfileImagePath value or
// the expansion.
std::wstring ProfileFolderOfAccount(const std::wstring& accountName) {
    if (accountName.empty()) return {};
    BYTE sidBuffer[SECURITY_MAX_SID_SIZE] = {};
    DWORD sidSize = sizeof(sidBuffer);
    wchar_t domain[256] = {};
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    // The local account of that name (this computer's, not a domain's).
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD computerSize = MAX_COMPUTERNAME_LENGTH + 1;
    std::wstring qualified = accountName;
    // The computer-qualified name is tried first, so a domain account of the same name is not
    // picked. The bare name is the fallback.
    if (::GetComputerNameW(computer, &computerSize)) qualified = std::wstring(computer) + L"\\" + accountName;
    if (!::LookupAccountNameW(nullptr, qualified.c_str(), sidBuffer, &sidSize, domain, &domainSize, &use)) {
        // A failed lookup can rewrite both sizes, so they are restored before the retry.
        sidSize = sizeof(sidBuffer);
        domainSize = 256;
        if (!::LookupAccountNameW(nullptr, accountName.c_str(), sidBuffer, &sidSize, domain, &domainSize, &use))
            return {};
    }
    wchar_t* sidText = nullptr;
    if (!::ConvertSidToStringSidW(sidBuffer, &sidText) || !sidText) return {};
    const std::wstring key =
        std::wstring(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\") + sidText;
    ::LocalFree(sidText);
    HKEY profile = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &profile) != ERROR_SUCCESS) return {};
    wchar_t raw[MAX_PATH] = {};
    // The size leaves room for a terminator, since a stored value need not end with one and raw
    // starts zeroed.
    DWORD type = 0, size = sizeof(raw) - sizeof(wchar_t);
    const LONG read =
        ::RegQueryValueExW(profile, L"ProfileImagePath", nullptr, &type, reinterpret_cast<BYTE*>(raw), &size);
    ::RegCloseKey(profile);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    wchar_t expanded[MAX_PATH] = {};
    const DWORD length = ::ExpandEnvironmentStringsW(raw, expanded, MAX_PATH);
    // The returned length counts the terminator, so a length above MAX_PATH means the expansion
    // did not fit.
    if (length == 0 || length > MAX_PATH) return {};
    std::wstring folder = expanded;
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// A folder counts as below the profile only if the profile path is a case-insensitive prefix
// followed by a backslash. Then the prefix is swapped for the account's profile. Example:
// "C:\Users\Ann\Music" with profile "C:\Users\Ann" and account profile "D:\Bob" becomes
// "D:\Bob\Music". "C:\Users\Anna\x" is not below, and neither is any folder when the account
// profile is unknown; those fall back to the name rewrite.
std::wstring AccountCategoryFolder(const std::wstring& currentFolder, const std::wstring& currentProfile,
                                   const std::wstring& accountProfile, const std::wstring& profileName,
                                   const std::wstring& accountName) {
    std::wstring base = currentProfile;
    while (base.size() > 3 && base.back() == L'\\') base.pop_back();
    const bool below = !base.empty() && currentFolder.size() > base.size() && currentFolder[base.size()] == L'\\' &&
                       ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, currentFolder.c_str(),
                                        static_cast<int>(base.size()), base.c_str(),
                                        static_cast<int>(base.size())) == CSTR_EQUAL;
    if (accountProfile.empty() || !below) return RewriteForAccount(currentFolder, profileName, accountName);
    std::wstring target = accountProfile;
    while (target.size() > 3 && target.back() == L'\\') target.pop_back();
    return target + currentFolder.substr(base.size());
}

// Each category is reset first: path cleared, size 0, checked 1, even if it is not offered.
// Offered categories with a known folder get the account's folder and its measured size, and they
// are returned in category order. Without profiles, only the name rewrite is used.
std::vector<std::wstring> DiscoverCategories(st_Account& account, const std::wstring& profileName, int osCode,
                                             const std::function<std::wstring(int)>& currentUserFolder,
                                             const std::function<int64_t(const std::wstring&)>& measure,
                                             const ProfileFolders* profiles) {
    std::vector<std::wstring> found;
    const std::wstring accountProfile =
        profiles && profiles->ofAccount ? profiles->ofAccount(account.name) : std::wstring();
    for (int category = 0; category < kCategoryCount; ++category) {
        account.categoryPath[category].clear();
        account.categoryBytes[category] = 0;
        account.categoryChecked[category] = 1;
        if (!CategoryOffered(category, osCode)) continue;
        std::wstring folder = currentUserFolder(category);
        if (folder.empty()) continue;
        folder = profiles ? AccountCategoryFolder(folder, profiles->current, accountProfile, profileName, account.name)
                          : RewriteForAccount(folder, profileName, account.name);
        account.categoryPath[category] = folder;
        account.categoryBytes[category] = measure(folder);
        found.push_back(folder);
    }
    return found;
}

// Only a fileState of 1 is taken as an existing file. With a positive .dat state and an empty full
// name, the plain path is returned without being checked. Any negative state gives user.bmp.
std::wstring AccountPicturePath(int osMajor, const st_Account& account,
                                const std::function<int(const std::wstring&)>& fileState) {
    const std::wstring& name = account.name;
    if (osMajor == 5) {
        const std::wstring folder = L"C:\\Documents and Settings\\All Users\\Application Data\\Microsoft\\User Account Pictures\\";
        std::wstring own = folder + name + L".bmp";
        return fileState(own) == 1 ? own : folder + L"Administrator.bmp";
    }
    const std::wstring pictures = L"C:\\ProgramData\\Microsoft\\User Account Pictures\\";
    const std::wstring fallback = pictures + L"user.bmp";
    const int data = fileState(pictures + name + L".dat");
    if (data < 0) return fallback;
    const std::wstring plain = L"C:\\Users\\" + name + L"\\AppData\\Local\\Temp\\" + name + L".bmp";
    if (data > 0) {
        if (account.fullName.empty()) return plain;
        std::wstring withDomain =
            L"C:\\users\\" + name + L"\\AppData\\Local\\Temp\\" + account.domain + L"+" + name + L".bmp";
        return fileState(withDomain) == 1 ? withDomain : fallback;
    }
    return fileState(plain) == 1 ? plain : fallback;
}
