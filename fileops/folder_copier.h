// Copies a file or a whole folder tree to another place; a failure ends the copy and leaves
// one error text. Nothing is deleted, moved or renamed, and an existing target file is replaced.
#pragma once
#include <windows.h>
#include <string>

// The failure object of the copier. It is thrown and caught only inside CFolderCopier.
class CFExeption {
public:
    // From a system error code: the system's message text for it.
    explicit CFExeption(DWORD systemError);
    // From a text of our own (code 0).
    explicit CFExeption(std::wstring message);

    std::wstring text;
    DWORD code = 0;
};

// The system's message text for an error code (language neutral), without the line end.
std::wstring SystemErrorText(DWORD code);

class CFolderCopier {
public:
    // Path kinds of CheckPath.
    enum PathKind : int { kPathError = -1, kPathMissing = 0, kPathFile = 1, kPathFolder = 2 };

    // Copies source into target: a folder into a folder (creating target\name), a file onto a
    // file, or a file into a folder. True on success or when there was nothing to do; false
    // with errorText and errorCode set.
    bool Copy(const std::wstring& source, const std::wstring& target);

    static int CheckPath(const std::wstring& path);
    static void AddBackslash(std::wstring& path);

    std::wstring errorText = L"No error";
    DWORD errorCode = 0;
    // Folder levels below the copied folder that may still be entered; -1 = no limit.
    int depthLimit = -1;

private:
    void CopyFolders(std::wstring source, std::wstring target, const std::wstring& sourceText);
    void CopyTree(const std::wstring& sourceMask, const std::wstring& targetFolder);
    void CopyOneFile(const std::wstring& source, const std::wstring& target);
};
