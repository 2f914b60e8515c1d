// This PC's system facts: operating-system classification, architecture, edition,
// interface language, system drive and the administrator test.
#pragma once
#include <windows.h>
#include <wbemidl.h>
#include <lm.h>
#include <string>

struct SystemInfo {
    int osCode = 0;       // 1 XP SP2/SP3, 2 Vista, 3 Windows 7, 5 refused, 0 other
    int editionCode = 0;  // product type from the management service, Starter (11) kept as 5
    int archCode = 0;     // 7 = 32-bit, 8 = 64-bit operating system
    LANGID uiLanguage = 0;
};

// Architecture codes and the tool folder they choose.
constexpr int kArch32 = 7;
constexpr int kArch64 = 8;
// The one answer to "is this a 32-bit system" for every choice that depends on it (tool
// folder, firewall rule): only code 7 is, so a code that could not be read counts as 64-bit,
// and the rules file, the tools and the files copied for them all use the same folder.
inline bool Is32BitSystem(int archCode) { return archCode == kArch32; }
// The tool folder: x86 on a 32-bit system, else x64.
inline const wchar_t* ToolFolder(int archCode) { return Is32BitSystem(archCode) ? L"x86" : L"x64"; }

// The version facts the classification looks at; read from the system by DetectOsVersion.
struct OsVersionFacts {
    DWORD major = 0;
    DWORD minor = 0;
    WORD suiteMask = 0;
    std::wstring servicePack;  // such as "Service Pack 3"
};

// The operating-system code for a version (0 when the version is not one we classify).
int ClassifyOsVersion(const OsVersionFacts& facts);
// Fills osCode from the running system; always 0.
int DetectOsVersion(SystemInfo& info);

// Applies what the management service reported: architecture text (null when the
// property is missing, as on XP) and the product type (null when not read).
void ApplyOsDetails(SystemInfo& info, const wchar_t* osArchitecture, const long* operatingSystemSku);
// Fills archCode and editionCode from the management service; nonzero when it cannot be reached.
int QueryOsDetails(SystemInfo& info);
// A connection to root\cimv2 with its proxy security set, or null after a message box.
// COM must be initialised on the calling thread.
IWbemServices* ConnectWmi();
// A text property of a management-service row; empty when it is missing or not text.
std::wstring ReadWmiText(IWbemClassObject* row, const wchar_t* property);

// The architecture code the system reports without the management service: 8 when the
// operating system is 64-bit (native processor x64, Itanium or ARM64, or this 32-bit process
// runs under WOW64), else 7.
int NativeArchCode();
// Fills the facts the management service left empty (language 0, architecture 0) from the
// user's interface language and the native architecture; facts it gave are kept.
void FillMissingSystemFacts(SystemInfo& info, LANGID userLanguage, int nativeArchCode);

// The refusal a start-up makes for these facts: "STARTER", "XP", "PRIVILEGE" or null to run.
const wchar_t* StartupRefusalKey(const SystemInfo& info, bool notAdministrator);

// The administrator test: a user is refused only when the account query succeeds with a
// level other than administrator (2) and the process token is not in the Administrators
// group either. A failed account query lets the program run.
bool NotAdministratorFrom(bool accountQueryOk, DWORD privilegeLevel, bool tokenIsAdmin);
bool IsNotAdministrator();

// "%SystemDrive%" expanded, such as "C:".
std::wstring GetSystemDrive();
// The last part of "%USERPROFILE%", such as "user1".
std::wstring GetProfileFolderName();
// Bytes available to the user on the system drive; 0 when the query fails.
float GetSystemDriveFreeSpace();
