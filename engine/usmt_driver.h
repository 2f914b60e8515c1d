// Drives the migration tool: builds the scanstate and loadstate command lines, ends a tool
// process, deletes the store and the tool's side files, and reads the tool's progress log
// and file list. The side files live in the program folder; every reader also takes the
// folder, so the default is the program folder and tests can point it elsewhere.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

#include "services/services.h"
#include "engine/run_command.h"
#include "engine/system_info.h"

// One per window that runs a tool.
struct UsmtDriver {
    std::wstring commandLine;  // the prepared command line; empty until built
    int64_t progressPos = 0;   // bytes of the progress log already consumed by the percentage readers
};

// The option texts that follow the quoted store folder.
extern const wchar_t kScanOptions[];  // 157 characters, starts with a blank
extern const wchar_t kLoadOptions[];  // 136 characters, starts and ends with a blank

// Deletes progress.txt and list.txt, then prepares the scanstate command line for the store folder.
void BuildScanCommand(UsmtDriver& driver, const std::wstring& storeFolder,
                      const std::wstring& programFolder = GetAppDir());
// Deletes progress_load.txt, then prepares the loadstate command line; the mapping arguments
// (account mapping and exclusion options, possibly empty) are appended unchanged.
void BuildLoadCommand(UsmtDriver& driver, const std::wstring& storeFolder, const std::wstring& mappingArgs,
                      const std::wstring& programFolder = GetAppDir());

// How a tool is ended on a PC of this native processor architecture: on a 32-bit system through
// a remote thread that runs the tool's own exit routine; on a 64-bit one (where a 32-bit
// program cannot start threads in a 64-bit tool) by termination.
bool EndsThroughRemoteExit(WORD nativeProcessorArchitecture);

// The folder the tools of this architecture live and run in: the program folder's x86 on a
// 32-bit system, else its x64 (ToolFolder).
std::wstring ToolDirectory(int archCode, const std::wstring& programFolder = GetAppDir());
// Runs a prepared tool command line with the tool folder as the tool's working folder (its
// relative /i:, /config:, /listfiles: and /progress: names are read from there); RunCommand's
// result. The process's own current folder is left alone.
int RunTool(const std::wstring& commandLine, int archCode, const std::wstring& programFolder = GetAppDir());

// Ends the first process whose image name equals the given one exactly (letter case counts).
// Always 0.
int EndProcessByName(const std::wstring& imageName);

// Each deletes its file(s) below the folder; a failure goes to the debugger output only.
void DeleteStore(const std::wstring& programFolder = GetAppDir());        // USMT\USMT.MIG
void DeleteScanFiles(const std::wstring& programFolder = GetAppDir());    // progress.txt, list.txt
void DeleteLoadProgress(const std::wstring& programFolder = GetAppDir()); // progress_load.txt

// 0 when the tool's progress log reports success, 1 otherwise (also when it is missing).
int ReadScanResult(const std::wstring& programFolder = GetAppDir());
int ReadLoadResult(const std::wstring& programFolder = GetAppDir());

// Megabytes the tool announced (0 when none, fraction dropped); 0 when the log was opened,
// 1 when it could not be.
int ReadScanTotalMB(int64_t& totalMB, const std::wstring& programFolder = GetAppDir());
int ReadLoadTotalMB(int64_t& totalMB, const std::wstring& programFolder = GetAppDir());

// The newest percentage written since the previous call: 0 / empty when there is none,
// -1 / "NOT FOUND" when the progress log cannot be opened.
int ReadScanPercent(UsmtDriver& driver, const std::wstring& programFolder = GetAppDir());
int ReadLoadPercent(UsmtDriver& driver, const std::wstring& programFolder = GetAppDir());
std::wstring ReadScanPercentText(UsmtDriver& driver, const std::wstring& programFolder = GetAppDir());
std::wstring ReadLoadPercentText(UsmtDriver& driver, const std::wstring& programFolder = GetAppDir());

// Number of lines of list.txt (UTF-16; a last line without line feed counts); 0 when it
// cannot be opened.
int CountListedFiles(const std::wstring& programFolder = GetAppDir());
