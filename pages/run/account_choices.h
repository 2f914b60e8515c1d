// The rules of the account mapping page, free of windows: the sending PC's accounts as the
// information file lists them, the list layout (prompt, local accounts, EXCLUDE, CREATE),
// the rule that a local account takes at most one source account, and the loadstate
// user-mapping arguments built from the choices.
#pragma once
#include <string>
#include <vector>

#include "engine/local_accounts.h"

constexpr int kMaxSourceAccounts = 5;

// ACCOUNT1 .. ACCOUNT5 of section ACCOUNT ("domain,name,full name"), stopping at the first
// missing or empty key. An empty full name becomes the user name.
std::vector<st_account> ReadSourceAccounts(const std::wstring& pcInfoPath);
// One value "domain,name,full name": the text before the first comma is the domain; of the
// rest, the text before its first comma is the name and the text after it the full name.
// Where a comma is missing, the part before it is empty and the part after it is the whole
// remaining text.
st_account ParseSourceAccount(const std::wstring& value);

// Item indices of a list with n local accounts: 0 prompt, 1..n local, n+1 EXCLUDE, n+2 CREATE.
inline int ExcludeIndex(int itemCount) { return itemCount - 2; }
inline int CreateIndex(int itemCount) { return itemCount - 1; }

// True when the choice of row `row` repeats a local (or created) account already chosen in
// another row. The prompt and EXCLUDE may be chosen in any number of rows.
bool IsDuplicateChoice(const std::vector<int>& selected, int row, int itemCount);

// True when a text cannot be the name or the domain of a Windows account: it holds a
// control character (line breaks included) or one of " / \ [ ] : ; | = , + * ? < >. Such a
// text never goes into the migration tool's command line (a backslash or a colon would also
// change which account an argument names).
bool IsUnsafeAccountText(const std::wstring& text);
// Account names are compared as Windows compares them: without regard to case.
bool SameAccountName(const std::wstring& a, const std::wstring& b);
// True when a name typed for a new account is already the name of an account in the lists
// (a local account or one created on the page): the new account would be that account.
bool IsAccountNameTaken(const std::vector<st_account>& locals, const std::wstring& name);
// True when two rows put their accounts into local accounts of the same name; selected and
// the items count as for BuildMappingArgsFor.
bool HasSharedTarget(const std::vector<int>& selected, const std::vector<st_account>& locals);
// The name as it can be shown in a message: control characters become '?'.
std::wstring ShowableAccountText(const std::wstring& text);

// The domain of an account created on the page: the first local account's, or this PC's
// name when there is no local account.
std::wstring CreatedAccountDomain(const std::vector<st_account>& locals, const std::wstring& computerName);

struct MappingResult {
    // " \"/ue:D\\N\"" and " \"/mu:D\\N:D\\N\"" in row order, each quoted by QuoteArgument
    std::wstring arguments;
    std::vector<std::wstring> refused; // rows left out because a name was unsafe (domain\\name shown)
};
// The loadstate arguments for the choices: selected[r] is the item chosen in row r for
// sources[r]; items count as described above with locals.size() local accounts. A row whose
// argument would carry an unsafe name gives no argument and is listed in `refused`.
MappingResult BuildMappingArgsFor(const std::vector<st_account>& sources, const std::vector<int>& selected,
                                  const std::vector<st_account>& locals);

// A name typed for a new account: not empty, not only blanks or dots, and none of the
// characters a user name cannot hold (" / \ [ ] : ; | = , + * ? < > and control characters).
bool IsValidNewAccountName(const std::wstring& name);
