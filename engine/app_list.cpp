#include "engine/app_list.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/system_info.h"

namespace {

constexpr DWORD kMaxTextChars = 259;
constexpr int kMaxReads = 10;
constexpr wchar_t kLiveSuiteName[] = L"Windows Live Essentials";
constexpr wchar_t kLiveListHeading[] = L"Windows Live Package\r\n";
constexpr wchar_t kLiveRemoteResources[] = L"Windows Live Remote Service Resources";

std::wstring Upper(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// One read of a text value; empty for anything that is not text of at most 259 characters.
std::wstring ReadTextOnce(HKEY key, const wchar_t* valueName) {
    wchar_t buffer[kMaxTextChars + 1] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(buffer);
    if (::RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    size_t chars = bytes / sizeof(wchar_t);
    while (chars > 0 && buffer[chars - 1] == L'\0') --chars;  // stored with or without its terminator
    if (chars > kMaxTextChars) return {};
    return std::wstring(buffer, chars);
}

// Calls visit with each subkey of the uninstall keys (one per registry view, in turn) that
// can be opened for reading values; stops when visit returns false.
void ForEachEntry(const std::vector<HKEY>& uninstallKeys, const std::function<bool(HKEY)>& visit) {
    for (HKEY uninstallKey : uninstallKeys) {
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD nameChars = 256;
            LONG result =
                ::RegEnumKeyExW(uninstallKey, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS) break;
            if (result != ERROR_SUCCESS) continue;  // a name too long for the buffer: not a program entry
            HKEY entry = nullptr;
            if (::RegOpenKeyExW(uninstallKey, name, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS) continue;
            bool more = visit(entry);
            ::RegCloseKey(entry);
            if (!more) return;
        }
    }
}

// The list text being built: each application (display name and version) once, however many
// registry views list it.
class ListText {
public:
    void Add(const std::wstring& name, const std::wstring& version) {
        if (m_seen.insert({name, version}).second) m_text += name + L"\r\n";
    }
    void Reset(const std::wstring& heading) {
        m_text = heading;
        m_seen.clear();
    }
    const std::wstring& text() const { return m_text; }

private:
    std::wstring m_text;
    std::set<std::pair<std::wstring, std::wstring>> m_seen;
};

// The version prefix that marks the suite's own parts: the version up to and including its
// second dot (14.0.8089.0726 gives 14.0.). A version with fewer dots is used whole.
std::wstring LiveVersionPrefix(const std::wstring& version) {
    size_t first = version.find(L'.');
    if (first == std::wstring::npos) return version;
    size_t second = version.find(L'.', first + 1);
    return second == std::wstring::npos ? version : version.substr(0, second + 1);
}

std::wstring CollectLiveList(const std::vector<HKEY>& uninstallKeys, const std::wstring& suiteVersion) {
    ListText list;
    list.Reset(kLiveListHeading);
    std::wstring prefix = LiveVersionPrefix(suiteVersion);
    ForEachEntry(uninstallKeys, [&](HKEY entry) {
        std::wstring name = ReadRegText(entry, L"DisplayName");
        if (name.empty() || ::lstrcmpiW(name.c_str(), kLiveRemoteResources) == 0) return true;
        if (::lstrcmpiW(name.c_str(), kLiveSuiteName) == 0) return true;  // the heading line stands for it
        std::wstring version = ReadRegText(entry, L"DisplayVersion");
        // An empty prefix would be found in every version and empty the whole list.
        if (!prefix.empty() && version.find(prefix) != std::wstring::npos) return true;
        if (!IsExcludedApp(name, ReadRegText(entry, L"URLInfoAbout"))) list.Add(name, version);
        return true;
    });
    return list.text();
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
        if (!::WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

}  // namespace

std::wstring ReadRegText(HKEY key, const wchar_t* valueName) {
    std::wstring text;
    for (int read = 0; read < kMaxReads && text.empty(); ++read) text = ReadTextOnce(key, valueName);
    return text;
}

bool IsExcludedApp(const std::wstring& displayName, const std::wstring& urlInfoAbout,
                   const wchar_t* supportUrlPrefix) {
    std::wstring name = Upper(displayName);
    size_t prefixChars = std::wstring(supportUrlPrefix).size();
    bool supportSite = prefixChars > 0 && urlInfoAbout.size() >= prefixChars &&
                       ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, urlInfoAbout.c_str(),
                                        static_cast<int>(prefixChars), supportUrlPrefix,
                                        static_cast<int>(prefixChars)) == CSTR_EQUAL;
    return name.find(L"HOTFIX") != std::wstring::npos || supportSite || name.find(L"MUI") != std::wstring::npos ||
           name.find(L"IME") != std::wstring::npos;
}

std::wstring CollectAppListFrom(const std::vector<HKEY>& uninstallKeys) {
    ListText list;
    std::wstring liveList;
    const std::wstring liveName = Upper(kLiveSuiteName);
    ForEachEntry(uninstallKeys, [&](HKEY entry) {
        std::wstring name = ReadRegText(entry, L"DisplayName");
        if (name.empty()) return true;
        if (Upper(name) == liveName) {
            // The suite is listed as one line and its parts are left out.
            liveList = CollectLiveList(uninstallKeys, ReadRegText(entry, L"DisplayVersion"));
            return false;
        }
        if (!IsExcludedApp(name, ReadRegText(entry, L"URLInfoAbout"))) list.Add(name, ReadRegText(entry, L"DisplayVersion"));
        return true;
    });
    return liveList.empty() ? list.text() : liveList;
}

std::wstring CollectAppListFrom(HKEY uninstallKey) { return CollectAppListFrom(std::vector<HKEY>{uninstallKey}); }

std::wstring CollectAppList() {
    // The 32-bit program sees only the 32-bit view of the key on a 64-bit system; the
    // applications of the 64-bit view are read from it explicitly.
    std::vector<REGSAM> views;
    if (NativeArchCode() == kArch64) views = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
    else views = {0};
    std::vector<HKEY> keys;
    for (REGSAM view : views) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ | view, &key) == ERROR_SUCCESS)
            keys.push_back(key);
    }
    std::wstring result = keys.empty() ? std::wstring() : CollectAppListFrom(keys);
    for (HKEY key : keys) ::RegCloseKey(key);
    return result;
}

void WriteAppList(const std::wstring& text, const std::wstring& folder) {
    std::wstring path = folder + L"\\Applist.ini";
    // The list always arrives as a valid file: an old one is replaced in place, and only when
    // it cannot be opened (a hidden or read-only file) is it deleted and made anew.
    auto create = [&] {
        return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE file = create();
    if (file == INVALID_HANDLE_VALUE) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
        file = create();
    }
    if (file == INVALID_HANDLE_VALUE) {
        ::OutputDebugStringW(L"Applist File Creation Fail");
        return;
    }
    static const unsigned char kByteOrderMark[] = {0xFF, 0xFE};
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (wchar_t c : text) {  // little-endian whatever the build
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    bool written = WriteAll(file, kByteOrderMark, sizeof(kByteOrderMark)) && WriteAll(file, bytes.data(), bytes.size());
    if (!written) {
        // A cut-off list would read as complete on the other PC, and a missing one ends the
        // run there: cut it back to an empty list (the mark alone), which always fits where
        // the longer text did not.
        LARGE_INTEGER start{};
        bool emptied = ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(file) &&
                       WriteAll(file, kByteOrderMark, sizeof(kByteOrderMark));
        ::OutputDebugStringW(emptied ? L"Applist File Write Fail: the list is left empty"
                                     : L"Applist File Write Fail");
    }
    ::CloseHandle(file);
}

void CreateAppList(const std::wstring& folder) { WriteAppList(CollectAppList(), folder); }
