/*
 * Maps each stored file to the place it belongs and writes it there, one file at a time. TargetFor
 * checks the stored names and turns an account into a profile folder through ProfileFor, which
 * remembers its answer per account. A file is then written by BeginFile, any number of Write
 * calls, and either EndFile or DiscardFile. BeginFile records every folder it had to make. EndFile
 * forgets that record once the file is whole, while DiscardFile deletes the partly written file
 * and those folders. BeginFile starts with DiscardFile, so a file left unfinished is cleaned up
 * before the next one begins.
 */
#include "apply.h"

#include <cwctype>

#include "win_util.h"

namespace {

// Only these bits of a stored file's attributes are set again by EndFile; any other bits in the
// store are dropped.
constexpr DWORD kRestoredAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Both disk-full codes become kToolTargetFull, which the header says ends an apply. Every other
// code becomes kToolApply, with the system's message attached.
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
    // For example, "a.txt" passes, while "..", "a\b" and "C:" fail.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

// Names joined by backslashes, none of them empty, "." or "..".
bool IsPlainRelativePath(const std::wstring& path) {
    // Each backslash-separated piece must be a plain name. A doubled, leading or trailing
    // backslash gives an empty piece, so "Docs\\a" and "Docs\" fail, and so does an empty path.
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
    // The size must exceed 3, so "C:\" alone fails. "C:\Data\a.txt" passes and "C:\..\a.txt"
    // fails.
    return path.size() > 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\' &&
           IsPlainRelativePath(path.substr(3));
}

}  // namespace

Applier::Applier(const ToolOptions& options, std::wstring profilesFolder)
    : m_options(options), m_profiles(std::move(profilesFolder)) {}

std::wstring Applier::ProfileFor(const std::wstring& account, std::wstring& note) {
    // The cache is keyed by the upper-case name, so "Ann" and "ANN" share one decision. Note is
    // set only on that first decision, so an account's note is logged once rather than for every
    // file.
    std::wstring key = Upper(account);
    auto known = m_profileOf.find(key);
    if (known != m_profileOf.end()) return known->second;

    std::wstring profile;
    bool excluded = false;
    // Exclusion is tested against the stored account name, before any mapping.
    for (const std::wstring& name : m_options.excludedAccounts) excluded = excluded || EqualNoCase(name, account);
    std::wstring target = account;
    // The loop does not stop at a match, so the last matching mapping wins: with a->b then a->c,
    // account a goes to c.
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
    // An empty result is cached too, so every later file of a left-out account is left out without
    // another lookup.
    m_profileOf[key] = profile;
    return profile;
}

ToolError Applier::TargetFor(const StoredFile& file, std::wstring& target, std::wstring& note, std::wstring& error) {
    note.clear();
    target.clear();
    // A file without an account must be a full drive path, and one with an account must be a plain
    // relative path below its profile. Anything else means a damaged store.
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
    // An empty profile leaves target empty while still returning kToolOk, which tells the caller
    // to skip the file.
    if (!profile.empty()) target = profile + L"\\" + file.path;
    return kToolOk;
}

bool Applier::EnsureFolder(const std::wstring& folder, std::wstring& error) {
    if (Exists(folder)) return true;
    size_t slash = folder.rfind(L'\\');
    // The walk up the tree stops when the last backslash falls inside the drive part. A missing
    // folder such as "C:\x" is therefore reported as not makeable rather than created.
    if (slash == std::wstring::npos || slash < 3) {
        error = L"the folder " + folder + L" cannot be made";
        return false;
    }
    // Parents are made before the child, so m_foldersForCurrent lists folders outermost first, the
    // order DiscardFile walks in reverse.
    if (!EnsureFolder(folder.substr(0, slash), error)) return false;
    if (!::CreateDirectoryW(LongPath(folder).c_str(), nullptr)) {
        error = L"cannot make the folder " + folder + L": " + SystemMessage(::GetLastError());
        return false;
    }
    // Only folders this call created are recorded, so discarding never removes a folder that was
    // already there.
    m_foldersForCurrent.push_back(folder);
    return true;
}

ToolError Applier::BeginFile(const std::wstring& target, const StoredFile& file, std::wstring& error) {
    DiscardFile();
    // The target is recorded before any folder is made, so a DiscardFile after a failure here
    // still removes the folders made for it.
    m_currentTarget = target;
    m_currentFile = file;
    size_t slash = target.rfind(L'\\');
    if (slash == std::wstring::npos || !EnsureFolder(target.substr(0, slash), error)) return kToolApply;
    // A read-only file of the same name is replaced like any other.
    const std::wstring path = LongPath(target);
    DWORD existing = ::GetFileAttributesW(path.c_str());
    // CREATE_ALWAYS cannot replace a read-only file, so the flag is cleared first.
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesW(path.c_str(), existing & ~FILE_ATTRIBUTE_READONLY);
    // Share mode 0 keeps other openers out while the file is written, and CREATE_ALWAYS truncates
    // any earlier content.
    m_current = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_current == INVALID_HANDLE_VALUE) {
        DWORD code = ::GetLastError();
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY))
            ::SetFileAttributesW(path.c_str(), existing);  // left as it was
        m_currentTarget.clear();  // nothing of ours to remove but the folders
        return WriteFailure(code, target, error);
    }
    return kToolOk;
}

ToolError Applier::Write(const char* data, DWORD size, std::wstring& error) {
    if (WriteAll(m_current, data, size)) return kToolOk;
    // The error code is read straight after the failed write, so a disk-full code is still there
    // for WriteFailure.
    return WriteFailure(::GetLastError(), m_currentTarget, error);
}

ToolError Applier::EndFile(std::wstring& error) {
    // Set after the data, which moves the time as it is written.
    uint64_t time = m_currentFile.lastWriteTime;
    // The 64-bit time is split into halves: 0x0000000100000002 gives low 2 and high 1.
    FILETIME written{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    ::SetFileTime(m_current, nullptr, nullptr, &written);
    bool flushed = ::FlushFileBuffers(m_current) != FALSE;
    // The code is read right after the flush. On failure the handle stays open, and the caller's
    // DiscardFile closes it and deletes the file.
    DWORD code = ::GetLastError();
    if (!flushed) return WriteFailure(code, m_currentTarget, error);
    ::CloseHandle(m_current);
    m_current = INVALID_HANDLE_VALUE;
    DWORD attributes = m_currentFile.attributes & kRestoredAttributes;
    ::SetFileAttributesW(LongPath(m_currentTarget).c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    // Clearing both marks the file as finished, so a later DiscardFile, whether from the next
    // BeginFile or the destructor, leaves it and its folders alone.
    m_currentTarget.clear();
    m_foldersForCurrent.clear();
    return kToolOk;
}

void Applier::DiscardFile() {
    if (m_current != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_current);
        m_current = INVALID_HANDLE_VALUE;
        // Half a file would pass for the whole one.
        ::DeleteFileW(LongPath(m_currentTarget).c_str());
    }
    m_currentTarget.clear();
    // Folders are removed innermost first, so each parent is already empty by the time its turn
    // comes.
    for (auto it = m_foldersForCurrent.rbegin(); it != m_foldersForCurrent.rend(); ++it)
        ::RemoveDirectoryW(LongPath(*it).c_str());
    m_foldersForCurrent.clear();
}
