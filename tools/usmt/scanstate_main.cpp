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

bool IsExcluded(const ToolOptions& options, const std::wstring& account) {
    for (const std::wstring& name : options.excludedAccounts)
        if (EqualNoCase(name, account)) return true;
    return false;
}

// The store record for a found file: profile files by account and path below the profile.
StoredFile DescribeFile(const SourceFile& source, const std::wstring& profiles) {
    StoredFile file;
    if (!SplitProfilePath(profiles, source.path, file.account, file.path)) file.path = source.path;
    file.attributes = source.attributes;
    file.lastWriteTime = source.lastWriteTime;
    file.size = source.size;
    return file;
}

int Capture(const ToolOptions& options, ProgressLog& log) {
    std::vector<IncludePattern> patterns;
    std::vector<std::wstring> skippedRules;
    std::wstring error;
    if (!ReadRuleFiles(options.ruleFiles, patterns, skippedRules, error) || !CheckConfigFile(options.configFile, error))
        return log.End(kToolRules, error);
    for (const std::wstring& text : skippedRules) log.Line(L"ruleNotUnderstood", text);

    WalkResult walk = CollectFiles(patterns, options.localOnly);
    for (const std::wstring& note : walk.notes) log.Line(L"note", note);
    std::vector<std::wstring> problems = walk.problems;

    const std::wstring profiles = ProfilesFolder();
    std::vector<std::pair<SourceFile, StoredFile>> work;
    uint64_t totalBytes = 0;
    for (const SourceFile& source : walk.files) {
        StoredFile file = DescribeFile(source, profiles);
        if (!file.account.empty() && IsExcluded(options, file.account)) continue;
        totalBytes += source.size;
        work.emplace_back(source, file);
    }
    log.TotalSize(totalBytes);
    log.Progress(0, totalBytes);

    const std::wstring storeFolder = options.storeFolder + L"\\USMT";
    const std::wstring storePath = storeFolder + L"\\USMT.MIG";
    const std::wstring partPath = storePath + L".part";
    if (!options.overwrite && ::GetFileAttributesW(LongPath(storePath).c_str()) != INVALID_FILE_ATTRIBUTES)
        return log.End(kToolStoreWrite, L"the store " + storePath + L" exists already (replace it with /o)");
    ::CreateDirectoryW(LongPath(options.storeFolder).c_str(), nullptr);
    ::CreateDirectoryW(LongPath(storeFolder).c_str(), nullptr);

    // The store is written under another name and renamed only when it is whole and checked.
    StoreWriter writer;
    if (!writer.Create(partPath, error)) return log.End(kToolStoreWrite, error);
    std::vector<std::wstring> captured;
    uint64_t doneBytes = 0;
    for (auto& [source, file] : work) {
        if (!problems.empty() && !options.continueOnError) break;
        HANDLE input = ::CreateFileW(LongPath(source.path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (input == INVALID_HANDLE_VALUE) {
            problems.push_back(source.path + L": " + SystemMessage(::GetLastError()));
            continue;
        }
        LARGE_INTEGER size{};
        ::GetFileSizeEx(input, &size);
        file.size = static_cast<uint64_t>(size.QuadPart);
        ToolError added = writer.AddFile(file, input, [&](uint64_t bytes) {
            doneBytes += bytes;
            log.Progress(doneBytes < totalBytes ? doneBytes : totalBytes, totalBytes);
        }, error);
        ::CloseHandle(input);
        if (added == kToolStoreWrite) return log.End(kToolStoreWrite, error);
        if (added != kToolOk) problems.push_back(source.path + L": " + error);
        else captured.push_back(source.path);
    }
    if (!problems.empty()) {
        writer.Abandon();
        for (const std::wstring& problem : problems) log.Line(L"fileError", problem);
        return log.End(kToolSourceUnreadable, std::to_wstring(problems.size()) +
                                                  L" file(s) or folder(s) could not be read; no store was written");
    }
    if (!writer.Finish(error)) return log.End(kToolStoreWrite, error);
    if (VerifyStore(partPath, error) != kToolOk) {
        ::DeleteFileW(LongPath(partPath).c_str());
        return log.End(kToolStoreWrite, L"the store did not read back intact: " + error);
    }
    if (!options.listFile.empty() && !WriteFileList(options.listFile, captured)) {
        ::DeleteFileW(LongPath(partPath).c_str());
        return log.End(kToolStoreWrite, L"cannot write the file list " + options.listFile);
    }
    if (!::MoveFileExW(LongPath(partPath).c_str(), LongPath(storePath).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = L"cannot put the store in place: " + SystemMessage(::GetLastError());
        ::DeleteFileW(LongPath(partPath).c_str());
        return log.End(kToolStoreWrite, error);
    }
    log.Line(L"filesCaptured", std::to_wstring(captured.size()));
    log.Progress(totalBytes, totalBytes);
    return log.End(kToolOk, L"");
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return RunTool(ToolKind::Scan, L"scanstate.exe", argc, argv, &Capture); }
