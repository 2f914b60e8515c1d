// Every page and dialog template of Tessaro.exe loads and holds the controls its code looks up,
// each of the kind the code expects (an owner-drawn button, a check box, a tree...).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "wizard/show_message.h"

namespace {

// Each kind stands for a window class and style test in CheckKind; Text and Animation pass the
// same test.
enum class Kind { Text, Picture, Animation, ImageButton, CheckBox, Edit, Tree, List, Combo };

// Gives the readable name used in failure messages; "?" is reached only for a value outside the
// enumeration.
const char* KindName(Kind k) {
    switch (k) {
    case Kind::Text: return "text static";
    case Kind::Picture: return "bitmap static";
    case Kind::Animation: return "animation static";
    case Kind::ImageButton: return "owner-drawn button";
    case Kind::CheckBox: return "check box";
    case Kind::Edit: return "edit";
    case Kind::Tree: return "tree view";
    case Kind::List: return "report list view";
    case Kind::Combo: return "extended combo box";
    }
    return "?";
}

struct Control {
    int id;
    Kind kind;
};

// name serves only the trace messages; id is the dialog resource loaded from the module.
struct Template {
    const char* name;
    int id;
    bool page;  // a child page on the wizard's frame, else a popup dialog
    // Only the controls the code looks up are listed; other controls in a template go unchecked
    // here, though the second test still checks every child for unique ids and bounds.
    std::vector<Control> controls;
};

using K = Kind;

// The left column shared by the connection, run and end pages.
#define LEFT_COLUMN(P) {P##HEADINGMARK, K::Picture}, {P##TRANSPORT, K::Text}, {P##TRANSMETHOD, K::Text}, \
                       {P##STATE, K::Text}, {P##STATEVALUE, K::Text}, {P##HEADING, K::Text}

// Built once, on the first call, and shared by both tests: 15 templates, 13 of them pages and 2
// popups. LEFT_COLUMN pastes its prefix onto six names, so LEFT_COLUMN(IDC_RUNUSB_) yields
// IDC_RUNUSB_HEADINGMARK through IDC_RUNUSB_HEADING.
const std::vector<Template>& Templates() {
    static const std::vector<Template> all = {
        {"intro", IDD_INTRO, true,
         {{IDC_INTRO_PAGEDESC, K::Text}, {IDC_INTRO_INSTALLDESC, K::Text}, {IDC_INTRO_INSTALLBTN, K::ImageButton},
          {IDC_INTRO_INSTALLLINK, K::Text}}},
        {"migration type", IDD_SELECTMIGRATIONTYPE, true,
         {{IDC_MIGTYPE_PAGEDESC, K::Text}, {IDC_MIGTYPE_TITLE1, K::Text}, {IDC_MIGTYPE_TITLE2, K::Text},
          {IDC_MIGTYPE_MARK1, K::Picture}, {IDC_MIGTYPE_MARK2, K::Picture}, {IDC_MIGTYPE_COLUMNLINE, K::Picture},
          {IDC_MIGTYPE_SENDPC, K::ImageButton}, {IDC_MIGTYPE_RECEIVEPC, K::ImageButton},
          {IDC_MIGTYPE_USB, K::ImageButton}, {IDC_MIGTYPE_NETWORK, K::ImageButton}}},
        {"data selection", IDD_SELECTDATA, true,
         {{IDC_SELDATA_PAGEDESC, K::Text}, {IDC_SELDATA_TITLE, K::Text}, {IDC_SELDATA_BOX, K::Text},
          {IDC_SELDATA_FOLDERCAPTION, K::Text}, {IDC_SELDATA_FILECAPTION, K::Text},
          {IDC_SELDATA_FOLDERCOUNT, K::Text}, {IDC_SELDATA_FILECOUNT, K::Text}, {IDC_SELDATA_TOTALSIZE, K::Text},
          {IDC_SELDATA_ACCOUNT0, K::ImageButton}, {IDC_SELDATA_ACCOUNT1, K::ImageButton},
          {IDC_SELDATA_ACCOUNT2, K::ImageButton}, {IDC_SELDATA_ACCOUNT3, K::ImageButton},
          {IDC_SELDATA_ADVANCED, K::ImageButton}, {IDC_SELDATA_SYSTEM, K::CheckBox},
          {IDC_SELDATA_SYSTEMLABEL, K::Text}, {IDC_SELDATA_CATEGORY0, K::CheckBox},
          {IDC_SELDATA_CATEGORY1, K::CheckBox}, {IDC_SELDATA_CATEGORY2, K::CheckBox},
          {IDC_SELDATA_CATEGORY3, K::CheckBox}, {IDC_SELDATA_CATEGORY4, K::CheckBox},
          {IDC_SELDATA_CATEGORY5, K::CheckBox}, {IDC_SELDATA_CATEGORY6, K::CheckBox},
          {IDC_SELDATA_CATLABEL0, K::Text}, {IDC_SELDATA_CATLABEL1, K::Text}, {IDC_SELDATA_CATLABEL2, K::Text},
          {IDC_SELDATA_CATLABEL3, K::Text}, {IDC_SELDATA_CATLABEL4, K::Text}, {IDC_SELDATA_CATLABEL5, K::Text},
          {IDC_SELDATA_CATLABEL6, K::Text}, {IDC_SELDATA_TREE, K::Tree}}},
        {"USB drive", IDD_SELECTDATASTORE, true,
         {{IDC_DATASTORE_PAGEDESC, K::Text}, {IDC_DATASTORE_TITLE, K::Text}, {IDC_DATASTORE_HEADING, K::Text},
          {IDC_DATASTORE_TRANSPORT, K::Text}, {IDC_DATASTORE_NOUSB1, K::Text}, {IDC_DATASTORE_NOUSB2, K::Text},
          {IDC_DATASTORE_TITLEMARK, K::Picture}, {IDC_DATASTORE_HEADINGMARK, K::Picture},
          {IDC_DATASTORE_DRIVE0, K::ImageButton}, {IDC_DATASTORE_DRIVE1, K::ImageButton},
          {IDC_DATASTORE_DRIVE2, K::ImageButton}, {IDC_DATASTORE_DRIVE3, K::ImageButton},
          {IDC_DATASTORE_DRIVE4, K::ImageButton}, {IDC_DATASTORE_DRIVE5, K::ImageButton}}},
        {"account mapping", IDD_ACCOUNTMAPPING, true,
         {{IDC_ACCMAP_PAGEDESC, K::Text}, {IDC_ACCMAP_TITLE1, K::Text}, {IDC_ACCMAP_TITLE2, K::Text},
          {IDC_ACCMAP_MARK1, K::Picture}, {IDC_ACCMAP_MARK2, K::Picture},
          {IDC_ACCMAP_LABEL0, K::Text}, {IDC_ACCMAP_LABEL1, K::Text}, {IDC_ACCMAP_LABEL2, K::Text},
          {IDC_ACCMAP_LABEL3, K::Text}, {IDC_ACCMAP_LABEL4, K::Text},
          {IDC_ACCMAP_LIST0, K::Combo}, {IDC_ACCMAP_LIST1, K::Combo}, {IDC_ACCMAP_LIST2, K::Combo},
          {IDC_ACCMAP_LIST3, K::Combo}, {IDC_ACCMAP_LIST4, K::Combo}}},
        {"USB run", IDD_RUNMIGRATION, true,
         {LEFT_COLUMN(IDC_RUNUSB_), {IDC_RUNUSB_TITLE, K::Text}, {IDC_RUNUSB_PAGEDESC, K::Text},
          {IDC_RUNUSB_STEP, K::Text}, {IDC_RUNUSB_BUBBLE1, K::Text}, {IDC_RUNUSB_BUBBLE2, K::Text},
          {IDC_RUNUSB_MARKER1, K::Picture}, {IDC_RUNUSB_MARKER2, K::Picture},
          {IDC_RUNUSB_PERCENTLABEL, K::Text}, {IDC_RUNUSB_PERCENT, K::Text}, {IDC_RUNUSB_ANIMATION, K::Animation}}},
        {"network run, receiving PC", IDD_RUNMIGRATIONTARGET, true,
         {LEFT_COLUMN(IDC_RUNTGT_), {IDC_RUNTGT_TITLE, K::Text}, {IDC_RUNTGT_PAGEDESC, K::Text},
          {IDC_RUNTGT_STEP, K::Text}, {IDC_RUNTGT_BUBBLE1, K::Text}, {IDC_RUNTGT_BUBBLE2, K::Text},
          {IDC_RUNTGT_MARKER1, K::Picture}, {IDC_RUNTGT_MARKER2, K::Picture},
          {IDC_RUNTGT_PERCENTLABEL, K::Text}, {IDC_RUNTGT_PERCENT, K::Text}, {IDC_RUNTGT_ANIMATION, K::Animation}}},
        {"network run, sending PC", IDD_RUNMIGRATIONSOURCE, true,
         {LEFT_COLUMN(IDC_RUNSRC_), {IDC_RUNSRC_TITLE, K::Text}, {IDC_RUNSRC_PAGEDESC, K::Text},
          {IDC_RUNSRC_STEP, K::Text}, {IDC_RUNSRC_BUBBLE1, K::Text}, {IDC_RUNSRC_BUBBLE2, K::Text},
          {IDC_RUNSRC_MARKER1, K::Picture}, {IDC_RUNSRC_MARKER2, K::Picture},
          {IDC_RUNSRC_PERCENTLABEL, K::Text}, {IDC_RUNSRC_PERCENT, K::Text}, {IDC_RUNSRC_TIMELABEL, K::Text},
          {IDC_RUNSRC_TIME, K::Text}, {IDC_RUNSRC_ANIMATION, K::Animation}}},
        {"end, sending PC", IDD_FINISH, true,
         {LEFT_COLUMN(IDC_FINISH_), {IDC_FINISH_TITLE, K::Text}, {IDC_FINISH_PAGEDESC, K::Text},
          {IDC_FINISH_RESULTMARK, K::Picture}, {IDC_FINISH_RESULTTITLE, K::Text},
          {IDC_FINISH_FILESLABEL, K::Text}, {IDC_FINISH_FILESSEP, K::Text}, {IDC_FINISH_FILES, K::Text},
          {IDC_FINISH_SIZELABEL, K::Text}, {IDC_FINISH_SIZESEP, K::Text}, {IDC_FINISH_SIZE, K::Text},
          {IDC_FINISH_TIMELABEL, K::Text}, {IDC_FINISH_TIMESEP, K::Text}, {IDC_FINISH_TIME, K::Text},
          {IDC_FINISH_LINE1, K::Text}, {IDC_FINISH_LINE2, K::Text}, {IDC_FINISH_LINE3, K::Text},
          {IDC_FINISH_LINE4, K::Text}, {IDC_FINISH_INSTALLLINK, K::Text}, {IDC_FINISH_INSTALLBTN, K::ImageButton}}},
        {"end, receiving PC", IDD_COMPLETE, true,
         {LEFT_COLUMN(IDC_COMPLETE_), {IDC_COMPLETE_TITLE, K::Text}, {IDC_COMPLETE_PAGEDESC, K::Text},
          {IDC_COMPLETE_RESULTMARK, K::Picture}, {IDC_COMPLETE_RESULTTITLE, K::Text},
          {IDC_COMPLETE_FILESLABEL, K::Text}, {IDC_COMPLETE_FILESSEP, K::Text}, {IDC_COMPLETE_FILES, K::Text},
          {IDC_COMPLETE_SIZELABEL, K::Text}, {IDC_COMPLETE_SIZESEP, K::Text}, {IDC_COMPLETE_SIZE, K::Text},
          {IDC_COMPLETE_TIMELABEL, K::Text}, {IDC_COMPLETE_TIMESEP, K::Text}, {IDC_COMPLETE_TIME, K::Text},
          {IDC_COMPLETE_LINE1, K::Text}, {IDC_COMPLETE_LINE2, K::Text}}},
        {"network wait, sending PC", IDD_NTCONFIG, true,
         {LEFT_COLUMN(IDC_NTCONFIG_), {IDC_NTCONFIG_SENDPC, K::Text}, {IDC_NTCONFIG_PAGEDESC, K::Text},
          {IDC_NTCONFIG_TITLE, K::Text}, {IDC_NTCONFIG_TITLEMARK, K::Picture},
          {IDC_NTCONFIG_BUBBLE1, K::Text}, {IDC_NTCONFIG_BUBBLE2, K::Text}, {IDC_NTCONFIG_BUBBLE3, K::Text},
          {IDC_NTCONFIG_MARKER1, K::Picture}, {IDC_NTCONFIG_MARKER2, K::Picture}, {IDC_NTCONFIG_MARKER3, K::Picture},
          {IDC_NTCONFIG_ADDRESSLIST, K::ImageButton}, {IDC_NTCONFIG_SHOWADDRESS, K::ImageButton},
          {IDC_NTCONFIG_ADDRESS1, K::Text}, {IDC_NTCONFIG_ADDRESS2, K::Text}, {IDC_NTCONFIG_ADDRESS3, K::Text},
          {IDC_NTCONFIG_ADDRESS4, K::Text}, {IDC_NTCONFIG_FRAME1, K::Picture}, {IDC_NTCONFIG_FRAME2, K::Picture},
          {IDC_NTCONFIG_FRAME3, K::Picture}, {IDC_NTCONFIG_FRAME4, K::Picture},
          {IDC_NTCONFIG_ANIMATION, K::Animation}, {IDC_NTCONFIG_WAITDESC, K::Text},
          {IDC_NTCONFIG_KEYLABEL, K::Text}, {IDC_NTCONFIG_KEY, K::Text}}},
        {"network connect, receiving PC", IDD_NTCONFIGTCP, true,
         {LEFT_COLUMN(IDC_NTCONFIGTCP_), {IDC_NTCONFIGTCP_RECEIVEPC, K::Text}, {IDC_NTCONFIGTCP_PAGEDESC, K::Text},
          {IDC_NTCONFIGTCP_TITLE, K::Text}, {IDC_NTCONFIGTCP_TITLEMARK, K::Picture},
          {IDC_NTCONFIGTCP_ADDRESS1, K::Edit}, {IDC_NTCONFIGTCP_ADDRESS2, K::Edit},
          {IDC_NTCONFIGTCP_ADDRESS3, K::Edit}, {IDC_NTCONFIGTCP_ADDRESS4, K::Edit},
          {IDC_NTCONFIGTCP_BUBBLE1, K::Text}, {IDC_NTCONFIGTCP_BUBBLE2, K::Text},
          {IDC_NTCONFIGTCP_MARKER1, K::Picture}, {IDC_NTCONFIGTCP_MARKER2, K::Picture},
          {IDC_NTCONFIGTCP_SEARCHDESC, K::Text}, {IDC_NTCONFIGTCP_ANIMATION, K::Animation},
          {IDC_NTCONFIGTCP_CANCEL, K::ImageButton}, {IDC_NTCONFIGTCP_RETRY, K::ImageButton},
          {IDC_NTCONFIGTCP_KEYLABEL, K::Text}, {IDC_NTCONFIGTCP_KEY, K::Edit}}},
        {"configuration", IDD_CONFIGURATION, true,
         {{IDC_CONFIG_PAGEDESC, K::Text}, {IDC_CONFIG_TITLE, K::Text}, {IDC_CONFIG_HEADINGMARK, K::Picture},
          {IDC_CONFIG_SECTIONMARK, K::Picture}, {IDC_CONFIG_BULLET1, K::Picture}, {IDC_CONFIG_BULLET2, K::Picture},
          {IDC_CONFIG_NETLABEL, K::Text}, {IDC_CONFIG_SECURITYLABEL, K::Text}, {IDC_CONFIG_NOTE, K::Text},
          {IDC_CONFIG_NETSTATUS, K::Text}, {IDC_CONFIG_SECURITY, K::Text},
          {IDC_CONFIG_APPLIST, K::ImageButton}, {IDC_CONFIG_DISPLAY, K::ImageButton},
          {IDC_CONFIG_UPDATE, K::ImageButton}, {IDC_CONFIG_SUPPORT, K::ImageButton},
          {IDC_CONFIG_RECOVERY, K::ImageButton}}},
        {"address list", IDD_IPLIST, false,
         {{IDC_IPLIST_TITLE, K::Text}, {IDC_IPLIST_LIST, K::List}, {IDC_IPLIST_OK, K::ImageButton},
          {IDC_IPLIST_CANCEL, K::ImageButton}}},
        {"application list", IDD_SWLIST, false,
         {{IDC_SWLIST_ICON, K::Picture}, {IDC_SWLIST_DESC, K::Text}, {IDC_SWLIST_LIST, K::List},
          {IDC_SWLIST_SAVE, K::ImageButton}, {IDC_SWLIST_CLOSE, K::ImageButton}}},
    };
    // Returned by reference; the vector lives until the test program exits.
    return all;
}

#undef LEFT_COLUMN

// Empty string when the control is of the kind, else what it is instead.
std::string CheckKind(HWND control, Kind kind) {
    // Class names of 64 characters or more are cut, and then never match the expected name.
    wchar_t cls[64] = {};
    ::GetClassNameW(control, cls, 64);
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    const std::wstring c = cls;
    // Class names are compared without regard to letter case.
    const auto is = [&](const wchar_t* name) { return ::lstrcmpiW(c.c_str(), name) == 0; };
    bool ok = false;
    switch (kind) {
    case Kind::Text:
    // Any Static that is not a bitmap static passes, so text and animation statics are not told
    // apart.
    case Kind::Animation: ok = is(L"Static") && (style & SS_TYPEMASK) != SS_BITMAP; break;
    // The bitmap of the template must have been found and loaded.
    case Kind::Picture:
        ok = is(L"Static") && (style & SS_TYPEMASK) == SS_BITMAP &&
             ::SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        break;
    // BS_TYPEMASK keeps only the button type, so other style bits do not matter; a plain
    // BS_CHECKBOX fails the check box test because it is not the automatic kind.
    case Kind::ImageButton: ok = is(L"Button") && (style & BS_TYPEMASK) == BS_OWNERDRAW; break;
    case Kind::CheckBox: ok = is(L"Button") && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX; break;
    case Kind::Edit: ok = is(L"Edit"); break;
    case Kind::Tree: ok = is(WC_TREEVIEWW); break;
    case Kind::List: ok = is(WC_LISTVIEWW) && (style & LVS_TYPEMASK) == LVS_REPORT; break;
    // The low two bits hold the combo type: 1 simple, 2 drop-down, 3 drop-down list. A drop-down
    // with an edit field gives 2, not 3, and fails.
    case Kind::Combo: ok = is(WC_COMBOBOXEXW) && (style & 3) == CBS_DROPDOWNLIST; break;
    }
    // An empty string means the control passed.
    if (ok) return {};
    // "class " plus at most 63 characters of class name plus ", style 0x" and eight hex digits is
    // at most 87 characters, which fits the 160-byte buffer.
    char what[160];
    ::wsprintfA(what, "class %ls, style 0x%08lX", cls, static_cast<unsigned long>(style));
    return what;
}

// One module and one frame window serve every test of the suite; they are made once before the
// first test and released after the last.
class ResourceTemplates : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The tree view, list view and extended combo box classes must be registered first, or
        // creating a dialog that holds them fails.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES |
                                                  ICC_USEREX_CLASSES};
        ::InitCommonControlsEx(&icc);
        // The executable is looked for in ..\dist relative to the folder GetAppDir returns.
        const std::wstring exe = GetAppDir() + L"\\..\\dist\\Tessaro.exe";
        // Mapped as a data file, the executable only supplies resources and none of its code runs.
        // A failure leaves module_ null, which each test's first assertion reports.
        module_ = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Stands in for the main window: pages are its children.
        frame_ = ::CreateWindowExW(0, L"Static", L"frame", WS_POPUP, 0, 0, 808, 574, nullptr, nullptr, nullptr,
                                   nullptr);
    }
    // The frame is destroyed before the module is freed. Both members are reset so that a later
    // setup starts from null.
    static void TearDownTestSuite() {
        if (frame_) ::DestroyWindow(frame_);
        if (module_) ::FreeLibrary(module_);
        frame_ = nullptr;
        module_ = nullptr;
    }

    // Returns TRUE only for WM_INITDIALOG, which lets the dialog set its default focus, and FALSE
    // for every other message, leaving them to default handling.
    static INT_PTR CALLBACK NoOpProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

    static HMODULE module_;
    static HWND frame_;
};

HMODULE ResourceTemplates::module_ = nullptr;
HWND ResourceTemplates::frame_ = nullptr;

TEST_F(ResourceTemplates, EveryTemplateLoadsWithItsControlsOfTheRightKind) {
    ASSERT_NE(module_, nullptr) << "Tessaro.exe not found beside the tests (build the Tessaro target)";
    ASSERT_NE(frame_, nullptr) << "the frame window could not be created; the tests run on a display";
    for (const Template& t : Templates()) {
        SCOPED_TRACE(std::string(t.name) + " template " + std::to_string(t.id));
        // The module given here also supplies the bitmaps of the dialog's bitmap statics, so a
        // Picture control fails when its bitmap resource is absent from the executable.
        HWND dlg = ::CreateDialogParamW(module_, MAKEINTRESOURCEW(t.id), frame_, NoOpProc, 0);
        // ASSERT stops the whole test at the first template that cannot be created; the error code
        // shows why.
        ASSERT_NE(dlg, nullptr) << "error " << ::GetLastError();

        const LONG style = ::GetWindowLongW(dlg, GWL_STYLE);
        if (t.page) {
            // Created hidden and captionless: the main window shows one page at a time on its frame.
            EXPECT_TRUE(style & WS_CHILD);
            EXPECT_FALSE(style & WS_VISIBLE);
            // WS_CAPTION is two bits, so only a full caption fails; a template with just a border
            // or dialog frame passes.
            EXPECT_FALSE((style & WS_CAPTION) == WS_CAPTION);
        } else {
            EXPECT_TRUE(style & WS_POPUP);
        }

        for (const Control& c : t.controls) {
            HWND control = ::GetDlgItem(dlg, c.id);
            // A missing control is recorded and the loop goes on, so one run reports every absent
            // control of a template.
            if (!control) {
                ADD_FAILURE() << "control " << c.id << " missing";
                continue;
            }
            const std::string wrong = CheckKind(control, c.kind);
            EXPECT_TRUE(wrong.empty()) << "control " << c.id << " should be a " << KindName(c.kind) << ", is "
                                       << wrong;
        }
        ::DestroyWindow(dlg);
    }
}

// GetDlgItem finds only the first of two controls with one id, so the second could never be
// reached; and a control laid outside its page would not be seen before code moves it.
TEST_F(ResourceTemplates, ControlIdsAreUniqueAndControlsLieInsideTheirDialog) {
    ASSERT_NE(module_, nullptr);
    ASSERT_NE(frame_, nullptr) << "the frame window could not be created; the tests run on a display";
    for (const Template& t : Templates()) {
        SCOPED_TRACE(std::string(t.name) + " template " + std::to_string(t.id));
        HWND dlg = ::CreateDialogParamW(module_, MAKEINTRESOURCEW(t.id), frame_, NoOpProc, 0);
        ASSERT_NE(dlg, nullptr);
        // Child rectangles are compared with the client area, not the outer window rectangle.
        RECT client{};
        ::GetClientRect(dlg, &client);
        std::map<int, int> seen;
        // Only direct children of the dialog are visited, in z-order.
        for (HWND child = ::GetWindow(dlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            const int id = ::GetDlgCtrlID(child);
            // Each id is counted as it is met, so the second control sharing an id brings its
            // count to 2 and fails.
            EXPECT_EQ(++seen[id], 1) << "id " << id << " used twice";
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
            // Edges may touch the client area's border: a right edge equal to client.right passes.
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << "control " << id << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
                << " outside " << client.right << " x " << client.bottom;
        }
        ::DestroyWindow(dlg);
    }
}

}  // namespace
