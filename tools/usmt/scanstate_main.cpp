// scanstate: captures the files the include rules name into <store>\USMT\USMT.MIG.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "file_list.h"
#include "file_walk.h"
#include "profiles.h"
#include "progress_log.h"
#include "rule_patterns.h"
#include "store_reader.h"
#include "store_writer.h"
#include "tool_options.h"
#include "win_util.h"

namespace {

// True when the account is among the /ue: names, compared without letter case, so an exclusion of
// "Bob" also drops the profile of "bob".
bool IsExcluded(const ToolOptions& options, const std::wstring& account) {
    for (const std::wstring& name : options.excludedAccounts)
        if (EqualNoCase(name, account)) return true;
    return false;
}

// The store record for a found file: profile files by account and path below the profile.
StoredFile DescribeFile(const SourceFile& source, const std::wstring& profiles) {
    StoredFile file;
    // When the split fails, the record keeps the source's full path instead of a path below a
    // profile.
    if (!SplitProfilePath(profiles, source.path, file.account, file.path)) file.path = source.path;
    file.attributes = source.attributes;
    file.lastWriteTime = source.lastWriteTime;
    file.size = source.size;
    return file;
}

// The end of a capture that stops at what it cannot read (without /c): no store.
int Unreadable(ProgressLog& log, const std::vector<std::wstring>& problems) {
    for (const std::wstring& problem : problems) log.Line(L"fileError", problem);
    return log.End(kToolSourceUnreadable, std::to_wstring(problems.size()) +
                                              L" file(s) or folder(s) could not be read; no store was written");
}

// The steps run in order: rules, the walk, exclusion and sizing, the existing-store check, folder
// problems, then each file streamed into the store, the trailer, a full read-back and the file
// list; each failing step ends the log with its own code.
int Capture(const ToolOptions& options, ProgressLog& log) {
    std::vector<IncludePattern> patterns;
    std::vector<std::wstring> skippedRules;
    std::wstring error;
    // The configuration is checked only after the rules were read; either failure ends with
    // kToolRules and the error of the step that failed.
    if (!ReadRuleFiles(options.ruleFiles, patterns, skippedRules, error) || !CheckConfigFile(options.configFile, error))
        return log.End(kToolRules, error);
    for (const std::wstring& text : skippedRules) log.Line(L"ruleNotUnderstood", text);

    WalkResult walk = CollectFiles(patterns, options.localOnly);
    for (const std::wstring& note : walk.notes) log.Line(L"note", note);
    // Problems start with the folders the walk could not read; unreadable files are added later,
    // so the final count covers both.
    std::vector<std::wstring> problems = walk.problems;

    const std::wstring profiles = ProfilesFolder();
    std::vector<std::pair<SourceFile, StoredFile>> work;
    uint64_t totalBytes = 0;
    for (const SourceFile& source : walk.files) {
        StoredFile file = DescribeFile(source, profiles);
        // Files outside every profile have an empty account and are never excluded.
        if (!file.account.empty() && IsExcluded(options, file.account)) continue;
        totalBytes += source.size;
        work.emplace_back(source, file);
    }
    // Excluded files are left out of the total; with files of 10 and 20 bytes and the 20-byte one
    // excluded, the total is 10.
    log.TotalSize(totalBytes);
    log.Progress(0, totalBytes);

    const std::wstring storeFolder = options.storeFolder + L"\\USMT";
    const std::wstring storePath = storeFolder + L"\\USMT.MIG";
    // Without /o an existing store ends the run before anything is written; with /o Create
    // replaces it.
    if (!options.overwrite && ::GetFileAttributesW(LongPath(storePath).c_str()) != INVALID_FILE_ATTRIBUTES)
        return log.End(kToolStoreWrite, L"the store " + storePath + L" exists already (replace it with /o)");
    ::CreateDirectoryW(LongPath(options.storeFolder).c_str(), nullptr);
    ::CreateDirectoryW(LongPath(storeFolder).c_str(), nullptr);

    // Without /c a folder that cannot be read ends the capture before a store is begun.
    if (!problems.empty() && !options.continueOnError) return Unreadable(log, problems);
    // Only reached with /c: the unreadable folders are logged and the capture goes on.
    for (const std::wstring& problem : problems) log.Line(L"fileError", problem);

    // The store is written where it will lie, as the capture goes: a capture that is ended
    // part-way leaves the partial store behind, and no side file.
    StoreWriter writer;
    if (!writer.Create(storePath, error)) return log.End(kToolStoreWrite, error);
    std::vector<std::wstring> captured;
    uint64_t doneBytes = 0;
    for (auto& [source, file] : work) {
        // Sharing both read and write lets files open that other programs hold open for writing; a
        // file that still cannot be opened becomes a skipped file.
        HANDLE input = ::CreateFileW(LongPath(source.path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        ToolError added = kToolOk;
        if (input == INVALID_HANDLE_VALUE) {
            error = SystemMessage(::GetLastError());
            added = kToolSourceUnreadable;
        } else {
            LARGE_INTEGER size{};
            ::GetFileSizeEx(input, &size);
            // The record takes the size at open time rather than the walk's size, and AddFile
            // reads exactly that many bytes.
            file.size = static_cast<uint64_t>(size.QuadPart);
            added = writer.AddFile(file, input, [&](uint64_t bytes) {
                doneBytes += bytes;
                // Files that grew since the walk can push doneBytes past the total, so progress is
                // capped: 120 of 100 is reported as 100.
                log.Progress(doneBytes < totalBytes ? doneBytes : totalBytes, totalBytes);
            }, error);
            ::CloseHandle(input);
        }
        // Returning here runs the writer's destructor, which closes and deletes the store.
        if (added == kToolStoreWrite) return log.End(kToolStoreWrite, error);
        if (added == kToolOk) {
            captured.push_back(source.path);
            continue;
        }
        // A locked or unreadable file: with /c it is logged and left out, the capture goes on.
        problems.push_back(source.path + L": " + error);
        // Folder problems without /c already ended the run, so the list here holds only this file.
        if (!options.continueOnError) {
            writer.Abandon();
            return Unreadable(log, problems);
        }
        log.Line(L"fileError", problems.back());
    }
    // After the trailer is written, VerifyStore reads the whole store back; a store that does not
    // check out is deleted.
    if (!writer.Finish(error)) return log.End(kToolStoreWrite, error);
    if (VerifyStore(storePath, error) != kToolOk) {
        ::DeleteFileW(LongPath(storePath).c_str());
        return log.End(kToolStoreWrite, L"the store did not read back intact: " + error);
    }
    // Only the paths actually captured are listed; if the list cannot be written, the store is
    // deleted as well.
    if (!options.listFile.empty() && !WriteFileList(options.listFile, captured)) {
        ::DeleteFileW(LongPath(storePath).c_str());
        return log.End(kToolStoreWrite, L"cannot write the file list " + options.listFile);
    }
    log.Line(L"filesCaptured", std::to_wstring(captured.size()));
    if (!problems.empty()) log.Line(L"filesSkipped", std::to_wstring(problems.size()));
    log.Progress(totalBytes, totalBytes);
    return log.End(kToolOk, L"");
}

}  // namespace

// ToolKind::Scan makes the parser accept /o, /localonly and /listfiles: and refuse the load-only
// options.
int wmain(int argc, wchar_t** argv) { return RunTool(ToolKind::Scan, L"scanstate.exe", argc, argv, &Capture); }
