/*
 * Finishes the receiving PC's run. ShowResult reads the apply result and then takes one of two
 * paths: it marks the page as failed, or it creates the resume task. Either way it then fills in
 * the figures. CreateResumeTask reads the shipped task definition for this PC's architecture and
 * puts this program's path into its Command element. It writes the result into the program folder
 * and passes that file to schtasks.exe. If the definition cannot be read or written, the failure
 * is logged and no task is registered.
 */
#include "pages/end/complete_page.h"

#include "engine/pc_info.h"
#include "engine/usmt_driver.h"
#include "services/language.h"
#include "services/services.h"
#include "wizard/system_commands.h"
#include "wizard/wizard_codes.h"

namespace {
constexpr int kLine1 = 1160, kLine2 = 1149, kDescription = 1063, kStateValue = 1247, kBigHeading = 1248;

// Escapes only &, < and >, which is enough for text inside an element. Quotes pass through
// unchanged, so the quoted path stays quoted; for example A&B becomes A&amp;B.
std::wstring XmlText(const std::wstring& text) {
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c == L'&') escaped += L"&amp;";
        else if (c == L'<') escaped += L"&lt;";
        else if (c == L'>') escaped += L"&gt;";
        else escaped += c;
    }
    return escaped;
}

// A UTF-16 file (with or without its byte-order mark) as text; empty when it cannot be read.
std::wstring ReadUtf16File(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return L"";
    std::wstring text;
    const DWORD size = ::GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE && size >= 2) {
        // Each character takes two bytes, so an odd last byte is dropped and a file shorter than
        // two bytes yields empty text.
        text.resize(size / 2);
        DWORD read = 0;
        if (!::ReadFile(file, &text[0], static_cast<DWORD>(text.size() * 2), &read, nullptr)) read = 0;
        // Trims the text to what was actually read, so a failed read leaves it empty.
        text.resize(read / 2);
        // Drops the byte-order mark so the text starts with the XML itself; a file without a mark
        // is kept whole.
        if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    }
    ::CloseHandle(file);
    return text;
}

bool WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    // CREATE_ALWAYS replaces any definition written by an earlier run.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Adds the mark back, because the text read earlier had its mark removed.
    const std::wstring withMark = L"\xFEFF" + text;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(withMark.size() * 2);
    // Counts as success only when every byte was written.
    const bool ok = ::WriteFile(file, withMark.data(), bytes, &written, nullptr) && written == bytes;
    ::CloseHandle(file);
    return ok;
}
}  // namespace

std::wstring ResumeTaskDocument(const std::wstring& definition, const std::wstring& programPath) {
    const std::wstring open = L"<Command>", close = L"</Command>";
    // Only the first Command element is changed; everything outside it is copied as it stands,
    // closing tag included. Example: <Exec><Command>old.exe</Command> with C:\A&B\w.exe gives
    // <Exec><Command>"C:\A&amp;B\w.exe"</Command>.
    const size_t start = definition.find(open);
    if (start == std::wstring::npos) return L"";
    // The close tag is searched for after the open tag, so a close tag placed before it is never
    // matched.
    const size_t end = definition.find(close, start + open.size());
    if (end == std::wstring::npos) return L"";
    return definition.substr(0, start + open.size()) + XmlText(L"\"" + programPath + L"\"") + definition.substr(end);
}

const wchar_t* ResumeTaskFile(int archCode) { return archCode == kArch64 ? L"Tessaro_64.xml" : L"Tessaro.xml"; }

std::wstring ResumeTaskParameters(const std::wstring& taskFilePath) {
    return L" /create /XML \"" + taskFilePath + L"\" /tn \"Tessaro\"";
}

BOOL CComplete::OnInitDialog() {
    SetUpLayout({L"COMPLETE", 1063, 1154, 1157, 1158, 1159, L"RECEIVEPC", 40, 113, 50,
                 {1143, 1144, 1145}, {1150, 1151, 1152}, {1146, 1147, 1148}, {30, 30, 30}, 211});
    Place(kLine1, 236, 269, 535, 30);
    SetText(kLine1, LangText(L"FINISH", L"DESC4"), m_normalFont);
    SetStaticColor(kLine1, 0x1E1E1E);
    Place(kLine2, 236, 299, 535, 30);
    SetText(kLine2, LangText(L"COMPLETE", L"DESC1"), m_normalFont);
    SetStaticColor(kLine2, 0x4E08A5);
    return TRUE;
}

void CComplete::ShowResult(const std::wstring& elapsed, bool peerGone) {
    // A ReadLoadResult of 1 is the failed apply; any other value counts as success.
    if (ReadLoadResult() == 1) {
        // Nothing to finish after a restart: the page says the apply failed, and neither the
        // resume task nor (in the main window) the restart question follows.
        ShowFailure(kLine2, L"LOADFAIL");
        ::ShowWindow(GetDlgItem(kLine1), SW_HIDE);
        SetText(kDescription, LangText(L"COMPLETE", L"PAGEDESCFAIL"));
        SetText(kStateValue, LangText(L"COMMON", L"FAILED"));
        SetText(kBigHeading, LangText(L"COMMON", L"FAILED"));
        WriteLog(L"apply failed: no resume task");
    } else {
        // A good apply creates the task whether or not the sending PC stayed connected; peerGone
        // only changes the first line.
        CreateResumeTask();
        if (peerGone) SetText(kLine1, LangText(L"COMPLETE", L"PEERGONE"));
    }
    // Starts at 0 before ReadLoadTotalMB fills it; the call's return value is not used.
    int64_t totalMB = 0;
    ReadLoadTotalMB(totalMB);
    ShowFigures(ReadFileCount(), totalMB, elapsed);
}

void CComplete::CreateResumeTask() {
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring document =
        ResumeTaskDocument(ReadUtf16File(GetAppPath(ResumeTaskFile(ThisPc().archCode))), program);
    const std::wstring written = GetAppPath(kResumeTaskWritten);
    // An empty document means the definition could not be read or has no Command element; in
    // either case nothing is registered.
    if (document.empty() || !WriteUtf16File(written, document)) {
        WriteLog(L"resume task: the task definition could not be written to " + written);
        return;
    }
    const std::wstring parameters = ResumeTaskParameters(written);
    WriteLog(L"resume task: schtasks.exe" + parameters);
    RunHidden(L"schtasks.exe", parameters);
}
