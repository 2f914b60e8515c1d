// The command line of both tools: the store folder, then options.
//   both:      /i:<rules file> (any number), /config:<file>, /v:<n>, /c, /ue:[domain\]name,
//              /progress:<file>
//   scanstate: /o (replace an existing store), /localonly, /listfiles:<file>
//   loadstate: /lac, /lae, /mu:[domain\]old:[domain\]new
#pragma once
#include <string>
#include <vector>

enum class ToolKind { Scan, Load };

struct AccountMapping {
    std::wstring from;  // account names without their domain
    std::wstring to;
};

struct ToolOptions {
    std::wstring storeFolder;
    std::vector<std::wstring> ruleFiles;
    std::wstring configFile;
    std::wstring progressFile;
    std::wstring listFile;
    std::vector<std::wstring> excludedAccounts;  // names without their domain
    std::vector<AccountMapping> mappings;
    bool overwrite = false;
    bool continueOnError = false;
    bool localOnly = false;
    bool createAccounts = false;
    bool enableAccounts = false;
};

// Parses the arguments after the program name. Returns an empty text on success, else what is
// wrong; options parsed before the fault (such as /progress:) are kept.
std::wstring ParseToolOptions(ToolKind kind, int argc, wchar_t** argv, ToolOptions& options);

// The name part of "domain\name" (the whole text when there is no backslash).
std::wstring AccountName(const std::wstring& qualified);

class ProgressLog;
// A tool's main: reads the options, opens the progress log, names the program and the store
// folder there, and runs the job with COM started; a bad command line ends in the log.
int RunTool(ToolKind kind, const wchar_t* programName, int argc, wchar_t** argv,
            int (*job)(const ToolOptions& options, ProgressLog& log));
