// loadstate: applies <store>\USMT\USMT.MIG, with account mapping (/mu), exclusion (/ue) and
// new accounts' profile folders (/lac).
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

int Apply(const ToolOptions& options, ProgressLog& log) {
    std::vector<IncludePattern> patterns;
    std::vector<std::wstring> skippedRules;
    std::wstring error;
    if (!ReadRuleFiles(options.ruleFiles, patterns, skippedRules, error) || !CheckConfigFile(options.configFile, error))
        return log.End(kToolRules, error);

    StoreReader reader;
    ToolError result = reader.Open(options.storeFolder + L"\\USMT\\USMT.MIG", error);
    if (result != kToolOk) return log.End(result, error);
    const uint64_t totalBytes = reader.TotalBytes();
    log.TotalSize(totalBytes);
    log.Progress(0, totalBytes);

    Applier applier(options, ProfilesFolder());
    uint64_t doneBytes = 0, applied = 0;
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
        if (target.empty()) {
            // Left out, but its data is still checked: a damaged store is refused as a whole.
            result = reader.ReadData([&](const char*, DWORD size, std::wstring&) {
                progress(size);
                return kToolOk;
            }, error);
        } else {
            result = applier.BeginFile(target, file, error);
            if (result == kToolOk)
                result = reader.ReadData([&](const char* data, DWORD size, std::wstring& sinkError) {
                    progress(size);
                    return applier.Write(data, size, sinkError);
                }, error);
            if (result == kToolOk) result = applier.EndFile(error);
            ++applied;
        }
        if (result != kToolOk) break;
    }
    if (result == kToolOk) result = reader.Finish(error);
    if (result != kToolOk) {
        applier.RollBack();
        return log.End(result, error + L"; nothing was applied");
    }
    result = applier.Commit(error);
    if (result != kToolOk) return log.End(result, error);
    log.Line(L"filesApplied", std::to_wstring(applied));
    log.Progress(totalBytes, totalBytes);
    return log.End(kToolOk, L"");
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return RunTool(ToolKind::Load, L"loadstate.exe", argc, argv, &Apply); }
