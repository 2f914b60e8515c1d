/*
 * Gathers this PC's facts into a SystemInfo: the version class from GetVersionEx, architecture and
 * edition from the WMI Win32_OperatingSystem class, a fallback architecture from the native
 * processor, and the administrator test from the account database and the process token. The
 * deciding functions take plain values, and the querying functions feed them. Running
 * QueryOsDetails before FillMissingSystemFacts keeps the WMI facts, since the fill only touches
 * fields still 0.
 */
#include "engine/system_info.h"

#include <lm.h>

#include "framework/handles.h"

int ClassifyOsVersion(const OsVersionFacts& f) {
    int code = 0;
    if (f.major == 5) {
        // Traces: 5.1 without the personal suite and with "Service Pack 3" gives 1. 5.1 with
        // "Service Pack 1" gives 5 through the check below. 5.2 with "Service Pack 2" keeps 0.
        if (f.minor == 1) code = (f.suiteMask & VER_SUITE_PERSONAL) ? 5 : 1;  // Home Edition is refused
        else if (f.minor == 0) code = 5;                                       // Windows 2000
        // Runs for every major version 5 and ignores letter case, so it can turn any 5.x code into
        // 5.
        if (::lstrcmpiW(f.servicePack.c_str(), L"Service Pack 2") != 0 &&
            ::lstrcmpiW(f.servicePack.c_str(), L"Service Pack 3") != 0)
            code = 5;
    } else if (f.major == 6) {
        // 6.0 is 2 and 6.1 is 3; 6.2 and above, and any major version other than 5 or 6, give 0.
        if (f.minor == 0) code = 2;
        else if (f.minor == 1) code = 3;
    }
    return code;
}

int DetectOsVersion(SystemInfo& info) {
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof(ex);  // 284 bytes: service pack text and suite mask
    // When the extended query fails, the plain query only decides whether a message box is shown;
    // osCode is left unchanged and 0 is returned either way.
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex))) {
        OSVERSIONINFOW plain{};
        plain.dwOSVersionInfoSize = sizeof(plain);
        if (!::GetVersionExW(&plain))
            ::MessageBoxW(nullptr, L"GetVersionEx Function Failure", L"ERROR", MB_OK | MB_ICONERROR);
        return 0;
    }
    OsVersionFacts facts{ex.dwMajorVersion, ex.dwMinorVersion, ex.wSuiteMask, ex.szCSDVersion};
    int code = ClassifyOsVersion(facts);
    if (code) info.osCode = code;  // an unlisted version keeps the field as it was
    return 0;
}

void ApplyOsDetails(SystemInfo& info, const wchar_t* osArchitecture, const long* sku) {
    info.archCode = kArch32;
    // Only the first two characters are looked at: "64-bit" gives 8, while "32-bit" or a missing
    // property gives 7. After this call archCode is therefore never 0.
    if (osArchitecture && osArchitecture[0] == L'6' && osArchitecture[1] == L'4') info.archCode = kArch64;
    // Example: 11 is stored as 5 and 48 stays 48; without a value, editionCode keeps what it had.
    if (sku) info.editionCode = *sku == 11 ? 5 : static_cast<int>(*sku);
}

IWbemServices* ConnectWmi() {
    fw::CComPtr<IWbemLocator> locator;
    HRESULT hr = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    reinterpret_cast<void**>(&locator));
    if (FAILED(hr)) {
        ::MessageBoxW(nullptr, L"Failed to create IWbemLocator object", L"Tessaro", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    IWbemServices* services = nullptr;
    BSTR ns = ::SysAllocString(L"root\\cimv2");
    hr = locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    ::SysFreeString(ns);
    if (FAILED(hr) || !services) {
        ::MessageBoxW(nullptr, L"WMI initialize failed: Bad namespace!", L"Tessaro", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    ::CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    return services;
}

int QueryOsDetails(SystemInfo& info) {
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    // May already have been set for this process; a second call fails harmlessly.
    ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    IWbemServices* services = ConnectWmi();
    // Only a failed connection returns 1; a failed query shows a message box and still returns 0.
    if (!services) return 1;

    IEnumWbemClassObject* rows = nullptr;
    BSTR language = ::SysAllocString(L"WQL");
    BSTR query = ::SysAllocString(L"SELECT * FROM Win32_OperatingSystem");
    HRESULT hr = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                     nullptr, &rows);
    ::SysFreeString(language);
    ::SysFreeString(query);
    if (FAILED(hr) || !rows) {
        ::MessageBoxW(nullptr, L"ExecQuery() Error!!", L"Tessaro", MB_OK | MB_ICONERROR);
    } else {
        for (;;) {
            IWbemClassObject* row = nullptr;
            ULONG got = 0;
            // Rows are read one at a time until Next yields none; with several rows, the last
            // one's facts are the ones kept.
            if (FAILED(rows->Next(WBEM_INFINITE, 1, &row, &got)) || got == 0) break;
            VARIANT arch, sku;
            ::VariantInit(&arch);
            ::VariantInit(&sku);
            bool hasArch = SUCCEEDED(row->Get(L"OSArchitecture", 0, &arch, nullptr, nullptr)) &&
                           arch.vt == VT_BSTR && arch.bstrVal;
            long skuValue = 0;
            bool hasSku = SUCCEEDED(row->Get(L"OperatingSystemSKU", 0, &sku, nullptr, nullptr)) &&
                          SUCCEEDED(::VariantChangeType(&sku, &sku, 0, VT_I4));
            if (hasSku) skuValue = sku.lVal;
            ApplyOsDetails(info, hasArch ? arch.bstrVal : nullptr, hasSku ? &skuValue : nullptr);
            ::VariantClear(&arch);
            ::VariantClear(&sku);
            row->Release();
        }
        rows->Release();
    }
    services->Release();
    return 0;
}

int NativeArchCode() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    SYSTEM_INFO native{};
    using NativeInfoFn = void(WINAPI*)(SYSTEM_INFO*);
    auto nativeInfo =
        reinterpret_cast<NativeInfoFn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "GetNativeSystemInfo")));
    if (nativeInfo) nativeInfo(&native);
    else ::GetSystemInfo(&native);
    switch (native.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
    case PROCESSOR_ARCHITECTURE_IA64:
    case 12:  // ARM64
        return kArch64;
    default:
        break;
    }
    // A 32-bit process whose system reports the emulated processor: ask WOW64 itself.
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto isWow64 = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    if (isWow64 && isWow64(::GetCurrentProcess(), &wow64) && wow64) return kArch64;
    return kArch32;
}

void FillMissingSystemFacts(SystemInfo& info, LANGID userLanguage, int nativeArchCode) {
    // Only zero fields are filled. Because ApplyOsDetails always sets archCode, the architecture
    // is filled only when that function never ran.
    if (info.uiLanguage == 0) info.uiLanguage = userLanguage;
    if (info.archCode == 0) info.archCode = nativeArchCode;
}

const wchar_t* StartupRefusalKey(const SystemInfo& info, bool notAdministrator) {
    // Checked in this order, so a Starter edition of XP gives "STARTER", and an administrator on a
    // refused version still gets "XP".
    if (info.editionCode == 5 || info.editionCode == 88) return L"STARTER";
    if (info.osCode == 5) return L"XP";
    if (notAdministrator) return L"PRIVILEGE";
    return nullptr;
}

bool NotAdministratorFrom(bool accountQueryOk, DWORD privilegeLevel, bool tokenIsAdmin) {
    // Traces: a failed query gives false, and level 2 gives false. Level 1 with an administrator
    // token gives false; level 1 without one gives true.
    return accountQueryOk && privilegeLevel != USER_PRIV_ADMIN && !tokenIsAdmin;
}

namespace {
bool TokenIsAdministrator() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                    0, &admins))
        return false;
    BOOL member = FALSE;
    if (!::CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
    ::FreeSid(admins);
    return member != FALSE;
}
}  // namespace

bool IsNotAdministrator() {
    wchar_t user[60] = {};
    DWORD size = 60;
    ::GetUserNameW(user, &size);
    LPBYTE buffer = nullptr;
    bool ok = ::NetUserGetInfo(nullptr, user, 1, &buffer) == NERR_Success && buffer;
    DWORD level = ok ? reinterpret_cast<USER_INFO_1*>(buffer)->usri1_priv : 0;
    if (buffer) ::NetApiBufferFree(buffer);
    // Ask the token only when the account query alone would refuse.
    return NotAdministratorFrom(ok, level, ok && level != USER_PRIV_ADMIN ? TokenIsAdministrator() : true);
}

std::wstring GetSystemDrive() {
    wchar_t buffer[20] = {};
    DWORD n = ::ExpandEnvironmentStringsW(L"%SystemDrive%", buffer, 20);
    // The returned count includes the terminating null, so "C:" yields 3; a value needing more
    // than 20 characters gives an empty string.
    return n && n <= 20 ? buffer : L"";
}

std::wstring GetProfileFolderName() {
    wchar_t buffer[50] = {};
    DWORD n = ::ExpandEnvironmentStringsW(L"%USERPROFILE%", buffer, 50);
    std::wstring s = n && n <= 50 ? buffer : L"";
    size_t slash = s.rfind(L'\\');
    return slash == std::wstring::npos ? s : s.substr(slash + 1);
}

float GetSystemDriveFreeSpace() {
    ULARGE_INTEGER available{};
    std::wstring root = GetSystemDrive() + L"\\";
    if (!::GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr)) return 0.0f;
    return static_cast<float>(available.QuadPart);
}

std::wstring ReadWmiText(IWbemClassObject* row, const wchar_t* property) {
    VARIANT value;
    ::VariantInit(&value);
    std::wstring text;
    if (SUCCEEDED(row->Get(property, 0, &value, nullptr, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
        text = value.bstrVal;
    ::VariantClear(&value);
    return text;
}
