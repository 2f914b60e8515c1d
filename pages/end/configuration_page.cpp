/*
 * Builds and drives the configuration page. OnInitDialog lays out the labels and the five link
 * buttons, and hides the last link and its separator when no recovery tool is found.
 * RefreshNetworkStatus combines a connectivity check with a name lookup into one of three status
 * texts. Clicks on the links and on the two status lines go through OnCommand to OnLink, which
 * opens the matching settings, the application list, the support address or the recovery tool;
 * WindowProc gives the same controls a hand cursor. DeleteResumeTask removes the task registered
 * before the restart.
 */
#include "pages/end/configuration_page.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <shlobj.h>

#include "pages/end/sw_list.h"
#include "services/language.h"
#include "services/services.h"
#include "wizard/system_commands.h"

namespace {
constexpr int kTitle = 1154, kTitleMark = 1170, kDescription = 1172, kSectionMark = 1173, kNetLabel = 1175,
              kSecurityLabel = 1176, kNote = 1177, kBullet1 = 1178, kBullet2 = 1179, kNetStatus = 1200,
              kSecurity = 1201;
constexpr int kLinkIds[5] = {1180, 1181, 1182, 1183, 1184};
constexpr int kRecoveryLink = 4;

// IsNetworkAlive from the system's connectivity library, loaded when needed (the toolchain
// has no import library for it). A system without it leaves the answer to the name lookup.
bool NetworkAlive() {
    // A missing library counts as a live network, so the name lookup alone decides between 101 and
    // 102.
    HMODULE library = ::LoadLibraryW(L"sensapi.dll");
    if (!library) return true;
    using IsNetworkAliveFn = BOOL(WINAPI*)(LPDWORD);
    // The exported function has exactly this signature; the cast through void* only changes
    // how the address is typed.
    auto isNetworkAlive = reinterpret_cast<IsNetworkAliveFn>(
        reinterpret_cast<void*>(::GetProcAddress(library, "IsNetworkAlive")));
    DWORD flags = 0;
    // A library without the export also counts as live; the call fills flags, but the value is not
    // used.
    const bool alive = isNetworkAlive ? isNetworkAlive(&flags) != FALSE : true;
    ::FreeLibrary(library);
    return alive;
}

// These are the language ids whose status and security texts OnInitDialog moves from x 385 to 445.
bool MovesStatusRight(LANGID id) { return LanguageIn(id, {1043, 2070, 1026, 1049, 1058, 1030, 3082, 1032}); }
}  // namespace

int NetworkStatusFrom(bool networkAlive, bool hostResolves) {
    // No network wins over the lookup, so (false, true) still gives 103. Example: (true, false)
    // gives 102, which is shown with DESC81.
    if (!networkAlive) return 103;
    return hostResolves ? 101 : 102;
}

const wchar_t* NetworkStatusKey(int status) {
    switch (status) {
    case 101: return L"DESC8";
    case 102: return L"DESC81";
    // Code 103, and any unknown code, shows the no-network text.
    default: return L"DESC82";
    }
}

const wchar_t* SupportUrlFor(const std::wstring& langIdText) {
    // The match is on exact text, so only the id written as 1042 gets the Korean address.
    return langIdText == L"1042" ? config_settings::kSupportUrlKorean : config_settings::kSupportUrl;
}

std::wstring FindFirstExisting(const std::wstring& folder, const std::vector<std::wstring>& candidates) {
    // Candidates are tried in the given order and the first existing one wins; an empty list or no
    // match returns empty.
    for (const std::wstring& candidate : candidates) {
        std::wstring path = folder + L"\\" + candidate;
        DWORD attributes = ::GetFileAttributesW(path.c_str());
        // A directory with the candidate's name does not count.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
    }
    return L"";
}

CConfiguration::~CConfiguration() = default;

BOOL CConfiguration::OnInitDialog() {
    m_painter.AddImage(381, 0, 0, 790, 469);
    m_painter.AddImage(289, 41, 188, 130, 84);
    // Keeps the image indexes of the five separators so the fifth can be hidden along with the
    // recovery link.
    std::array<int, 5> separators{};
    // Separators sit at y 276, 306 and so on up to 396, each 27 pixels below the top of the link
    // in the same row.
    for (int i = 0; i < 5; ++i) separators[i] = m_painter.AddImage(292, 225, 276 + 30 * i, 535, 1);
    m_painter.AddImage(291, 238, 426, 4, 6);

    m_statusFont = MakeFont(-12, FW_NORMAL);
    HFONT titleFont = MakeFont(-16, FW_BOLD);
    HFONT textFont = MakeFont(-12, FW_NORMAL);

    Place(kTitleMark, 42, 152, 3, 15);
    Place(kTitle, 48, 148, 300, 30);
    SetText(kTitle, LangText(L"CONFIGURATION", L"TITLE"), titleFont);
    Place(kDescription, 120, 93, 650, 30);
    SetText(kDescription, LangText(L"CONFIGURATION", L"PAGEDESC"), textFont);
    Place(kNetLabel, 235, 183, 200, 30);
    SetText(kNetLabel, LangText(L"CONFIGURATION", L"DESC1"), textFont);
    Place(kSecurityLabel, 235, 205, 200, 30);
    SetText(kSecurityLabel, LangText(L"CONFIGURATION", L"DESC2"), textFont);
    Place(kNetStatus, 385, 183, 400, 30);
    Place(kSectionMark, 225, 148, 3, 15);
    Place(kBullet1, 225, 188, 3, 3);
    Place(kBullet2, 225, 209, 3, 3);
    Place(kSecurity, 385, 205, 400, 20);
    SetText(kSecurity, LangText(L"CONFIGURATION", L"DESC13"), textFont);
    Place(kNote, 248, 421, 700, 20);
    SetText(kNote, LangText(L"CONFIGURATION", L"DESC10"), textFont);

    for (int i = 0; i < 5; ++i) {
        CYBitmapBtn& link = m_links[i];
        link.SubclassDlgItem(kLinkIds[i], m_hWnd);
        link.SetImages(367, 368, 368, 368, 367, 368, true);
        // Link i shows DESC3 to DESC7, so the recovery link at index 4 uses DESC7.
        const std::wstring key = L"DESC" + std::to_wstring(3 + i);
        std::wstring caption = LangText(L"CONFIGURATION", key.c_str());
        link.SetCaption(caption, FW_NORMAL, 7, 7, 520, 20, -11, 4, false, false);
        link.SetWindowText(caption);
        link.SetCaptionColors(0x767676, 0xD58000, 0x767676, 0xD58000, 0x767676);
        ::MoveWindow(link, 225, 249 + 30 * i, 535, 20, FALSE);
    }
    // This call also fills recoveryToolPath, which OnLink checks before starting the tool.
    if (!FindRecoveryTool()) {
        m_links[kRecoveryLink].ShowWindow(SW_HIDE);
        m_painter.SetVisible(separators[4], false);
    }
    // These languages need a wider label column, so the status and security texts move 60 pixels
    // right.
    if (MovesStatusRight(Language().langId)) {
        Place(kNetStatus, 445, 183, 400, 30);
        Place(kSecurity, 445, 205, 400, 30);
    }
    for (int id : {kNetLabel, kSecurityLabel, kNote}) SetStaticColor(id, 0x3C3C3C);
    for (int id : {kNetStatus, kSecurity}) SetStaticColor(id, 0x4E06A5);
    for (int id : {kTitle, kDescription}) SetStaticColor(id, 0x323232);
    return TRUE;
}

void CConfiguration::RefreshNetworkStatus() {
    const bool alive = NetworkAlive();
    bool resolves = false;
    if (alive) {
        WSADATA data{};
        // Winsock is started and cleaned up around each lookup; if it fails to start, resolves
        // stays false and the status becomes 102.
        if (::WSAStartup(MAKEWORD(2, 2), &data) == 0) {
            ADDRINFOW hints{};
            // Only IPv4 answers are requested.
            hints.ai_family = AF_INET;
            ADDRINFOW* answer = nullptr;
            // The lookup succeeds only when the call returns zero and also gives an answer list.
            resolves = ::GetAddrInfoW(config_settings::kInternetCheckHost, nullptr, &hints, &answer) == 0 && answer;
            if (answer) ::FreeAddrInfoW(answer);
            ::WSACleanup();
        }
    }
    const int status = NetworkStatusFrom(alive, resolves);
    // Uses m_statusFont, which OnInitDialog creates, so this must run after the dialog is
    // initialized.
    SetText(kNetStatus, LangText(L"CONFIGURATION", NetworkStatusKey(status)), m_statusFont);
}

// Runs through cmd.exe; /F deletes the task without a confirmation prompt.
void CConfiguration::DeleteResumeTask() { RunHidden(L"cmd.exe", L" /cschtasks /Delete /tn \"Tessaro\" /F"); }

bool CConfiguration::FindRecoveryTool() {
    wchar_t programFiles[MAX_PATH] = {};
    // Cleared first so a failed search never leaves an older path behind.
    recoveryToolPath.clear();
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles))) return false;
    std::vector<std::wstring> candidates(std::begin(config_settings::kRecoveryToolCandidates),
                                         std::end(config_settings::kRecoveryToolCandidates));
    recoveryToolPath = FindFirstExisting(programFiles, candidates);
    return !recoveryToolPath.empty();
}

void CConfiguration::OnLink(int id) {
    switch (id) {
    case 1180: {
        CSWList list;
        // Owned by the root window, so the list is modal to the whole wizard and not just this
        // page.
        list.DoModal(::GetAncestor(m_hWnd, GA_ROOT));
        break;
    }
    case 1181: RunShown(L"rundll32.exe", L"shell32.dll,Control_RunDLL desk.cpl,,2"); break;
    case 1182: RunShown(L"control", L"update"); break;
    case 1183: RunShown(L"iexplore.exe", SupportUrlFor(Language().GetLangIdText())); break;
    case 1184:
        // Does nothing when no tool path is known.
        if (!recoveryToolPath.empty()) RunShown(recoveryToolPath, L"");
        break;
    // The status lines share OnLink with the links and are told apart by their control ids.
    case kNetStatus: RunShown(L"explorer.exe", L"shell:::{8E908FC9-BECC-40f6-915B-F4CA0E70D03D}"); break;
    case kSecurity: RunShown(L"control", L"wscui.cpl"); break;
    default: break;
    }
}

bool CConfiguration::OnCommand(UINT id, UINT code, HWND control) {
    // The second click of a double click comes as BN_DOUBLECLICKED: a double click is one
    // press, as on the wizard's own buttons, so only BN_CLICKED opens anything.
    const bool link = id >= 1180 && id <= 1184 && code == BN_CLICKED;
    // The status lines are static controls, so their clicks arrive as STN_CLICKED rather than
    // BN_CLICKED.
    const bool statusLine = (id == kNetStatus || id == kSecurity) && code == STN_CLICKED;
    if (link || statusLine) {
        OnLink(static_cast<int>(id));
        return true;
    }
    // Every other command goes to the base page.
    return CWizardPage::OnCommand(id, code, control);
}

LRESULT CConfiguration::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETCURSOR) {
        // For WM_SETCURSOR, wp is the window under the cursor.
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(wp));
        if ((id >= 1180 && id <= 1184) || id == kNetStatus || id == kSecurity) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            // Returning TRUE stops the default handling from setting the arrow cursor again.
            return TRUE;
        }
    }
    return CWizardPage::WindowProc(msg, wp, lp);
}
