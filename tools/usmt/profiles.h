// Account profiles: which account a captured file belongs to, and where an account's files
// land on the receiving PC. An account's profile is the folder of its name in the system's
// profiles folder (such as C:\Users\ann).
#pragma once
#include <string>

// The system's profiles folder, such as C:\Users.
std::wstring ProfilesFolder();

// The account whose profile holds the path and the path below that profile; false for a
// path outside every account profile (the shared Public and Default profiles included).
bool SplitProfilePath(const std::wstring& profilesFolder, const std::wstring& path, std::wstring& account,
                      std::wstring& relative);
