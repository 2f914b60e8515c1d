#include "fileops/folder_copier.h"

#include <algorithm>
#include <new>
#include <utility>

#include "framework/compat.h"

namespace {

constexpr DWORD kReplaceableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return fw::EqualIgnoringCase(a.c_str(), a.size(), b.c_str(), b.size());
}

std::wstring WithoutTrailingBackslashes(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

// The last element of a folder path ("C:\x\A\" gives "A"); empty for a drive root.
std::wstring LastPathElement(const std::wstring& folder) {
    std::wstring path = WithoutTrailingBackslashes(folder);
    size_t slash = path.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (!name.empty() && name.back() == L':') return {};
    return name;
}

// Number of folder levels from an outer folder down to a path inside it, or -1 when the path
// is not that folder nor inside it. Letter case is ignored like the file system does (a
// differently spelled target inside the source would otherwise run into itself), and a
// trailing backslash on either side does not count as a level.
int LevelsInside(const std::wstring& outer, const std::wstring& inner) {
    std::wstring o = WithoutTrailingBackslashes(outer);
    std::wstring i = WithoutTrailingBackslashes(inner);
    bool inside = SameTextIgnoringCase(i, o) ||
                  (i.size() > o.size() && i[o.size()] == L'\\' && SameTextIgnoringCase(i.substr(0, o.size()), o));
    if (!inside) return -1;
    return static_cast<int>(std::count(i.begin(), i.end(), L'\\') - std::count(o.begin(), o.end(), L'\\'));
}

// Throws the system error of a path whose attributes cannot be read.
[[noreturn]] void ThrowUnreadable(const std::wstring& path) {
    ::GetFileAttributesW(path.c_str());
    DWORD error = ::GetLastError();
    throw CFExeption(error ? error : static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace

std::wstring SystemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                               reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (n && buffer) text.assign(buffer, n);
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    if (text.empty()) text = L"System error " + std::to_wstring(code);
    return text;
}

CFExeption::CFExeption(DWORD systemError) : text(SystemErrorText(systemError)), code(systemError) {}
CFExeption::CFExeption(std::wstring message) : text(std::move(message)), code(0) {}

int CFolderCopier::CheckPath(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return kPathMissing;
        return kPathError;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kPathFolder : kPathFile;
}

void CFolderCopier::AddBackslash(std::wstring& path) {
    if (path.empty() || path.back() != L'\\') path += L'\\';
}

bool CFolderCopier::Copy(const std::wstring& source, const std::wstring& target) {
    bool ok = true;
    try {
        int sourceKind = CheckPath(source);

        // The folder already is in the target.
        if (sourceKind == kPathFolder) {
            size_t slash = source.rfind(L'\\');
            if (slash != std::wstring::npos && SameTextIgnoringCase(source.substr(0, slash), target)) {
                depthLimit = -1;
                return true;
            }
        }

        if (sourceKind == kPathMissing) throw CFExeption(source + L" not found");
        // A folder copied into itself or one of its own subfolders would be listed again while
        // it is filled; any depth limit that stops that leaves part of the tree behind, so the
        // copy is refused before anything is written.
        if (sourceKind == kPathFolder && LevelsInside(source, target) >= 0)
            throw CFExeption(target + L" lies inside " + source + L"; choose a folder outside it");

        if (sourceKind == kPathError) ThrowUnreadable(source);
        int targetKind = CheckPath(target);
        if (targetKind == kPathMissing) throw CFExeption(target + L" not found");
        if (targetKind == kPathError) ThrowUnreadable(target);
        if (sourceKind == kPathFolder && targetKind == kPathFile) throw CFExeption(std::wstring(L"Wrong operation"));

        if (sourceKind == kPathFolder) {
            CopyFolders(source, target, source);
        } else if (targetKind == kPathFile) {
            CopyOneFile(source, target);
        } else {
            std::wstring into = target;
            AddBackslash(into);
            size_t slash = source.find_last_of(L"\\/:");
            into += slash == std::wstring::npos ? source : source.substr(slash + 1);
            CopyOneFile(source, into);
        }
    } catch (const CFExeption& e) {
        errorText = e.text;
        errorCode = e.code;
        ok = false;
    } catch (const std::bad_alloc&) {
        CFExeption e(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        errorText = e.text;
        errorCode = e.code;
        ok = false;
    }
    depthLimit = -1;
    return ok;
}

void CFolderCopier::CopyFolders(std::wstring source, std::wstring target, const std::wstring& sourceText) {
    AddBackslash(source);
    AddBackslash(target);
    std::wstring sourceFolder = source;
    source += L"*.*";

    int entries = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(source.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            ++entries;
        } while (entries < 2 && ::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    if (entries < 2) throw CFExeption(sourceText + L" not found");

    std::wstring name = LastPathElement(sourceFolder);
    if (!name.empty()) {
        target += name;
        AddBackslash(target);
        // Copying a folder onto itself (the target named with a trailing backslash, or a
        // drive root holding the source) has nothing to do; copying each file onto itself
        // could only fail.
        if (SameTextIgnoringCase(WithoutTrailingBackslashes(target), WithoutTrailingBackslashes(sourceFolder)))
            return;
        if (!::CreateDirectoryW(target.c_str(), nullptr)) {
            DWORD error = ::GetLastError();
            if (error != ERROR_ALREADY_EXISTS) throw CFExeption(error);
        }
    }
    CopyTree(source, target);
}

void CFolderCopier::CopyTree(const std::wstring& sourceMask, const std::wstring& targetFolder) {
    std::wstring sourceFolder = sourceMask.substr(0, sourceMask.rfind(L'\\') + 1);
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(sourceMask.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return;
        throw CFExeption(error);
    }
    struct FindCloser {
        HANDLE h;
        ~FindCloser() { ::FindClose(h); }
    } closer{find};

    do {
        if (IsDotEntry(found.cFileName)) continue;
        std::wstring name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (depthLimit == 0) continue;
            std::wstring entryMask = sourceFolder + name + L"\\*.*";
            std::wstring entryTarget = targetFolder + name + L"\\";
            if (CheckPath(entryTarget) == kPathMissing && !::CreateDirectoryW(entryTarget.c_str(), nullptr))
                throw CFExeption(::GetLastError());
            // One budget for the whole copy: it is not given back when this folder is done.
            if (depthLimit > 0) --depthLimit;
            CopyTree(entryMask, entryTarget);
        } else {
            CopyOneFile(sourceFolder + name, targetFolder + name);
        }
    } while (::FindNextFileW(find, &found));

    DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) throw CFExeption(error);
}

void CFolderCopier::CopyOneFile(const std::wstring& source, const std::wstring& target) {
    if (::CopyFileW(source.c_str(), target.c_str(), FALSE)) return;
    DWORD error = ::GetLastError();
    // A read-only, hidden or system file in the way is replaced too, without asking.
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & kReplaceableAttributes)) {
        DWORD plain = attributes & ~kReplaceableAttributes;
        ::SetFileAttributesW(target.c_str(), plain ? plain : FILE_ATTRIBUTE_NORMAL);
        if (::CopyFileW(source.c_str(), target.c_str(), FALSE)) return;
        error = ::GetLastError();
        ::SetFileAttributesW(target.c_str(), attributes);
    }
    throw CFExeption(error);
}
