/*
 * Turns the command line into ToolOptions and runs a tool's job. ParseToolOptions finds /progress:
 * in a first pass, then reads the arguments in order until the first problem, accepting scan-only
 * or load-only options by ToolKind, and returns the problem text, empty when all is well. RunTool
 * opens the progress log even when parsing failed, so usage errors are reported there with
 * kToolUsage, and runs the job between COM initialisation and release for the rule reading.
 */
#include "tool_options.h"

#include <objbase.h>

#include "progress_log.h"
#include "tool_errors.h"

#include "win_util.h"

namespace {

// The text after "name" when arg starts with it (letter case ignored).
bool TakeValue(const std::wstring& arg, const wchar_t* name, std::wstring& value) {
    // The name is matched at the start without letter case; the value is the rest, possibly empty.
    if (!StartsWithNoCase(arg, name)) return false;
    value = arg.substr(std::wstring(name).size());
    return true;
}

bool IsFlag(const std::wstring& arg, const wchar_t* name) { return EqualNoCase(arg, name); }

}  // namespace

// Keeps what follows the last backslash: "DOMAIN\bob" gives "bob", and "bob" stays as it is.
std::wstring AccountName(const std::wstring& qualified) {
    size_t slash = qualified.rfind(L'\\');
    return slash == std::wstring::npos ? qualified : qualified.substr(slash + 1);
}

std::wstring ParseToolOptions(ToolKind kind, int argc, wchar_t** argv, ToolOptions& options) {
    // The progress log is found first, so every later fault can be reported in it.
    for (int i = 1; i < argc; ++i) TakeValue(argv[i], L"/progress:", options.progressFile);

    std::wstring problem;
    const bool scan = kind == ToolKind::Scan;
    // The loop stops at the first problem, so later arguments are not looked at.
    for (int i = 1; i < argc && problem.empty(); ++i) {
        std::wstring arg = argv[i], value;
        if (arg.empty()) continue;
        // Any argument not starting with a slash is taken as the store folder; a second one is
        // reported as a problem.
        if (arg[0] != L'/') {
            if (!options.storeFolder.empty()) problem = L"more than one store folder: " + arg;
            options.storeFolder = arg;
        } else if (TakeValue(arg, L"/i:", value)) {
            options.ruleFiles.push_back(value);
        } else if (TakeValue(arg, L"/config:", value)) {
            options.configFile = value;
        } else if (TakeValue(arg, L"/progress:", value)) {
        } else if (TakeValue(arg, L"/v:", value)) {
            // Only checks that the value is all digits; the number itself is not kept.
            if (value.empty() || value.find_first_not_of(L"0123456789") != std::wstring::npos)
                problem = L"the verbosity must be a number: " + arg;
        } else if (IsFlag(arg, L"/c")) {
            options.continueOnError = true;
        } else if (TakeValue(arg, L"/ue:", value)) {
            options.excludedAccounts.push_back(AccountName(value));
        } else if (scan && IsFlag(arg, L"/o")) {
            options.overwrite = true;
        } else if (scan && IsFlag(arg, L"/localonly")) {
            options.localOnly = true;
        } else if (scan && TakeValue(arg, L"/listfiles:", value)) {
            options.listFile = value;
        } else if (!scan && IsFlag(arg, L"/lac")) {
            options.createAccounts = true;
        } else if (!scan && IsFlag(arg, L"/lae")) {
            options.enableAccounts = true;
        } else if (!scan && TakeValue(arg, L"/mu:", value)) {
            // Splits at the first colon: "/mu:A\old:new" maps "old" to "new"; without a colon the
            // target is empty and the option is a problem.
            size_t colon = value.find(L':');
            AccountMapping mapping{AccountName(value.substr(0, colon)),
                                   colon == std::wstring::npos ? L"" : AccountName(value.substr(colon + 1))};
            if (mapping.from.empty() || mapping.to.empty()) problem = L"a mapping needs /mu:old:new: " + arg;
            options.mappings.push_back(mapping);
        } else {
            problem = L"unknown option " + arg;
        }
    }
    // The required store folder and rules file are checked only when nothing else failed, so the
    // first problem found is the one reported.
    if (problem.empty() && options.storeFolder.empty()) problem = L"the store folder is missing";
    if (problem.empty() && options.ruleFiles.empty()) problem = L"no rules file (/i:) is given";
    return problem;
}

int RunTool(ToolKind kind, const wchar_t* programName, int argc, wchar_t** argv,
            int (*job)(const ToolOptions& options, ProgressLog& log)) {
    ToolOptions options;
    std::wstring problem = ParseToolOptions(kind, argc, argv, options);
    ProgressLog log;
    log.Open(options.progressFile);
    log.Line(L"program", programName);
    if (!problem.empty()) return log.End(kToolUsage, problem);
    log.Line(L"storeFolder", options.storeFolder);

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The job's result becomes the process exit code.
    int code = job(options, log);
    ::CoUninitialize();
    return code;
}
