// The wizard's main window: a fixed-size skinned dialog that holds the thirteen pages on its
// page frame, the Back, Next and Close buttons, Help and Install, the battery notice and the
// two hidden controllers of a network run. It decides which page follows which on each of
// the four paths and handles the messages with which pages, sockets and controllers drive it;
// the pages reach it only as their host (wizard/wizard_host.h), the controllers only by
// messages. The end of a run is handled in app/end_of_run.cpp.
#pragma once
#include <array>

#include "app/end_of_run.h"
#include "controls/gdip_button.h"
#include "controls/page_painter.h"
#include "controls/y_bitmap_btn.h"
#include "framework/dialog.h"
#include "framework/handles.h"
#include "net/client_control.h"
#include "net/server_control.h"
#include "pages/choose/select_data.h"
#include "pages/choose/select_data_store.h"
#include "pages/connect/nt_config.h"
#include "pages/connect/nt_config_tcp.h"
#include "pages/end/complete_page.h"
#include "pages/end/configuration_page.h"
#include "pages/end/finish_page.h"
#include "pages/run/account_mapping.h"
#include "pages/run/run_migration.h"
#include "pages/run/run_migration_source.h"
#include "pages/run/run_migration_target.h"
#include "pages/start/intro_page.h"
#include "pages/start/select_migration_type.h"
#include "wizard/wizard_codes.h"
#include "wizard/wizard_host.h"

// What UpdateButtons does with Back and Next on a page.
enum class ButtonAction { kUnchanged, kShow, kHide, kEnable, kDisable, kFinishCaption, kConnectCaption };
struct PageButtons {
    ButtonAction back;
    ButtonAction next;
};
PageButtons ButtonsForPage(int page);

// Whether the wizard was started to open the configuration page: "/config" in any case and
// nothing else.
bool IsConfigCommandLine(const std::wstring& arguments);

class CTessaroDlg : public fw::CDialog, public IWizardHost {
public:
    CTessaroDlg();
    ~CTessaroDlg() override;

    // The host of the pages.
    HWND MainWindow() const override { return m_hWnd; }
    const SystemInfo& ThisPc() const override;
    void EnableButtons(bool back, bool next, When when) override;
    void ChangePage(int command, bool usbRun, When when) override;
    void EndRun(int reason, When when) override;

    bool PreTranslateMessage(MSG* msg) override;
    virtual void ShowPage(int index);

    void GoNext();
    void GoBack();
    void UpdateButtons();
    void CheckBattery();

    int currentPage = 0;
    int previousPage = 0;
    int roleCode = 0;
    int transportCode = 0;
    int powerState = 100;
    int batteryWarningOff = 0;

    // The pages, in index order, with their template ids.
    std::array<CWizardPage*, kPageCount> m_pages{};
    std::array<UINT, kPageCount> m_pageTemplates{};

    CIntro m_intro;
    CSelectMigrationType m_selectMigrationType;
    CSelectData m_selectData;
    CSelectDataStore m_selectDataStore;
    CAccountMapping m_accountMapping;
    CRunMigration m_runMigration;
    CRunMigrationSource m_runSource;
    CRunMigrationTarget m_runTarget;
    CFinish m_finish;
    CComplete m_complete;
    CNTConfig m_ntConfig;
    CNTConfigTCP m_ntConfigTcp;
    CConfiguration m_configuration;

    CClientControl m_clientControl;
    CServerControl m_serverControl;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void CreatePages();
    void PlacePageOnFrame(CWizardPage& page);
    void SetNextCaption(const wchar_t* key);
    void RepaintArea(int left, int top, int right, int bottom);
    void WriteRulesFile();
    void ReadMigrationType();
    void CloseWizard() { EndDialog(1); }
    void Deliver(When when, UINT msg, WPARAM wp, LPARAM lp);

    void OnNext();
    void OnBack();
    void OnClose();
    void OnHelp();
    void OnSysCommand(UINT id, LPARAM lp);
    LRESULT OnChangePage(WPARAM command, LPARAM usbRun);
    LRESULT OnProgressStep(WPARAM step, LPARAM result);
    LRESULT OnEnableButtons(WPARAM back, LPARAM next);
    LRESULT OnEndMigration(WPARAM reason, LPARAM subCode);
    LRESULT OnPowerBroadcast(WPARAM event, LPARAM lp);
    void OnDeviceChange(WPARAM event, LPARAM lp);
    void OnDestroy();

    RECT m_frame{};
    controls::CPagePainter m_painter;
    int m_batteryImage = -1;
    fw::CGdiObject<HFONT> m_batteryFont;
    HICON m_icon = nullptr;

    CYBitmapBtn m_back;
    CYBitmapBtn m_next;
    CYBitmapBtn m_close;
    CGdipButton m_help;
    CGdipButton m_install;
};
