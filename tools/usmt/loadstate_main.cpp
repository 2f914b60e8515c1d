// loadstate: applies <store>\USMT\USMT.MIG, with account mapping (/mu), exclusion (/ue) and
// new accounts' profile folders (/lac); with /c a file that cannot be written is skipped.
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "apply.h"
#include "profiles.h"
#include "progress_log.h"
#include "rule_patterns.h"
#include "store_reader.h"
#include "tool_options.h"

namespace {

// Reads the whole store once before anything is written: its checksums and every name, so a
// damaged store, or one that names a file outside its place, applies nothing.
ToolError CheckStore(const ToolOptions& options, const std::wstring& storePath, std::wstring& error) {
    Applier applier(options, ProfilesFolder());  // names only: it writes nothing
    StoreReader reader;
    ToolError result = reader.Open(storePath, error);
    for (bool atEnd = false; result == kToolOk;) {
        StoredFile file;
        result = reader.Next(file, atEnd, error);
        if (result != kToolOk || atEnd) break;
        std::wstring target, note;
        result = applier.TargetFor(file, target, note, error);
    }
    return result == kToolOk ? reader.Finish(error) : result;
}

int Apply(const ToolOptions& options, ProgressLog& log) {
    std::vector<IncludePattern> patterns;
    std::vector<std::wstring> skippedRules;
    std::wstring error;
    if (!ReadRuleFiles(options.ruleFiles, patterns, skippedRules, error) || !CheckConfigFile(options.configFile, error))
        return log.End(kToolRules, error);

    const std::wstring storePath = options.storeFolder + L"\\USMT\\USMT.MIG";
    ToolError result = CheckStore(options, storePath, error);
    if (result != kToolOk) return log.End(result, error + L"; nothing was applied");
    Applier applier(options, ProfilesFolder());

    StoreReader reader;
    result = reader.Open(storePath, error);
    if (result != kToolOk) return log.End(result, error);
    const uint64_t totalBytes = reader.TotalBytes();
    log.TotalSize(totalBytes);
    log.Progress(0, totalBytes);

    uint64_t doneBytes = 0, applied = 0, skipped = 0;
    auto progress = [&](DWORD size) {
        doneBytes += size;
        log.Progress(doneBytes, totalBytes);
    };
    for (bool atEnd = false;;) {
        StoredFile file;
        result = reader.Next(file, atEnd, error);
        if (result != kToolOk || atEnd) break;
        std::wstring note, target;
        result = applier.TargetFor(file, target, note, error);
        if (result != kToolOk) break;
        if (!note.empty()) log.Line(L"note", note);

        // The file is written as its data arrives. A file that cannot be written is removed
        // again; with /c it is logged and left out and the apply goes on (a full disk always
        // ends it), without /c it ends the apply. Its data is read on either way, so the
        // store is still checked to its end.
        ToolError fileResult = target.empty() ? kToolOk : applier.BeginFile(target, file, error);
        result = reader.ReadData([&](const char* data, DWORD size, std::wstring& sinkError) {
            progress(size);
            if (target.empty() || fileResult != kToolOk) return kToolOk;
            fileResult = applier.Write(data, size, sinkError);
            return fileResult == kToolTargetFull || (fileResult != kToolOk && !options.continueOnError) ? fileResult
                                                                                                         : kToolOk;
        }, error);
        if (result != kToolOk) break;
        if (target.empty()) continue;
        if (fileResult == kToolOk) fileResult = applier.EndFile(error);
        if (fileResult == kToolOk) {
            ++applied;
            continue;
        }
        applier.DiscardFile();
        if (fileResult == kToolTargetFull || !options.continueOnError) {
            result = fileResult;
            break;
        }
        ++skipped;
        log.Line(L"fileError", error);
    }
    if (result == kToolOk) result = reader.Finish(error);
    if (result != kToolOk) {
        applier.DiscardFile();
        return log.End(result, error + L" (" + std::to_wstring(applied) + L" file(s) were put in place)");
    }
    log.Line(L"filesApplied", std::to_wstring(applied));
    if (skipped) log.Line(L"filesSkipped", std::to_wstring(skipped));
    log.Progress(totalBytes, totalBytes);
    return log.End(kToolOk, L"");
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return RunTool(ToolKind::Load, L"loadstate.exe", argc, argv, &Apply); }
