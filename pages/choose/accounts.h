// The local accounts of the sending PC and the category folders of each one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/selection_types.h"

// One account as the management service reports it.
struct AccountRecord {
    std::wstring name;
    std::wstring fullName;
    std::wstring domain;
};

// Where the page gets the accounts from; tests give their own.
using AccountSource = std::function<std::vector<AccountRecord>()>;

// The enabled local user accounts from the management service ("Win32_UserAccount"); empty
// when the service cannot be reached or the query fails (reported on the debugger output).
// COM must be usable on the calling thread.
std::vector<AccountRecord> QueryWmiAccounts();
// Where the management service lists no local account at all (some emulated or stripped-down
// systems), the enabled normal accounts of the local account database stand in.
std::vector<AccountRecord> QueryNetAccounts();
// The real query, and the account database only when the real query yields nothing.
std::vector<AccountRecord> QueryLocalAccounts();

// Accounts the page never lists (service accounts), compared without regard to case.
bool IsSkippedAccount(const std::wstring& name);
// The page's account list: skipped names left out, the account named like the current
// user's profile folder (without regard to case) first, the others in the given order.
AccountList OrderAccounts(const std::vector<AccountRecord>& records, const std::wstring& profileName);

// The language key (section SELECTDATA) of a category.
const wchar_t* CategoryKey(int category);
// Whether a category is offered on a system (music, pictures and videos not on XP, osCode 1).
bool CategoryOffered(int category, int osCode);
// The data page's check boxes: position 0 is the system check box, positions 1 to 7 the
// category check boxes. On XP (osCode 1) only positions 0 to 4 are shown, and their category
// boxes stand for favourites, documents, desktop and mail; elsewhere box k is category k - 1.
int ShownCheckPositions(int osCode);
// The category of a check-box position, or -1 for the system box and a box without one.
int CategoryOfCheckPosition(int osCode, int position);
// The current user's folder of a category ("" when the shell cannot resolve it).
std::wstring CurrentUserCategoryFolder(int category);
// The folder of another account: every path part equal to the current user's profile folder
// name (without regard to case) becomes the account's name.
std::wstring RewriteForAccount(const std::wstring& path, const std::wstring& profileName,
                               const std::wstring& accountName);

// The current user's profile folder ("" when the system does not say).
std::wstring CurrentProfileFolder();
// An account's profile folder as the system's profile list holds it (the entry of the
// account's security id); "" when the account has none (it never logged on) or is unknown.
std::wstring ProfileFolderOfAccount(const std::wstring& accountName);

// Where the profile folders come from: the current user's, and any account's by its name.
struct ProfileFolders {
    std::wstring current;
    std::function<std::wstring(const std::wstring&)> ofAccount;
};
// The folder of a category for another account: the current user's folder taken relative to
// the current user's profile folder and put below the account's profile folder. Where either
// profile folder is unknown or the folder lies outside the current user's profile, the name
// rewrite of RewriteForAccount.
std::wstring AccountCategoryFolder(const std::wstring& currentFolder, const std::wstring& currentProfile,
                                   const std::wstring& accountProfile, const std::wstring& profileName,
                                   const std::wstring& accountName);

// Finds an account's categories: for each category offered on the system, the current user's
// folder moved to the account (AccountCategoryFolder with the profile folders when given,
// else RewriteForAccount), its size, and all seven checked. Categories that are not
// offered or cannot be resolved keep an empty path and size 0. Returns the folders found, in
// category order, for the list of selected folders.
std::vector<std::wstring> DiscoverCategories(st_Account& account, const std::wstring& profileName, int osCode,
                                             const std::function<std::wstring(int)>& currentUserFolder,
                                             const std::function<int64_t(const std::wstring&)>& measure,
                                             const ProfileFolders* profiles = nullptr);

// The picture file of an account: fileState tells whether a file cannot be opened (-1), is
// empty (0) or has content (1). osMajor 5 is Windows XP.
std::wstring AccountPicturePath(int osMajor, const st_Account& account,
                                const std::function<int(const std::wstring&)>& fileState);
