// The receiving PC of a USB migration, played on the PC "i12recv", whose stick is a folder of
// the build mapped as the removable drive E:. The stick holds a store that the migration
// tool's scanstate made from an account "bob" (whose profile is then removed), with the old
// PC's information file, application list and rules file beside it. The wizard finds the
// store, maps bob onto a new account "anna", runs loadstate, shows its end page and creates
// the resume task; started again with "/config" it shows the configuration page and the
// application list. The applied files are compared byte for byte in anna's profile.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/wizard_codes.h"
#include "engine/app_list.h"
#include "engine/pc_info.h"
#include "engine/rules_file.h"
#include "engine/usmt_driver.h"
#include "framework/handles.h"
#include "resources/resource.h"
#include "wizard_session.h"

namespace {

using gui::WizardSession;

constexpr wchar_t kStick[] = L"E:\\";
constexpr wchar_t kStore[] = L"E:\\JXQ";
constexpr wchar_t kProgram[] = L"C:\\TessaroUsb";
constexpr wchar_t kMaker[] = L"C:\\TessaroStoreMaker";     // where the store is made
constexpr wchar_t kOriginals[] = L"C:\\i12-originals";     // the captured files, kept to compare
constexpr int kAccountList0 = 1163, kAccountLabel0 = 1123;

struct SourceFile {
    const wchar_t* relative;  // below the profile
    uint32_t size;
    uint32_t seed;
};
const SourceFile kFiles[] = {
    {L"Documents\\Reports\\q1.bin", 3u << 20, 7},
    {L"Documents\\photo.bin", 2u << 20, 11},
    {L"Desktop\\note.txt", 1200, 13},
};

void MakeFolders(const std::wstring& path) {
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == L'\\') ::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
}

std::string Noise(uint32_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

void DeleteTree(const std::wstring& path) {
    std::wstring from = path + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

std::wstring ProfilesFolder() {
    wchar_t profile[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    std::wstring p = profile;
    return p.substr(0, p.rfind(L'\\'));
}

// The old PC's side, as its wizard leaves the stick: the store made by scanstate from bob's
// profile, PCInfo.txt, Applist.ini and the rules file in E:\JXQ. Returns the number of files.
int MakeStoreOnStick(const wchar_t* language) {
    DeleteTree(kStore);
    const std::wstring bob = ProfilesFolder() + L"\\bob";
    DeleteTree(bob);
    for (const SourceFile& f : kFiles) {
        std::wstring original = std::wstring(kOriginals) + L"\\" + f.relative;
        std::wstring inProfile = bob + L"\\" + f.relative;
        MakeFolders(original.substr(0, original.rfind(L'\\')));
        MakeFolders(inProfile.substr(0, inProfile.rfind(L'\\')));
        gui::WriteFileBytes(original, Noise(f.size, f.seed));
        ::CopyFileW(original.c_str(), inProfile.c_str(), FALSE);
    }

    gui::InstallProgram(kMaker);
    const std::wstring tools = std::wstring(kMaker) + L"\\x64";
    const std::wstring rules = tools + L"\\MigCustom.xml";
    ::CopyFileW((std::wstring(kMaker) + L"\\MigCustom.xml").c_str(), rules.c_str(), FALSE);
    {
        fw::CComInit com(COINIT_APARTMENTTHREADED);
        fw::CComPtr<IXMLDOMDocument> doc;
        CreateRulesDocument(&doc);
        LoadRules(rules, doc.get());
        AddPatternRule(kRuleFolder, bob + L"\\Documents", doc.get());
        AddPatternRule(kRuleFolder, bob + L"\\Desktop", doc.get());
        SaveRules(rules, doc.get());
    }
    MakeFolders(kStore);
    UsmtDriver driver;
    BuildScanCommand(driver, kStore, kMaker);
    ::SetCurrentDirectoryW(tools.c_str());
    RunCommand(driver.commandLine);
    ::SetCurrentDirectoryW(kMaker);
    if (ReadScanResult(kMaker) != 0) return -1;
    const int count = CountListedFiles(kMaker);

    const std::wstring info = std::wstring(kStore) + L"\\PCInfo.txt";
    SystemInfo old{3, 48, 8, static_cast<LANGID>(_wtoi(language))};
    WriteOsSection(old, info);
    ::WritePrivateProfileStringW(L"ACCOUNT", L"ACCOUNT1", L"OLDPC,bob,Bob Smith", info.c_str());
    WriteFileCount(count, true, info);
    WriteAppList(L"Office Suite\r\nPhoto Editor\r\nZip Tool\r\n", kStore);
    ::CopyFileW(rules.c_str(), (std::wstring(kStore) + L"\\migCustom.xml").c_str(), FALSE);
    DeleteTree(bob);  // the new PC has no bob: the data can only come from the store
    return count;
}

uint64_t CapturedBytes() {
    uint64_t total = 0;
    for (const SourceFile& f : kFiles) total += f.size;
    return total;
}

// Chooses an item of the account list with real clicks: open the list, click the item.
void ChooseListItem(HWND comboEx, int index) {
    HWND combo = reinterpret_cast<HWND>(::SendMessageW(comboEx, CBEM_GETCOMBOCONTROL, 0, 0));
    gui::Click(combo ? combo : comboEx);
    // The dropped list is a window of its own (class ComboLBox) on top of the wizard.
    HWND dropped = nullptr;
    for (int i = 0; i < 20 && !dropped; ++i, ::Sleep(100))
        for (HWND top : gui::TopWindows(0)) {
            wchar_t cls[32] = {};
            ::GetClassNameW(top, cls, 32);
            if (::lstrcmpiW(cls, L"ComboLBox") == 0) dropped = top;
        }
    ASSERT_TRUE(dropped) << "the list did not open";
    RECT listRect{};
    ::GetWindowRect(dropped, &listRect);
    gui::Screenshot(L"usb-receive-account-list-open");
    const int itemHeight = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    const int y = listRect.top + 1 + index * itemHeight + itemHeight / 2;
    gui::ClickAt((listRect.left + listRect.right) / 2, y);
}

// An edit field's text in another process (GetWindowText reads only captions there).
std::wstring FieldText(HWND field) {
    wchar_t text[128] = {};
    ::SendMessageW(field, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
    return text;
}

int WaitForPage(WizardSession& w, int page, DWORD ms) {
    for (DWORD waited = 0; waited < ms && w.Page() != page; waited += 200) ::Sleep(200);
    return w.Page();
}

// To the account page: receiving PC, USB drive, Next. The Next click is a plain click: a box
// that comes up is the scenario's to answer.
void ToAccountStep(WizardSession& w) {
    ASSERT_TRUE(w.started());
    w.Next();
    ASSERT_EQ(w.Page(), gui::kTypePage);
    w.ChooseType(false, true);
    gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
}

TEST(UsbReceive, StoreFromAnotherInterfaceLanguageIsRefused) {
    ASSERT_GT(MakeStoreOnStick(L"1049"), 0) << "the stand-in scanstate made no store";
    const std::wstring anna = ProfilesFolder() + L"\\anna";
    DeleteTree(anna);
    WizardSession w(L"", kProgram);
    ToAccountStep(w);
    HWND box = w.WaitBox();
    ASSERT_TRUE(box) << "the language message";
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_BODY)), L"Both PCs must use the same display language.");
    gui::Screenshot(L"usb-receive-language-refused");
    w.Answer(false);
    EXPECT_TRUE(w.Ended()) << "the wizard closes";
    EXPECT_EQ(::GetFileAttributesW(anna.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing applied";
    EXPECT_EQ(::GetFileAttributesW((std::wstring(kProgram) + L"\\progress_load.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(UsbReceive, StoreOnTheStickIsAppliedToANewAccount) {
    const int count = MakeStoreOnStick(L"1033");
    ASSERT_GT(count, 0) << "the stand-in scanstate made no store";
    const std::wstring anna = ProfilesFolder() + L"\\anna";
    DeleteTree(anna);

    WizardSession w(L"", kProgram);
    ToAccountStep(w);
    ASSERT_EQ(WaitForPage(w, gui::kAccountPage, 10000), gui::kAccountPage);
    HWND page = w.Control(gui::kAccountPage);
    EXPECT_EQ(gui::Text(::GetDlgItem(page, kAccountLabel0)), L"Bob Smith");
    EXPECT_FALSE(gui::Visible(::GetDlgItem(page, kAccountLabel0 + 1))) << "one account of the old PC: one row";
    HWND list = ::GetDlgItem(page, kAccountList0);
    const int items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    ASSERT_GE(items, 3) << "prompt, (local accounts), EXCLUDE, CREATE";
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << "no local bob: the prompt";
    EXPECT_EQ(::GetFileAttributesW((std::wstring(kProgram) + L"\\Applist.ini").c_str()) != INVALID_FILE_ATTRIBUTES, true)
        << "the application list came from the stick";
    gui::Screenshot(L"usb-receive-account-page");

    // CREATE: the name box proposes the old display name; the user types anna.
    ChooseListItem(list, items - 1);
    HWND nameBox = w.WaitBox();
    ASSERT_TRUE(nameBox) << "the new account's name box";
    HWND nameField = gui::FindControl(nameBox, IDC_MSG_NAME);
    EXPECT_EQ(FieldText(nameField), L"Bob Smith") << "the old display name is proposed";
    ::SetForegroundWindow(nameBox);
    ::SetFocus(nameField);
    for (WORD key : {'A', 'N', 'N', 'A'}) gui::PressKey(key);
    EXPECT_EQ(FieldText(nameField), L"anna");
    gui::Screenshot(L"usb-receive-new-account");
    w.Answer(true);
    for (int i = 0; i < 50 && ::SendMessageW(list, CB_GETCOUNT, 0, 0) == items; ++i) ::Sleep(100);
    ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), items + 1) << "anna joins every list";
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), items - 2) << "anna, before EXCLUDE, is chosen";
    gui::Screenshot(L"usb-receive-account-mapped");

    w.Next();
    // A small store applies in moments: the run page may already have made way for the end page.
    ASSERT_TRUE(w.Page() == gui::kUsbRunPage || w.Page() == gui::kCompletePage) << w.Page();
    gui::Screenshot(L"usb-receive-run-page");
    ASSERT_EQ(WaitForPage(w, gui::kCompletePage, 120000), gui::kCompletePage) << "loadstate ended";
    HWND complete = w.Control(gui::kCompletePage);
    EXPECT_EQ(gui::Text(::GetDlgItem(complete, 1146)), std::to_wstring(count) + L" files");
    wchar_t size[32];
    std::swprintf(size, 32, L"%d.00 MB", static_cast<int>(CapturedBytes() >> 20));
    EXPECT_EQ(gui::Text(::GetDlgItem(complete, 1147)), size);
    std::wstring elapsed = gui::Text(::GetDlgItem(complete, 1148));
    EXPECT_TRUE(elapsed.size() == 8 && elapsed[2] == L':' && elapsed[5] == L':') << std::string(elapsed.begin(), elapsed.end());
    EXPECT_EQ(gui::Text(::GetDlgItem(complete, 1246)), L"USB drive");
    EXPECT_TRUE(gui::Visible(::GetDlgItem(complete, 1160))) << "no failure text";
    EXPECT_NE(w.RecordedCommands().find(L"schtasks.exe  /create /XML \"" + std::wstring(kProgram) +
                                        L"\\Tessaro_64.xml\" /tn \"Tessaro\""),
              std::wstring::npos)
        << "the resume task of a 64-bit PC";
    gui::Screenshot(L"usb-receive-complete-page");

    for (const SourceFile& f : kFiles) {
        std::string applied = gui::ReadFileBytes(anna + L"\\" + f.relative);
        EXPECT_EQ(applied.size(), f.size) << std::string(f.relative, f.relative + wcslen(f.relative));
        EXPECT_TRUE(applied == gui::ReadFileBytes(std::wstring(kOriginals) + L"\\" + f.relative)) << "byte for byte";
    }

    w.Next();
    ASSERT_TRUE(w.WaitBox()) << "the restart question";
    w.Answer(false);
    ASSERT_TRUE(w.Ended());

    // After the restart the task starts the wizard on its configuration page.
    WizardSession config(L"/config", kProgram);
    ASSERT_TRUE(config.started());
    ASSERT_EQ(config.Page(), gui::kConfigurationPage);
    EXPECT_NE(config.RecordedCommands().find(L"/cschtasks /Delete /tn \"Tessaro\" /F"), std::wstring::npos);
    gui::Screenshot(L"usb-receive-configuration");
    gui::Click(::GetDlgItem(config.Control(gui::kConfigurationPage), 1180));
    HWND apps = gui::WaitWindowWithControl(config.process().id(), 1212);
    ASSERT_TRUE(apps);
    EXPECT_EQ(::SendMessageW(gui::FindControl(apps, 1212), LVM_GETITEMCOUNT, 0, 0), 3) << "the old PC's applications";
    gui::Screenshot(L"usb-receive-application-list");
    gui::Click(gui::FindControl(apps, 1211));
    config.Next();
    EXPECT_TRUE(config.Ended());
}

// An account name from the other PC's information file that would change loadstate's
// command line is refused with a message and never handed on.
TEST(UsbReceive, AccountNameThatCouldChangeTheCommandLineIsRefused) {
    ASSERT_GT(MakeStoreOnStick(L"1033"), 0);
    ::WritePrivateProfileStringW(L"ACCOUNT", L"ACCOUNT1", L"OLDPC,bob\" /ue:*\\*,Bob Smith",
                                 (std::wstring(kStore) + L"\\PCInfo.txt").c_str());
    WizardSession w(L"", kProgram);
    ToAccountStep(w);
    ASSERT_EQ(WaitForPage(w, gui::kAccountPage, 10000), gui::kAccountPage);
    HWND list = ::GetDlgItem(w.Control(gui::kAccountPage), kAccountList0);
    const int items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    ChooseListItem(list, items - 2);  // EXCLUDE
    HWND box = w.WaitBox();
    ASSERT_TRUE(box) << "the refusal";
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_HEADING)), L"This account name cannot be used.");
    EXPECT_NE(gui::Text(gui::FindControl(box, IDC_MSG_BODY)).find(L"OLDPC\\bob\" /ue:*\\*"), std::wstring::npos);
    gui::Screenshot(L"usb-receive-account-name-refused");
    w.Answer(false);
    for (int i = 0; i < 30 && ::SendMessageW(list, CB_GETCURSEL, 0, 0) != 0; ++i) ::Sleep(100);
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 0) << "the row is back on the prompt";
    w.Close();
    ASSERT_TRUE(w.WaitBox());
    w.Answer(true);
    EXPECT_TRUE(w.Ended());
}

// The sending side on the same stick: the USB drive page lists E: as a button, the chosen
// drive gets the capture in JXQ, and the end page leaves the information files beside it.
TEST(UsbReceive, SendingPcWritesTheStoreAndItsFilesToTheStick) {
    DeleteTree(kStore);
    WizardSession w(L"", L"C:\\TessaroUsbSend");
    ASSERT_TRUE(w.started());
    w.Next();
    w.ChooseType(true, true);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    w.Post(WM_ENABLEBUTTONS, 1, 1);  // the data page's count is not this scenario's subject
    w.Next();
    ASSERT_EQ(w.Page(), gui::kUsbDrivePage);
    HWND page = w.Control(gui::kUsbDrivePage);
    HWND drive = ::GetDlgItem(page, 1015);
    for (int i = 0; i < 30 && !gui::Visible(drive); ++i) ::Sleep(100);
    ASSERT_TRUE(gui::Visible(drive)) << "the stick is listed";
    EXPECT_FALSE(gui::Visible(::GetDlgItem(page, 1099))) << "one USB drive: one button (B: is a fixed disk)";
    EXPECT_NE(gui::Text(drive).find(L"(E:)"), std::wstring::npos) << "the shell's drive name ends in (E:)";
    EXPECT_FALSE(gui::Visible(::GetDlgItem(page, 1104)));
    EXPECT_FALSE(w.NextEnabled()) << "Next waits for a drive";
    gui::Screenshot(L"usb-send-drive-page");
    gui::Click(drive);
    EXPECT_TRUE(w.NextEnabled());
    gui::Screenshot(L"usb-send-drive-chosen");
    w.Next();
    ASSERT_EQ(WaitForPage(w, gui::kFinishPage, 120000), gui::kFinishPage) << "scanstate ended";
    HWND finish = w.Control(gui::kFinishPage);
    gui::Screenshot(L"usb-send-finish-page");
    EXPECT_EQ(gui::Text(::GetDlgItem(finish, 1246)), L"USB drive");
    EXPECT_TRUE(gui::Visible(::GetDlgItem(finish, 1227))) << "the install link after a USB run";
    EXPECT_TRUE(gui::Visible(::GetDlgItem(finish, 1145))) << "no failure text";
    EXPECT_NE(::GetFileAttributesW((std::wstring(kStore) + L"\\USMT\\USMT.MIG").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the store is on the stick";
    EXPECT_EQ(gui::ReadFileBytes(std::wstring(kStore) + L"\\PCInfo.txt"), gui::ReadFileBytes(L"C:\\TessaroUsbSend\\PCInfo.txt"));
    EXPECT_FALSE(gui::ReadFileBytes(std::wstring(kStore) + L"\\Applist.ini").empty());
    EXPECT_EQ(gui::ReadFileBytes(std::wstring(kStore) + L"\\migCustom.xml"), gui::ReadFileBytes(L"C:\\TessaroUsbSend\\x64\\MigCustom.xml"));
    EXPECT_NE(gui::ProfileValue(std::wstring(kStore) + L"\\PCInfo.txt", L"SCAN", L"FILESNUM"), L"");
    w.Next();
    EXPECT_TRUE(w.Ended());
}

}  // namespace
