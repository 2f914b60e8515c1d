// Records of the data selection: the local accounts with their category folders, and the
// drives of the folder tree with the bytes selected on them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kCategoryCount = 7;  // favourites, music, pictures, documents, desktop, mail, videos

struct st_Account {
    std::wstring name;      // user name
    std::wstring fullName;  // display name, may be empty
    std::wstring domain;    // domain or computer name
    int64_t categoryBytes[kCategoryCount] = {};
    std::wstring categoryPath[kCategoryCount];
    int categoryChecked[kCategoryCount] = {};
    int shown = 0;
};

struct st_Drive {
    std::wstring displayName;  // as the shell shows it, such as "Local Disk (C:)"
    std::wstring rootPath;     // such as "C:\"
    int64_t selectedBytes = 0;
};

using AccountList = std::vector<st_Account>;
using DriveList = std::vector<st_Drive>;
