// The list of captured files: UTF-16LE with a byte-order mark, one full path per line.
#pragma once
#include <string>
#include <vector>

// False when the file cannot be written.
bool WriteFileList(const std::wstring& path, const std::vector<std::wstring>& files);
