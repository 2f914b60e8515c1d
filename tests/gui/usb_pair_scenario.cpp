// A USB migration on two PCs that share one stick (drive E: of both is the same folder), the
// steps of tests/e2e/usb_pair.sh: UsbPairSend.* runs on the old PC i12send, whose account holds
// the data set the script made; then UsbPairReceive.* runs on the new PC i12recv. The script
// hands over what the capture must take: TESSARO_PAIR_FILES (files of the chosen categories)
// and TESSARO_PAIR_MB (their whole megabytes); without them the steps are skipped.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "resources/resource.h"
#include "wizard/wizard_codes.h"
#include "wizard_session.h"

namespace {

using gui::WaitUntil;
using gui::WizardSession;

constexpr wchar_t kProgram[] = L"C:\\TessaroUsbPair";
constexpr wchar_t kStore[] = L"E:\\JXQ";
constexpr int kVideoCheck = 1208, kFileCount = 1097;
constexpr int kAccountList0 = 1163, kAccountLabel0 = 1123;
constexpr int kApplicationListLink = 1180, kApplicationList = 1212, kApplicationListClose = 1211;

struct Expected {
    int files = 0;
    int megabytes = 0;
    bool known = false;
};

Expected ExpectedFigures() {
    Expected e;
    const char* files = std::getenv("TESSARO_PAIR_FILES");
    const char* mb = std::getenv("TESSARO_PAIR_MB");
    if (files && mb) e = {std::atoi(files), std::atoi(mb), true};
    return e;
}

std::wstring FilesText(int files) { return std::to_wstring(files) + L" files"; }
std::wstring SizeText(int megabytes) { return std::to_wstring(megabytes) + L".00 MB"; }

void Shot(const std::wstring& name, DWORD settleMs = 200) { gui::Screenshot(L"usb-pair-" + name, settleMs); }

// The figures of an end page after a good USB run: its three values (files, size, time, ids
// from firstValue on) and its first explanation line, which a failure text would replace.
void ExpectGoodUsbResult(HWND endPage, int firstValue, int firstLine, const Expected& expected) {
    EXPECT_EQ(gui::Text(::GetDlgItem(endPage, firstValue)), FilesText(expected.files));
    EXPECT_EQ(gui::Text(::GetDlgItem(endPage, firstValue + 1)), SizeText(expected.megabytes));
    const std::wstring elapsed = gui::Text(::GetDlgItem(endPage, firstValue + 2));
    EXPECT_TRUE(elapsed.size() == 8 && elapsed[2] == L':' && elapsed[5] == L':');
    EXPECT_EQ(gui::Text(::GetDlgItem(endPage, 1246)), L"USB drive");
    EXPECT_TRUE(gui::Visible(::GetDlgItem(endPage, firstLine))) << "no failure text";
}

// The user closes the wizard before a run and confirms it.
void QuitWizard(WizardSession& w) {
    w.Close();
    ASSERT_TRUE(w.WaitBox()) << "the question whether to quit";
    w.Answer(true);
    EXPECT_TRUE(w.Ended());
}

// Next on the page before a USB run. A small store is written or applied within a second or
// so: the run page is photographed the moment it shows. The end page follows.
void NextIntoTheRun(WizardSession& w, int endPage, const std::wstring& shot) {
    gui::ClickAt(::GetDlgItem(w.window(), IDC_NEXT), 20, 10, false);
    int page = 0;
    for (int i = 0; i < 300 && (page = w.Page()) != gui::kUsbRunPage && page != endPage; ++i) ::Sleep(10);
    if (page == gui::kUsbRunPage) Shot(shot, 80);
    EXPECT_TRUE(page == gui::kUsbRunPage || page == endPage) << page;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring NewAccountProfile() {
    wchar_t profile[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    std::wstring p = profile;
    return p.substr(0, p.rfind(L'\\')) + L"\\anna";
}

// One byte of a file on the stick changed for the life of the object, and put back after.
class ChangedByte {
public:
    ChangedByte(std::wstring path, size_t offset) : path_(std::move(path)), original_(gui::ReadFileBytes(path_)) {
        if (offset >= original_.size()) return;
        std::string changed = original_;
        changed[offset] = static_cast<char>(changed[offset] ^ 0x5A);
        done_ = gui::WriteFileBytes(path_, changed);
    }
    ~ChangedByte() {
        if (done_) gui::WriteFileBytes(path_, original_);
    }
    bool done() const { return done_; }

private:
    std::wstring path_;
    std::string original_;
    bool done_ = false;
};

// The stick's PCInfo.txt with one value changed for the life of the object.
class ChangedInfo {
public:
    ChangedInfo(const wchar_t* section, const wchar_t* key, const wchar_t* value)
        : path_(std::wstring(kStore) + L"\\PCInfo.txt"), original_(gui::ReadFileBytes(path_)) {
        ::WritePrivateProfileStringW(section, key, value, path_.c_str());
    }
    ~ChangedInfo() { gui::WriteFileBytes(path_, original_); }
    bool stickReady() const { return !original_.empty(); }

private:
    std::wstring path_;
    std::string original_;
};

// The new PC up to the account page: intro, receiving PC and USB drive, Next. The last click
// is a plain one: a box that comes up is the test's to answer.
void ToAccountStep(WizardSession& w, const wchar_t* shots = nullptr) {
    ASSERT_TRUE(w.started());
    ASSERT_EQ(w.Page(), gui::kIntroPage);
    if (shots) Shot(std::wstring(shots) + L"-1-intro");
    w.Next();
    ASSERT_EQ(w.Page(), gui::kTypePage);
    w.ChooseType(false, true);
    if (shots) Shot(std::wstring(shots) + L"-2-type");
    gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
}

// CREATE in the first row: the name box proposes the old display name; the user types anna.
void CreateAnna(WizardSession& w, HWND list, const wchar_t* shots = nullptr) {
    const int items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    ASSERT_TRUE(gui::ChooseComboItem(list, items - 1, [&] {
        if (shots) Shot((std::wstring(shots) + L"-4-account-list").c_str());
    })) << "the list did not open";
    HWND nameBox = w.WaitBox();
    ASSERT_TRUE(nameBox) << "the new account's name box";
    HWND nameField = gui::FindControl(nameBox, IDC_MSG_NAME);
    EXPECT_EQ(gui::FieldText(nameField), gui::Text(::GetDlgItem(w.Control(gui::kAccountPage), kAccountLabel0)))
        << "the old display name is proposed";
    ::SetForegroundWindow(nameBox);
    ::SetFocus(nameField);
    for (WORD key : {'A', 'N', 'N', 'A'}) gui::PressKey(key);
    EXPECT_EQ(gui::FieldText(nameField), L"anna");
    if (shots) Shot(std::wstring(shots) + L"-5-new-account");
    w.Answer(true);
    ASSERT_TRUE(WaitUntil([&] { return ::SendMessageW(list, CB_GETCOUNT, 0, 0) == items + 1; }, 5000))
        << "anna joins every list";
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), items - 2) << "anna, before EXCLUDE, is chosen";
}

}  // namespace

// ---- the old PC ----

TEST(UsbPairSend, TheOldPcWritesItsDataToTheStick) {
    const Expected expected = ExpectedFigures();
    if (!expected.known) GTEST_SKIP() << "a step of tests/e2e/usb_pair.sh";
    WizardSession w(L"", kProgram);
    ASSERT_TRUE(w.started());
    ASSERT_EQ(w.Page(), gui::kIntroPage);
    Shot(L"send-1-intro");
    w.Next();
    ASSERT_EQ(w.Page(), gui::kTypePage);
    w.ChooseType(true, true);
    EXPECT_TRUE(w.NextEnabled());
    Shot(L"send-2-type");

    // The data page: this account with all its categories; the user leaves the videos out.
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    HWND page = w.Control(gui::kDataPage);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000)) << "the first count ends";
    HWND videos = ::GetDlgItem(page, kVideoCheck);
    ASSERT_TRUE(gui::Visible(videos));
    ASSERT_EQ(::SendMessageW(videos, BM_GETCHECK, 0, 0), BST_CHECKED);
    gui::Click(videos);
    EXPECT_EQ(::SendMessageW(videos, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    const std::wstring counted = L": " + FilesText(expected.files);
    EXPECT_TRUE(WaitUntil([&] { return w.NextEnabled() && gui::Text(::GetDlgItem(page, kFileCount)) == counted; }, 30000))
        << "the count of the chosen files: " << std::string(counted.begin(), counted.end());
    Shot(L"send-3-data");

    // The USB drive page: the stick is the one USB drive (B: is a fixed disk).
    w.Next();
    ASSERT_EQ(w.Page(), gui::kUsbDrivePage);
    HWND drivePage = w.Control(gui::kUsbDrivePage);
    HWND drive = ::GetDlgItem(drivePage, 1015);
    ASSERT_TRUE(WaitUntil([&] { return gui::Visible(drive); }, 5000)) << "the stick is listed";
    EXPECT_NE(gui::Text(drive).find(L"(E:)"), std::wstring::npos);
    EXPECT_TRUE(gui::Enabled(drive)) << "room enough on the stick";
    EXPECT_FALSE(gui::Visible(::GetDlgItem(drivePage, 1099))) << "one USB drive";
    EXPECT_FALSE(w.NextEnabled()) << "Next waits for a drive";
    gui::Click(drive);
    EXPECT_TRUE(w.NextEnabled());
    Shot(L"send-4-drive");

    // The run page while scanstate writes the store into E:\JXQ, then the end page.
    NextIntoTheRun(w, gui::kFinishPage, L"send-5-run");
    ASSERT_EQ(w.WaitPage(gui::kFinishPage, 120000), gui::kFinishPage) << "scanstate ended";
    HWND finish = w.Control(gui::kFinishPage);
    ExpectGoodUsbResult(finish, 1142, 1145, expected);
    EXPECT_TRUE(gui::Visible(::GetDlgItem(finish, 1227))) << "the install link after a USB run";
    Shot(L"send-6-finish");

    // The end page has left the information files beside the store.
    const std::wstring program = kProgram, store = kStore;
    EXPECT_TRUE(Exists(store + L"\\USMT\\USMT.MIG"));
    EXPECT_EQ(gui::ReadFileBytes(store + L"\\PCInfo.txt"), gui::ReadFileBytes(program + L"\\PCInfo.txt"));
    EXPECT_EQ(gui::ReadFileBytes(store + L"\\Applist.ini"), gui::ReadFileBytes(program + L"\\Applist.ini"));
    EXPECT_EQ(gui::ReadFileBytes(store + L"\\migCustom.xml"), gui::ReadFileBytes(program + L"\\x64\\MigCustom.xml"));
    w.Next();
    EXPECT_TRUE(w.Ended());
}

// ---- the new PC ----

// Before the old PC has written anything the stick holds no store: the new PC says so and
// stays where it is.
TEST(UsbPairReceive, StickWithoutStoreIsReported) {
    if (!ExpectedFigures().known) GTEST_SKIP() << "a step of tests/e2e/usb_pair.sh";
    ASSERT_FALSE(Exists(std::wstring(kStore) + L"\\PCInfo.txt")) << "an empty stick";
    WizardSession w(L"", kProgram);
    ToAccountStep(w);
    HWND box = w.WaitBox();
    ASSERT_TRUE(box) << "the message about the stick";
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_HEADING)), L"No USB drive with the data of the old PC was found.");
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_BODY)),
              L"Connect the USB drive that Tessaro wrote to on the old PC, then try again.");
    Shot(L"recv-no-store");
    w.Answer(false);
    EXPECT_TRUE(WaitUntil([&] { return w.WaitBox(0) == nullptr; }, 3000));
    EXPECT_EQ(w.Page(), gui::kTypePage) << "the wizard stays on the type page";
    QuitWizard(w);
}

TEST(UsbPairReceive, StoreFromAnotherInterfaceLanguageIsRefused) {
    if (!ExpectedFigures().known) GTEST_SKIP() << "a step of tests/e2e/usb_pair.sh";
    ChangedInfo russian(L"OS", L"LANG", L"1049");
    ASSERT_TRUE(russian.stickReady()) << "the old PC left PCInfo.txt on the stick";
    WizardSession w(L"", kProgram);
    ToAccountStep(w);
    HWND box = w.WaitBox();
    ASSERT_TRUE(box) << "the language message";
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_BODY)), L"Both PCs must use the same display language.");
    Shot(L"recv-language-refused");
    w.Answer(false);
    EXPECT_TRUE(w.Ended()) << "the wizard closes";
    EXPECT_FALSE(Exists(NewAccountProfile())) << "nothing applied";
    EXPECT_FALSE(Exists(std::wstring(kProgram) + L"\\progress_load.txt")) << "loadstate never ran";
}

// An account name from the old PC's information file that would change loadstate's command
// line is refused with a message and never handed on.
TEST(UsbPairReceive, AccountNameThatCouldChangeTheCommandLineIsRefused) {
    if (!ExpectedFigures().known) GTEST_SKIP() << "a step of tests/e2e/usb_pair.sh";
    ChangedInfo injected(L"ACCOUNT", L"ACCOUNT1", L"OLDPC,bob\" /ue:*\\*,Bob Smith");
    ASSERT_TRUE(injected.stickReady());
    WizardSession w(L"", kProgram);
    ToAccountStep(w);
    ASSERT_EQ(w.WaitPage(gui::kAccountPage, 10000), gui::kAccountPage);
    HWND list = ::GetDlgItem(w.Control(gui::kAccountPage), kAccountList0);
    const int items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    ASSERT_TRUE(gui::ChooseComboItem(list, items - 2));  // EXCLUDE
    HWND box = w.WaitBox();
    ASSERT_TRUE(box) << "the refusal";
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_HEADING)), L"This account name cannot be used.");
    EXPECT_NE(gui::Text(gui::FindControl(box, IDC_MSG_BODY)).find(L"OLDPC\\bob\" /ue:*\\*"), std::wstring::npos);
    Shot(L"recv-account-name-refused");
    w.Answer(false);
    EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(list, CB_GETCURSEL, 0, 0) == 0; }, 3000))
        << "the row is back on the prompt";
    QuitWizard(w);
}

// One byte of the store changed on its way between the PCs: loadstate reads the whole store
// before it writes anything, so the run applies nothing and the end page says so.
TEST(UsbPairReceive, DamagedStoreAppliesNothing) {
    if (!ExpectedFigures().known) GTEST_SKIP() << "a step of tests/e2e/usb_pair.sh";
    const std::wstring store = std::wstring(kStore) + L"\\USMT\\USMT.MIG";
    ChangedByte damage(store, gui::ReadFileBytes(store).size() / 2);
    ASSERT_TRUE(damage.done()) << "the store on the stick";
    const std::wstring anna = NewAccountProfile();
    ASSERT_FALSE(Exists(anna));
    WizardSession w(L"", kProgram);
    ToAccountStep(w);
    ASSERT_EQ(w.WaitPage(gui::kAccountPage, 10000), gui::kAccountPage);
    CreateAnna(w, ::GetDlgItem(w.Control(gui::kAccountPage), kAccountList0));
    w.Next();
    ASSERT_EQ(w.WaitPage(gui::kCompletePage, 120000), gui::kCompletePage) << "loadstate ended";
    HWND complete = w.Control(gui::kCompletePage);
    EXPECT_EQ(gui::Text(::GetDlgItem(complete, 1149)), L"The data could not be applied to this PC.");
    EXPECT_FALSE(gui::Visible(::GetDlgItem(complete, 1160)));
    // A failed apply is not presented as complete: its headings say so, and neither a resume
    // task nor a restart question follows.
    const std::wstring lang = std::wstring(kProgram) + L"\\Lang\\LangENG.ini";
    const std::wstring completeText = gui::ProfileValue(lang, L"COMMON", L"COMPLETE");
    for (int heading : {1247, 1248}) {
        EXPECT_EQ(gui::Text(::GetDlgItem(complete, heading)), gui::ProfileValue(lang, L"COMMON", L"FAILED")) << heading;
        EXPECT_NE(gui::Text(::GetDlgItem(complete, heading)), completeText) << heading;
    }
    EXPECT_EQ(gui::Text(::GetDlgItem(complete, 1063)), gui::ProfileValue(lang, L"COMPLETE", L"PAGEDESCFAIL"));
    EXPECT_EQ(w.RecordedCommands().find(L"schtasks"), std::wstring::npos) << "no resume task after a failed apply";
    Shot(L"recv-damaged-store");
    EXPECT_FALSE(Exists(anna)) << "nothing applied";
    EXPECT_TRUE(w.process().Running());
    w.Next();
    EXPECT_TRUE(w.Ended()) << "Next closes the wizard without a restart question";
    EXPECT_EQ(w.RecordedCommands().find(L"shutdown"), std::wstring::npos);
}

TEST(UsbPairReceive, TheNewPcAppliesTheStickToANewAccount) {
    const Expected expected = ExpectedFigures();
    if (!expected.known) GTEST_SKIP() << "a step of tests/e2e/usb_pair.sh";
    const std::wstring program = kProgram, store = kStore;
    const std::wstring anna = NewAccountProfile();
    ASSERT_FALSE(Exists(anna));

    // The account page: the store found on the stick, the old PC's account in the first row.
    WizardSession w(L"", program);
    ToAccountStep(w, L"recv");
    ASSERT_EQ(w.WaitPage(gui::kAccountPage, 10000), gui::kAccountPage);
    HWND page = w.Control(gui::kAccountPage);
    EXPECT_EQ(gui::ReadFileBytes(program + L"\\PCInfo.txt"), gui::ReadFileBytes(store + L"\\PCInfo.txt"))
        << "the old PC's information file came from the stick";
    EXPECT_EQ(gui::ReadFileBytes(program + L"\\Applist.ini"), gui::ReadFileBytes(store + L"\\Applist.ini"));
    std::wstring account1 = gui::ProfileValue(store + L"\\PCInfo.txt", L"ACCOUNT", L"ACCOUNT1");
    // domain,name,full name; an empty full name shows the name.
    const size_t nameStart = account1.find(L',') + 1, nameEnd = account1.find(L',', nameStart);
    std::wstring shown = account1.substr(nameEnd + 1);
    if (shown.empty()) shown = account1.substr(nameStart, nameEnd - nameStart);
    EXPECT_EQ(gui::Text(::GetDlgItem(page, kAccountLabel0)), shown);
    EXPECT_FALSE(gui::Visible(::GetDlgItem(page, kAccountLabel0 + 1))) << "one account of the old PC: one row";
    HWND list = ::GetDlgItem(page, kAccountList0);
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 1) << "the same user name here is preselected";
    Shot(L"recv-3-account");

    // The user moves the account into a new one instead.
    CreateAnna(w, list, L"recv");
    Shot(L"recv-6-account-mapped");

    NextIntoTheRun(w, gui::kCompletePage, L"recv-7-run");
    ASSERT_EQ(w.WaitPage(gui::kCompletePage, 120000), gui::kCompletePage) << "loadstate ended";
    HWND complete = w.Control(gui::kCompletePage);
    ExpectGoodUsbResult(complete, 1146, 1160, expected);
    const std::wstring taskFile = program + L"\\ResumeTask.xml";
    EXPECT_NE(w.RecordedCommands().find(L"schtasks.exe  /create /XML \"" + taskFile + L"\" /tn \"Tessaro\""),
              std::wstring::npos)
        << "the resume task";
    // The task starts this copy of the program (not an installer folder) with "/config".
    const std::string task = gui::ReadFileBytes(taskFile);
    const std::wstring taskText(reinterpret_cast<const wchar_t*>(task.data()), task.size() / sizeof(wchar_t));
    EXPECT_NE(taskText.find(L"<Command>\"" + program + L"\\Tessaro.exe\"</Command>"), std::wstring::npos);
    EXPECT_NE(taskText.find(L"<Arguments>/config</Arguments>"), std::wstring::npos);
    Shot(L"recv-8-complete");

    // Next asks whether to restart; the user answers No and the wizard closes.
    w.Next();
    ASSERT_TRUE(w.WaitBox()) << "the restart question";
    Shot(L"recv-9-restart");
    w.Answer(false);
    ASSERT_TRUE(w.Ended());
    EXPECT_EQ(w.RecordedCommands().find(L"shutdown"), std::wstring::npos) << "no restart";

    // After the restart the task starts the wizard on its configuration page.
    WizardSession config(L"/config", program);
    ASSERT_TRUE(config.started());
    ASSERT_EQ(config.Page(), gui::kConfigurationPage);
    EXPECT_NE(config.RecordedCommands().find(L"/cschtasks /Delete /tn \"Tessaro\" /F"), std::wstring::npos)
        << "the resume task is deleted";
    Shot(L"recv-10-configuration");
    gui::Click(::GetDlgItem(config.Control(gui::kConfigurationPage), kApplicationListLink));
    HWND apps = gui::WaitWindowWithControl(config.process().id(), kApplicationList);
    ASSERT_TRUE(apps);
    EXPECT_EQ(::SendMessageW(gui::FindControl(apps, kApplicationList), LVM_GETITEMCOUNT, 0, 0), 3)
        << "the old PC's applications, without its update";
    Shot(L"recv-11-application-list");
    gui::Click(gui::FindControl(apps, kApplicationListClose));
    config.Next();
    EXPECT_TRUE(config.Ended());
}
