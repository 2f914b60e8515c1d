// Puts the files of a store in place one by one, each written straight to where it belongs,
// as the real tool does: no temporary name beside it, so an apply that is ended part-way
// leaves only whole files and at most the one it was writing. A file that cannot be written
// is removed again with the folders made for it.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "store_format.h"
#include "tool_errors.h"
#include "tool_options.h"

class Applier {
public:
    Applier(const ToolOptions& options, std::wstring profilesFolder);
    ~Applier() { DiscardFile(); }
    Applier(const Applier&) = delete;
    Applier& operator=(const Applier&) = delete;

    // Where a stored file goes (empty when it is left out, with the reason in note). A name
    // that would lead out of its folder (such as "..") makes the store unusable.
    ToolError TargetFor(const StoredFile& file, std::wstring& target, std::wstring& note, std::wstring& error);

    // Writing one file: begin, the data piece by piece, end. A failure is kToolApply, or
    // kToolTargetFull when the disk is full; the caller then discards the file.
    ToolError BeginFile(const std::wstring& target, const StoredFile& file, std::wstring& error);
    ToolError Write(const char* data, DWORD size, std::wstring& error);
    ToolError EndFile(std::wstring& error);
    // Removes the file being written (if any) and the folders made for it.
    void DiscardFile();

private:
    bool EnsureFolder(const std::wstring& folder, std::wstring& error);
    std::wstring ProfileFor(const std::wstring& account, std::wstring& note);

    const ToolOptions& m_options;
    std::wstring m_profiles;
    std::map<std::wstring, std::wstring> m_profileOf;  // account (upper case) -> profile folder or empty
    std::vector<std::wstring> m_foldersForCurrent;     // folders made for the file being written
    std::wstring m_currentTarget;
    StoredFile m_currentFile;
    HANDLE m_current = INVALID_HANDLE_VALUE;
};
