/*
 * Lays out and updates the progress page that both network-run pages share. OnInitDialog places,
 * fills and colours each text from one table; WindowProc routes the progress messages to the
 * percent, remaining-time and field-visibility handlers. The busy animation is started on its own
 * thread and stopped with that thread's handle released. The m_sending flag, fixed by the derived
 * page, decides the title, the line height, which ids carry the method and state texts, whether
 * the time fields exist and which percent message is acted on.
 */
#include "pages/run/net_progress_page.h"

#include "framework/thread.h"
#include "services/worker_thread.h"
#include "net/protocol.h"
#include "services/language.h"
#include "wizard/wizard_codes.h"

namespace {

constexpr int kPageDesc = 1063;
constexpr int kStep = 1111;
constexpr int kBubble1 = 1114;
constexpr int kBubble2 = 1115;
constexpr int kMarker1 = 1119;
constexpr int kMarker2 = 1120;
constexpr int kTitle = 1154;
constexpr int kPercent = 1156;
constexpr int kPercentLabel = 1157;
constexpr int kTimeLabel = 1158;  // sending page only
constexpr int kTime = 1159;       // sending page only
constexpr int kAnimation = 1162;
constexpr int kHeadingMark = 1170;
constexpr int kHeading = 1226;
constexpr int kTransport = 1246;
constexpr int kStateValue = 1247;
constexpr UINT kBusyGif = 363;

}  // namespace

// Built from the integer alone with no clamping: 42 gives "42%", and a negative or over-100 value
// is shown as it comes.
std::wstring PercentText(int percent) { return std::to_wstring(percent) + L"%"; }

BOOL CNetProgressPage::OnInitDialog() {
    m_painter.AddImage(381, 0, 0, 790, 469);
    m_painter.AddImage(426, 234, 296, 539, 113);
    AddRunColumnPictures();

    const LANGID lang = Language().langId;
    HFONT normal = MakeFont(-12, FW_NORMAL);
    // Language id 1032 gets the same smaller title size that the role captions of the selection
    // page use for it.
    HFONT title = MakeFont(lang == 1032 ? -12 : -16, FW_BOLD);
    HFONT heading = MakeFont(-24, FW_BOLD);
    const int lineHeight = m_sending ? 40 : 30;
    // On the sending page the ids 1158 and 1159 belong to the time label and time field, so the
    // method and state texts move to 1160 and 1163 there; the receiving page uses 1158 and 1159
    // for them.
    const int transMethod = m_sending ? 1160 : 1158;
    const int state = m_sending ? 1163 : 1159;

    Place(kMarker1, 253, 313, 3, 3);
    Place(kMarker2, 253, 343, 3, 3);
    Place(kHeadingMark, 42, 152, 3, 15);

    struct Item {
        int id;
        const wchar_t* section;
        const wchar_t* key;
        int x, y, w, h;
        COLORREF color;
        HFONT font;
    };
    // The transport line and the method line share one rectangle; the method line is hidden right
    // after the loop, so only the transport text shows in that spot.
    const Item items[] = {
        {kTitle, L"COMMON", m_sending ? L"SENDPC" : L"RECEIVEPC", 48, 148, 180, 40, 0x323232, title},
        {kTransport, L"COMMON", L"TNETWORK", 62, 198, 150, lineHeight, 0x4F4F4F, normal},
        {transMethod, L"COMPLETE", L"TITLE_TRANS_METHOD", 62, 198, 150, lineHeight, 0x4F4F4F, normal},
        {state, L"COMPLETE", L"TITLE_STATE", 62, 226, 150, lineHeight, 0x4F4F4F, normal},
        {kHeading, L"COMMON", L"PROGRESS", 41, 268, 180, 100, 0xFFCA65, heading},
        {kPageDesc, L"RUN", L"PAGEDESC", 120, 93, 650, 30, 0x323232, normal},
        {kBubble1, L"RUN", L"BUBBLE1", 263, 308, 490, 30, 0x424242, normal},
        {kBubble2, L"RUN", L"BUBBLE2", 263, 338, 490, 30, 0x424242, normal},
        {kPercentLabel, L"RUN", L"PERCENT", 530, 212, 130, 30, 0x323232, normal},
        {kPercent, L"RUN", L"INITIALIZE", 660, 212, 110, 30, 0x424242, normal},
    };
    for (const Item& item : items) {
        Place(item.id, item.x, item.y, item.w, item.h);
        SetText(item.id, LangText(item.section, item.key), item.font);
        SetStaticColor(item.id, item.color);
    }
    ::ShowWindow(GetDlgItem(transMethod), SW_HIDE);

    // Either below the state caption at x 62, or to its right on the same row at x 103 with the
    // row's height.
    if (StateValueOnOwnLine(lang)) Place(kStateValue, 62, 238, 120, 40);
    else Place(kStateValue, 103, 226, 100, lineHeight);
    SetText(kStateValue, LangText(L"COMMON", L"PROGRESS"), normal);
    SetStaticColor(kStateValue, 0x4F4F4F);

    Place(kStep, 234, 155, 534, 30);
    // The receiving page's step line starts empty and stays so until the first ShowStepText call.
    SetText(kStep, m_sending ? LangText(L"RUN", L"INIT") : L"", normal);
    SetStaticColor(kStep, 0x1E1E1E);

    // Only the sending page has the time pair; it reads 00:00:00 until the first
    // WM_TRANSFERPROGRESS arrives.
    if (m_sending) {
        Place(kTimeLabel, 530, 232, 130, 30);
        SetText(kTimeLabel, LangText(L"RUN", L"TIME"), normal);
        SetStaticColor(kTimeLabel, 0x424242);
        Place(kTime, 660, 232, 110, 30);
        SetText(kTime, L"00:00:00", normal);
        SetStaticColor(kTime, 0x424242);
    }

    m_animation.SubclassDlgItem(kAnimation, m_hWnd);
    // A 6-pixel strip just below the step line, 191 being 155 plus the step line's 30 and a small
    // gap.
    Place(kAnimation, 234, 191, 534, 6);
    return TRUE;
}

bool CNetProgressPage::PreTranslateMessage(MSG* msg) {
    // Enter and Escape never press a button of the page.
    if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return false;
    return CWizardPage::PreTranslateMessage(msg);
}

void CNetProgressPage::StartAnimation() {
    // Draw runs only when the resource loads; a failed load leaves the control as it was.
    if (m_animation.Load(kBusyGif)) m_animation.Draw();
}

void CNetProgressPage::StartAnimationThread() {
    EndWorker(animationThread);
    CNetProgressPage* self = this;
    // Only the page pointer is captured, so the page must outlive the thread; StopAnimation ends
    // it through EndWorker.
    animationThread = fw::StartThread([self]() -> DWORD {
        self->StartAnimation();
        return 0;
    });
}

void CNetProgressPage::StopAnimation() {
    m_animation.Stop();
    HideAnimation();
    EndWorker(animationThread);
}

void CNetProgressPage::HideAnimation() {
    // Does nothing while the control has no window, before OnInitDialog subclassed it.
    if (m_animation.m_hWnd) m_animation.ShowWindow(SW_HIDE);
}

void CNetProgressPage::ShowStepText(const wchar_t* key) { SetText(kStep, LangText(L"RUN", key)); }

void CNetProgressPage::Repaint(int left, int top, int right, int bottom) {
    RECT rc{left, top, right, bottom};
    // FALSE means the background is not erased first, so only this rectangle is redrawn over the
    // painted pictures.
    InvalidateRect(rc, FALSE);
}

LRESULT CNetProgressPage::OnPercent(WPARAM percent, int bottom) {
    // The bottom edge comes from the caller; both percent messages pass 250, which covers the
    // percent field at y 212 plus its 30-pixel height.
    SetText(kPercent, PercentText(static_cast<int>(percent)));
    Repaint(600, 160, 780, bottom);
    return 0;
}

LRESULT CNetProgressPage::OnTransferProgress(WPARAM percent, LPARAM seconds) {
    SetText(kPercent, PercentText(static_cast<int>(percent)));
    // The LPARAM goes through ULONG_PTR before widening so that the value is read as unsigned and
    // never sign-extended into a huge count of seconds.
    SetText(kTime, proto::FormatRemainingTime(static_cast<uint64_t>(static_cast<ULONG_PTR>(seconds))));
    // The rectangle reaches 290 so that it also covers the time field, which sits at y 232 and is
    // 30 pixels high.
    Repaint(600, 160, 780, 290);
    return 0;
}

LRESULT CNetProgressPage::OnShowProgressFields(WPARAM percentPair, LPARAM timePair) {
    // Any non-zero WPARAM shows the percent pair and zero hides it; the time pair is touched only
    // on the sending page, the only page where those controls were set up.
    const int percentShow = percentPair ? SW_SHOW : SW_HIDE;
    ::ShowWindow(GetDlgItem(kPercent), percentShow);
    ::ShowWindow(GetDlgItem(kPercentLabel), percentShow);
    if (m_sending) {
        const int timeShow = timePair ? SW_SHOW : SW_HIDE;
        ::ShowWindow(GetDlgItem(kTime), timeShow);
        ::ShowWindow(GetDlgItem(kTimeLabel), timeShow);
    }
    Repaint(520, 200, 780, 270);
    return 0;
}

LRESULT CNetProgressPage::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TRANSFERPROGRESS:
        // Each progress message is acted on only by the page whose side produces it: transfer
        // progress and scan percent on the sending page, load percent on the receiving page. The
        // other page returns 0 without passing the message on.
        if (m_sending) return OnTransferProgress(wp, lp);
        return 0;
    case WM_SCANPERCENT:
        if (m_sending) return OnPercent(wp, 250);
        return 0;
    case WM_LOADPERCENT:
        if (!m_sending) return OnPercent(wp, 250);
        return 0;
    // Both pages react to this one, and the handler itself checks m_sending before touching the
    // time pair.
    case WM_SHOWPROGRESSFIELDS: return OnShowProgressFields(wp, lp);
    default: break;
    }
    return CWizardPage::WindowProc(msg, wp, lp);
}
