// Puts the files of a store in place all at once: each file is first written beside its
// target under a temporary name, and only when every file of the store has arrived intact
// are they renamed into place. Any failure before that removes what was written, so no
// file is left half-applied.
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
    ~Applier() { RollBack(); }
    Applier(const Applier&) = delete;
    Applier& operator=(const Applier&) = delete;

    // Where a stored file goes (empty when it is left out, with the reason in note). A name
    // that would lead out of its folder (such as "..") makes the store unusable.
    ToolError TargetFor(const StoredFile& file, std::wstring& target, std::wstring& note, std::wstring& error);

    // Writing one file: begin, the data piece by piece, end.
    ToolError BeginFile(const std::wstring& target, const StoredFile& file, std::wstring& error);
    ToolError Write(const char* data, DWORD size, std::wstring& error);
    ToolError EndFile(std::wstring& error);

    // Renames every written file into place.
    ToolError Commit(std::wstring& error);
    // Removes every written file and the folders made for them.
    void RollBack();

private:
    struct Staged {
        std::wstring temp;
        std::wstring target;
        uint32_t attributes;
        uint64_t lastWriteTime;
    };
    bool EnsureFolder(const std::wstring& folder, std::wstring& error);
    std::wstring ProfileFor(const std::wstring& account, std::wstring& note);

    const ToolOptions& m_options;
    std::wstring m_profiles;
    std::map<std::wstring, std::wstring> m_profileOf;  // account (upper case) -> profile folder or empty
    std::vector<std::wstring> m_createdFolders;
    std::vector<Staged> m_staged;
    HANDLE m_current = INVALID_HANDLE_VALUE;
};
