// Small Win32 helpers the stand-in tools share.
#pragma once
#include <windows.h>

#include <string>

// The system's text for an error number, without the line end.
std::wstring SystemMessage(DWORD error);

// The path with the \\?\ prefix for drive and UNC paths, so long paths work with the file API;
// the path is tidied first as the system tidies a path without the prefix (doubled
// backslashes, "." and "..").
std::wstring LongPath(const std::wstring& path);

// Reads exactly size bytes; false at an error or an early end.
bool ReadExact(HANDLE file, void* buffer, DWORD size);
// Writes all bytes; false with the error left in GetLastError().
bool WriteAll(HANDLE file, const void* data, DWORD size);

// Upper-cased copy, for comparisons without regard to letter case.
std::wstring Upper(std::wstring text);
bool EqualNoCase(const std::wstring& a, const std::wstring& b);
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);
