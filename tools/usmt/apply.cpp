#include "apply.h"

#include <cwctype>

#include "win_util.h"

namespace {

constexpr wchar_t kTempSuffix[] = L".tsmig-part";
constexpr DWORD kRestoredAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

ToolError WriteFailure(DWORD code, const std::wstring& target, std::wstring& error) {
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) {
        error = L"the target disk is full; " + target + L" cannot be written";
        return kToolTargetFull;
    }
    error = L"cannot write " + target + L": " + SystemMessage(code);
    return kToolApply;
}

// A file or account name: no path separators, drive marks, wildcards, and not "." or "..".
bool IsPlainName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

// Names joined by backslashes, none of them empty, "." or "..".
bool IsPlainRelativePath(const std::wstring& path) {
    size_t start = 0;
    while (true) {
        size_t end = path.find(L'\\', start);
        if (!IsPlainName(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start))) return false;
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

// "X:\" followed by a plain relative path.
bool IsFullDrivePath(const std::wstring& path) {
    return path.size() > 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\' &&
           IsPlainRelativePath(path.substr(3));
}

}  // namespace

Applier::Applier(const ToolOptions& options, std::wstring profilesFolder)
    : m_options(options), m_profiles(std::move(profilesFolder)) {}

std::wstring Applier::ProfileFor(const std::wstring& account, std::wstring& note) {
    std::wstring key = Upper(account);
    auto known = m_profileOf.find(key);
    if (known != m_profileOf.end()) return known->second;

    std::wstring profile;
    bool excluded = false;
    for (const std::wstring& name : m_options.excludedAccounts) excluded = excluded || EqualNoCase(name, account);
    std::wstring target = account;
    for (const AccountMapping& mapping : m_options.mappings)
        if (EqualNoCase(mapping.from, account)) target = mapping.to;

    if (excluded) {
        note = L"account " + account + L" is left out";
    } else if (Exists(m_profiles + L"\\" + target)) {
        profile = m_profiles + L"\\" + target;
    } else if (m_options.createAccounts) {
        profile = m_profiles + L"\\" + target;
        note = L"profile folder made for the new account " + target;
    } else {
        note = L"account " + target + L" does not exist here (no /lac); its files are left out";
    }
    m_profileOf[key] = profile;
    return profile;
}

ToolError Applier::TargetFor(const StoredFile& file, std::wstring& target, std::wstring& note, std::wstring& error) {
    note.clear();
    target.clear();
    bool plain = file.account.empty() ? IsFullDrivePath(file.path)
                                      : IsPlainName(file.account) && IsPlainRelativePath(file.path);
    if (!plain) {
        error = L"the store names a file outside its place: " + file.account + L" | " + file.path;
        return kToolStoreDamaged;
    }
    if (file.account.empty()) {
        target = file.path;
        return kToolOk;
    }
    std::wstring profile = ProfileFor(file.account, note);
    if (!profile.empty()) target = profile + L"\\" + file.path;
    return kToolOk;
}

bool Applier::EnsureFolder(const std::wstring& folder, std::wstring& error) {
    if (Exists(folder)) return true;
    size_t slash = folder.rfind(L'\\');
    if (slash == std::wstring::npos || slash < 3) {
        error = L"the folder " + folder + L" cannot be made";
        return false;
    }
    if (!EnsureFolder(folder.substr(0, slash), error)) return false;
    if (!::CreateDirectoryW(LongPath(folder).c_str(), nullptr)) {
        error = L"cannot make the folder " + folder + L": " + SystemMessage(::GetLastError());
        return false;
    }
    m_createdFolders.push_back(folder);
    return true;
}

ToolError Applier::BeginFile(const std::wstring& target, const StoredFile& file, std::wstring& error) {
    size_t slash = target.rfind(L'\\');
    if (slash == std::wstring::npos || !EnsureFolder(target.substr(0, slash), error)) return kToolApply;
    Staged staged{target + kTempSuffix, target, file.attributes, file.lastWriteTime};
    m_current = ::CreateFileW(LongPath(staged.temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_current == INVALID_HANDLE_VALUE) return WriteFailure(::GetLastError(), target, error);
    m_staged.push_back(staged);
    return kToolOk;
}

ToolError Applier::Write(const char* data, DWORD size, std::wstring& error) {
    if (WriteAll(m_current, data, size)) return kToolOk;
    return WriteFailure(::GetLastError(), m_staged.back().target, error);
}

ToolError Applier::EndFile(std::wstring& error) {
    HANDLE file = m_current;
    m_current = INVALID_HANDLE_VALUE;
    // Set after the data, which moves the time as it is written.
    uint64_t time = m_staged.back().lastWriteTime;
    FILETIME written{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    ::SetFileTime(file, nullptr, nullptr, &written);
    bool flushed = ::FlushFileBuffers(file) != FALSE;
    DWORD code = ::GetLastError();
    ::CloseHandle(file);
    if (!flushed) return WriteFailure(code, m_staged.back().target, error);
    return kToolOk;
}

ToolError Applier::Commit(std::wstring& error) {
    for (size_t i = 0; i < m_staged.size(); ++i) {
        const Staged& staged = m_staged[i];
        std::wstring target = LongPath(staged.target);
        DWORD existing = ::GetFileAttributesW(target.c_str());
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
            ::SetFileAttributesW(target.c_str(), existing & ~FILE_ATTRIBUTE_READONLY);
        if (!::MoveFileExW(LongPath(staged.temp).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            error = L"cannot put " + staged.target + L" in place: " + SystemMessage(::GetLastError()) + L" (" +
                    std::to_wstring(i) + L" of " + std::to_wstring(m_staged.size()) + L" files were put in place)";
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<ptrdiff_t>(i));
            m_createdFolders.clear();  // they hold files already in place
            return kToolApply;
        }
        DWORD attributes = staged.attributes & kRestoredAttributes;
        ::SetFileAttributesW(target.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    }
    m_staged.clear();
    m_createdFolders.clear();
    return kToolOk;
}

void Applier::RollBack() {
    if (m_current != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_current);
        m_current = INVALID_HANDLE_VALUE;
    }
    for (const Staged& staged : m_staged) ::DeleteFileW(LongPath(staged.temp).c_str());
    m_staged.clear();
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        ::RemoveDirectoryW(LongPath(*it).c_str());
    m_createdFolders.clear();
}
