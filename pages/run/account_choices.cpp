/*
 * Implements the window-free rules of the account mapping page. Source accounts are read from the
 * ACCOUNT section of the information file and split at commas. A choice in a row is a plain item
 * index: 0 is the prompt, 1..n the local accounts, then EXCLUDE and CREATE, as ExcludeIndex and
 * CreateIndex compute them from the item count. The duplicate, unsafe-character and shared-target
 * checks work on these indices, and BuildMappingArgsFor turns them into /ue and /mu arguments,
 * leaving out rows with unsafe names.
 */
#include "pages/run/account_choices.h"

#include <windows.h>

#include <algorithm>

#include "services/services.h"

namespace {
// The text before the first comma and the rest after it; without a comma the part before
// is empty and the rest is the whole text.
std::pair<std::wstring, std::wstring> SplitAtComma(const std::wstring& text) {
    size_t comma = text.find(L',');
    if (comma == std::wstring::npos) return {L"", text};
    return {text.substr(0, comma), text.substr(comma + 1)};
}
}  // namespace

st_account ParseSourceAccount(const std::wstring& value) {
    st_account account;
    // For example, PC1,anna,Anna B gives domain PC1, name anna and full name Anna B. PC1,anna
    // gives domain PC1, an empty name and full name anna.
    auto [domain, rest] = SplitAtComma(value);
    auto [name, fullName] = SplitAtComma(rest);
    account.domain = domain;
    account.name = name;
    // An empty full name falls back to the name: PC1,anna, gives full name anna.
    account.fullName = fullName.empty() ? name : fullName;
    return account;
}

std::vector<st_account> ReadSourceAccounts(const std::wstring& pcInfoPath) {
    std::vector<st_account> accounts;
    // Keys ACCOUNT1 to ACCOUNT5 are read in order, and a gap stops the reading: ACCOUNT3 is
    // ignored when ACCOUNT2 is missing.
    for (int n = 1; n <= kMaxSourceAccounts; ++n) {
        wchar_t value[260] = {};
        std::wstring key = L"ACCOUNT" + std::to_wstring(n);
        ::GetPrivateProfileStringW(L"ACCOUNT", key.c_str(), L"", value, 260, pcInfoPath.c_str());
        if (!value[0]) break;
        accounts.push_back(ParseSourceAccount(value));
    }
    return accounts;
}

bool IsDuplicateChoice(const std::vector<int>& selected, int row, int itemCount) {
    if (row < 0 || row >= static_cast<int>(selected.size())) return false;
    int choice = selected[row];
    // Only local or created accounts can clash. With 2 locals the item count is 5 and EXCLUDE is
    // 3, so only choices 1 and 2 are checked, and 0, 3 or 4 return false.
    if (choice <= 0 || choice >= ExcludeIndex(itemCount)) return false;
    for (int other = 0; other < static_cast<int>(selected.size()); ++other)
        if (other != row && selected[other] == choice) return true;
    return false;
}

namespace {
// Control characters are the C0 range below 0x20, DEL and C1 (0x7F to 0x9F), and the Unicode line
// and paragraph separators.
bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }
}  // namespace

bool IsUnsafeAccountText(const std::wstring& text) {
    for (wchar_t c : text)
        if (IsControl(c)) return true;
    return text.find_first_of(L"\"/\\[]:;|=,+*?<>") != std::wstring::npos;
}

bool SameAccountName(const std::wstring& a, const std::wstring& b) {
    // Explicit lengths make the whole strings count, and NORM_IGNORECASE under the invariant
    // locale makes Anna and ANNA equal.
    return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                            static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool IsAccountNameTaken(const std::vector<st_account>& locals, const std::wstring& name) {
    return std::any_of(locals.begin(), locals.end(),
                       [&name](const st_account& local) { return SameAccountName(local.name, name); });
}

bool HasSharedTarget(const std::vector<int>& selected, const std::vector<st_account>& locals) {
    // There are n locals plus the prompt, EXCLUDE and CREATE, so the count is n + 3. target maps a
    // row to locals[s - 1], or to null for the prompt, EXCLUDE, CREATE or no selection.
    const int itemCount = static_cast<int>(locals.size()) + 3;
    auto target = [&](size_t row) -> const st_account* {
        const int s = selected[row];
        return s > 0 && s < ExcludeIndex(itemCount) ? &locals[s - 1] : nullptr;
    };
    // Each pair of rows is compared once. A match needs both the name and the domain equal without
    // regard to case.
    for (size_t a = 0; a < selected.size(); ++a)
        for (size_t b = a + 1; b < selected.size(); ++b) {
            const st_account* first = target(a);
            const st_account* second = target(b);
            if (first && second && SameAccountName(first->name, second->name) &&
                SameAccountName(first->domain, second->domain))
                return true;
        }
    return false;
}

std::wstring ShowableAccountText(const std::wstring& text) {
    std::wstring shown = text;
    for (wchar_t& c : shown)
        if (IsControl(c)) c = L'?';
    return shown;
}

std::wstring CreatedAccountDomain(const std::vector<st_account>& locals, const std::wstring& computerName) {
    return locals.empty() ? computerName : locals.front().domain;
}

MappingResult BuildMappingArgsFor(const std::vector<st_account>& sources, const std::vector<int>& selected,
                                  const std::vector<st_account>& locals) {
    MappingResult result;
    const int itemCount = static_cast<int>(locals.size()) + 3;
    // At most five rows are handled, and never more than both the sources and the selections hold.
    const size_t rows = std::min<size_t>({sources.size(), selected.size(), static_cast<size_t>(kMaxSourceAccounts)});
    for (size_t r = 0; r < rows; ++r) {
        const st_account& source = sources[r];
        const int s = selected[r];
        // Skips the prompt, -1 from a list with nothing selected, and CREATE or anything beyond
        // it.
        if (s <= 0 || s >= CreateIndex(itemCount)) continue;  // the prompt (or no valid choice): no argument
        std::wstring argument;
        bool unsafe = IsUnsafeAccountText(source.domain) || IsUnsafeAccountText(source.name);
        if (s == ExcludeIndex(itemCount)) {
            // EXCLUDE gives /ue:domain\name. For example, PC1 and anna give the argument
            // /ue:PC1\anna, quoted and preceded by a space.
            argument = L" " + QuoteArgument(L"/ue:" + source.domain + L"\\" + source.name);
        } else {
            const st_account& target = locals[s - 1];
            // The target's names are checked only for /mu rows.
            unsafe = unsafe || IsUnsafeAccountText(target.domain) || IsUnsafeAccountText(target.name);
            argument = L" " + QuoteArgument(L"/mu:" + source.domain + L"\\" + source.name + L":" + target.domain + L"\\" +
                                           target.name);
        }
        if (unsafe) {
            result.refused.push_back(ShowableAccountText(source.domain + L"\\" + source.name));
            // A refused row adds nothing to arguments, so the other rows still map.
            continue;
        }
        result.arguments += argument;
    }
    return result;
}

bool IsValidNewAccountName(const std::wstring& name) {
    if (name.empty() || IsUnsafeAccountText(name)) return false;
    // A name of only blanks and dots is refused: " . " fails, while a. passes.
    return name.find_first_not_of(L" .") != std::wstring::npos;
}
