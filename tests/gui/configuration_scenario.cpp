// The wizard started with "/config" after a migration: the configuration page with its
// network status and links, the resume task deleted, and the application list of the old PC
// with its copy in the common application-data folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "resources/resource.h"
#include "wizard_session.h"

namespace {

using gui::WizardSession;

constexpr wchar_t kFolder[] = L"C:\\TessaroConfig";
constexpr int kSwListControl = 1212;

std::string Utf16WithBom(const std::wstring& text) {
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
}

// A list view item's text, read across the process boundary through memory of the wizard's
// own process (the list view does not carry its item records between processes).
std::wstring ItemText(HWND list, int index) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(list, &pid);
    HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return L"";
    const SIZE_T size = sizeof(LVITEMW) + 260 * sizeof(wchar_t);
    auto* remote = static_cast<BYTE*>(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    std::wstring text;
    if (remote) {
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
        item.cchTextMax = 260;
        ::WriteProcessMemory(process, remote, &item, sizeof(item), nullptr);
        ::SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(remote));
        wchar_t buffer[260] = {};
        ::ReadProcessMemory(process, remote + sizeof(LVITEMW), buffer, sizeof(buffer) - sizeof(wchar_t), nullptr);
        text = buffer;
        ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    ::CloseHandle(process);
    return text;
}

TEST(Configuration, StartAfterTheMigrationShowsLinksAndTheApplicationList) {
    const std::string list = Utf16WithBom(L"Office Suite\r\nPhoto Editor\r\nZip Tool\r\n");
    wchar_t common[MAX_PATH] = {};
    ::ExpandEnvironmentStringsW(L"%ALLUSERSPROFILE%\\VelkorTessaro\\Applist.ini", common, MAX_PATH);
    ::DeleteFileW(common);

    WizardSession w(L"/config", kFolder);
    ASSERT_TRUE(w.started());
    ASSERT_EQ(w.Page(), gui::kConfigurationPage);
    gui::WriteFileBytes(std::wstring(kFolder) + L"\\Applist.ini", list);  // as the USB drive or the old PC left it
    HWND page = w.Control(gui::kConfigurationPage);
    // This PC sits in a network namespace of its own: no name resolves, so the status is
    // "no internet" (or "no network" where the system says there is none).
    std::wstring status = gui::Text(::GetDlgItem(page, 1200));
    EXPECT_TRUE(status == L"Connected to a network without Internet access" || status == L"Not connected to a network")
        << std::string(status.begin(), status.end());
    EXPECT_NE(w.RecordedCommands().find(L"cmd.exe  /cschtasks /Delete /tn \"Tessaro\" /F"), std::wstring::npos)
        << "showing the page deletes the resume task";
    for (int id : {1180, 1181, 1182, 1183}) EXPECT_TRUE(gui::Visible(::GetDlgItem(page, id))) << id;
    EXPECT_FALSE(gui::Visible(::GetDlgItem(page, 1184))) << "no recovery tool installed: no fifth link";
    gui::Screenshot(L"configuration-page");

    gui::Click(::GetDlgItem(page, 1181));
    EXPECT_NE(w.RecordedCommands().find(L"rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,2"), std::wstring::npos);

    gui::Click(::GetDlgItem(page, 1180));
    HWND dialog = gui::WaitWindowWithControl(w.process().id(), kSwListControl);
    ASSERT_TRUE(dialog) << "the application list dialog";
    HWND listView = gui::FindControl(dialog, kSwListControl);
    ASSERT_EQ(::SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(listView, 0), L"Office Suite");
    EXPECT_EQ(ItemText(listView, 1), L"Photo Editor");
    EXPECT_EQ(ItemText(listView, 2), L"Zip Tool");
    gui::Screenshot(L"configuration-application-list");
    gui::Click(gui::FindControl(dialog, 1211));  // Close
    for (int i = 0; i < 50 && ::IsWindowVisible(dialog); ++i) ::Sleep(100);
    EXPECT_FALSE(::IsWindow(dialog) && ::IsWindowVisible(dialog));
    EXPECT_EQ(gui::ReadFileBytes(common), list) << "closing leaves a copy in the common folder";

    w.Next();
    EXPECT_TRUE(w.Ended());
}

// How often a text occurs in another.
size_t Occurrences(const std::wstring& text, const std::wstring& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The visible top-level windows of the process that hold a control with this id.
size_t WindowsWithControl(DWORD pid, int controlId) {
    size_t count = 0;
    for (HWND top : gui::TopWindows(pid))
        if (HWND control = gui::FindControl(top, controlId); control && ::IsWindowVisible(control)) ++count;
    return count;
}

// A double click on a link or on a button of the application list is one press: one
// program started, one dialog, one save question.
TEST(Configuration, DoubleClicksArePressedOnce) {
    const std::string list = Utf16WithBom(L"Office Suite\r\n");
    WizardSession w(L"/config", kFolder);
    ASSERT_TRUE(w.started());
    ASSERT_EQ(w.Page(), gui::kConfigurationPage);
    gui::WriteFileBytes(std::wstring(kFolder) + L"\\Applist.ini", list);
    HWND page = w.Control(gui::kConfigurationPage);

    const struct {
        int link;
        const wchar_t* command;
    } links[] = {{1181, L"desk.cpl,,2"}, {1182, L"control update"}, {1183, L"iexplore.exe"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.link);
        const size_t before = Occurrences(w.RecordedCommands(), link.command);
        gui::DoubleClick(::GetDlgItem(page, link.link));
        gui::Settle(800);
        EXPECT_EQ(Occurrences(w.RecordedCommands(), link.command), before + 1) << "one program started";
    }

    gui::DoubleClick(::GetDlgItem(page, 1180));
    HWND dialog = gui::WaitWindowWithControl(w.process().id(), kSwListControl);
    ASSERT_TRUE(dialog) << "the application list dialog";
    gui::Settle(800);
    EXPECT_EQ(WindowsWithControl(w.process().id(), kSwListControl), 1u) << "one application list dialog";

    // Save: one save question; once it is cancelled, no second one follows.
    gui::DoubleClick(gui::FindControl(dialog, 1210));
    HWND save = nullptr;
    gui::WaitUntil([&] {
        for (HWND top : gui::TopWindows(w.process().id()))
            if (top != dialog && top != w.window() && !gui::FindControl(top, kSwListControl)) save = top;
        return save != nullptr;
    }, 10000);
    ASSERT_TRUE(save) << "the save question";
    ::PostMessageW(save, WM_COMMAND, IDCANCEL, 0);
    gui::Settle(1500);
    size_t others = 0;
    for (HWND top : gui::TopWindows(w.process().id()))
        if (top != dialog && top != w.window() && !gui::FindControl(top, kSwListControl)) ++others;
    EXPECT_EQ(others, 0u) << "a second save question followed the first";

    gui::DoubleClick(gui::FindControl(dialog, 1211));  // Close
    gui::Settle(800);
    EXPECT_EQ(WindowsWithControl(w.process().id(), kSwListControl), 0u);
    EXPECT_TRUE(w.process().Running());
    EXPECT_EQ(w.Page(), gui::kConfigurationPage);
}

TEST(Configuration, ApplicationListThatIsNotUtf16OrMissingIsReported) {
    WizardSession w(L"/config", kFolder);
    ASSERT_TRUE(w.started());
    gui::WriteFileBytes(std::wstring(kFolder) + L"\\Applist.ini", "Office Suite\r\nZip Tool\r\n");
    gui::Click(::GetDlgItem(w.Control(gui::kConfigurationPage), 1180));
    HWND box = w.WaitBox();
    ASSERT_TRUE(box) << "a clear message";
    gui::Screenshot(L"configuration-application-list-refused");
    w.Answer(false);
    HWND dialog = gui::WaitWindowWithControl(w.process().id(), kSwListControl);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(::SendMessageW(gui::FindControl(dialog, kSwListControl), LVM_GETITEMCOUNT, 0, 0), 0);
    gui::Click(gui::FindControl(dialog, 1211));
    EXPECT_TRUE(w.process().Running());

    // No list at all: said as clearly, and the dialog still opens empty.
    ::DeleteFileW((std::wstring(kFolder) + L"\\Applist.ini").c_str());
    for (int i = 0; i < 30 && ::IsWindow(dialog) && ::IsWindowVisible(dialog); ++i) ::Sleep(100);
    gui::Click(::GetDlgItem(w.Control(gui::kConfigurationPage), 1180));
    box = w.WaitBox();
    ASSERT_TRUE(box) << "the missing list is reported";
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_BODY)), L"The old PC's list (Applist.ini) was not found in the program folder.");
    w.Answer(false);
    dialog = gui::WaitWindowWithControl(w.process().id(), kSwListControl);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(::SendMessageW(gui::FindControl(dialog, kSwListControl), LVM_GETITEMCOUNT, 0, 0), 0);
    gui::Click(gui::FindControl(dialog, 1211));
    EXPECT_TRUE(w.process().Running());
}

}  // namespace
