// Services every layer above the framework uses: program paths, the log, the store file
// checks and the number texts. The message box belongs to the wizard (app/services.h).
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

// Folder of the running executable, without a trailing backslash.
std::wstring GetAppDir();
// The running program's file name without folder and extension (the caption of its system
// message boxes).
std::wstring ProgramFileTitle();
// GetAppDir() + "\" + relative name (such as "PCInfo.txt" or "USMT\USMT.MIG").
std::wstring GetAppPath(const std::wstring& relativeName);

// Appends one time-stamped line to JXQ_LOG.txt in the program folder; failures are silent.
void WriteLog(const std::wstring& text);
// The log line for a moment and a text, without the line end.
std::wstring FormatLogLine(const SYSTEMTIME& time, const std::wstring& text);

// One argument of a command line, in double quotes by the rules the C run-time and
// CommandLineToArgvW read it with: backslashes before a quote and at the end are doubled,
// a quote inside is escaped, so the program receives exactly the text.
std::wstring QuoteArgument(const std::wstring& text);

// Deletes a file of the program folder; true on success.
bool DeleteAppFile(const std::wstring& relativeName);
// 0 when the program folder's store USMT\USMT.MIG can be opened for reading, else -1.
int CheckStoreFile();
// Size of the program folder's store in bytes, or -1 when it cannot be opened.
int64_t GetStoreFileSize();

// A byte count in the largest fitting unit, such as "1.50 MB" (unit texts from COMMON).
std::wstring FormatSize(uint64_t bytes);
// "%d %s" with the count and COMMON/UNIT5.
std::wstring FormatFileCount(int count);

