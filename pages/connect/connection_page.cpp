/*
 * Builds the look shared by the two network connection pages and runs their waiting bar. SetupLook
 * lays out the pictures, fonts and left column once per page. StartAnimation runs the bar on a
 * worker thread that also disables Back and Next through a queued request. StopAnimation ends that
 * thread, so each start must be paired with a stop before the page goes away.
 */
#include "pages/connect/connection_page.h"

#include "framework/thread.h"
#include "services/language.h"
#include "services/worker_thread.h"
#include "wizard/message_dlg.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {

constexpr int kTransportTitle = 1158, kStateTitle = 1159, kTransport = 1246, kState = 1247, kReadyLarge = 1226;
constexpr UINT kBusyBarGif = 363;
constexpr COLORREF kColumnColor = RGB(79, 79, 79);
constexpr COLORREF kReadyColor = RGB(101, 202, 255);

}  // namespace

void CConnectionPage::SetupLook() {
    m_painter.AddImage(381, 0, 0, 790, 469);
    m_painter.AddImage(426, 234, 296, 539, 113);
    AddRunColumnPictures();
    // The bold font is 4 pixels smaller for the one language id tested here; both fonts stay in
    // members so the derived pages reuse them for their own texts.
    m_boldFont = MakeFont(Language().langId == 1032 ? -12 : -16, FW_BOLD);
    m_textFont = MakeFont(-12, FW_NORMAL);
    SetText(kTransportTitle, LangText(L"COMPLETE", L"TITLE_TRANS_METHOD"), m_textFont);
    SetText(kStateTitle, LangText(L"COMPLETE", L"TITLE_STATE"), m_textFont);
    SetText(kTransport, LangText(L"COMMON", L"TNETWORK"), m_textFont);
    SetText(kState, LangText(L"COMMON", L"READY"), m_textFont);
    SetText(kReadyLarge, LangText(L"COMMON", L"READY"), m_boldFont);
    for (int id : {kTransportTitle, kStateTitle, kTransport, kState}) SetStaticColor(id, kColumnColor);
    // The left column, as on the other pages of a run: transport and state beside their
    // bullets, the big state below the separator.
    Place(kTransportTitle, 62, 198, 150, 20);
    Place(kTransport, 62, 198, 150, 20);
    Place(kStateTitle, 62, 226, 100, 20);
    Place(kState, 113, 226, 150, 20);
    Place(kReadyLarge, 41, 268, 200, 30);
    // The line under the moving bar ("waiting" or "searching").
    Place(1240, 234, 212, 380, 20);
    // The hint lines inside their box.
    const int markers[3] = {1119, 1120, 1126}, lines[3] = {1114, 1115, 1116};
    for (int i = 0; i < 3; ++i) {
        Place(markers[i], 254, 318 + 25 * i, 3, 3);
        Place(lines[i], 264, 310 + 25 * i, 490, 20);
    }
    SetStaticColor(kReadyLarge, kReadyColor);
}

void CConnectionPage::SetupHeading(int id, const std::wstring& text) {
    Place(1170, 42, 152, 3, 15);  // the mark before it
    Place(id, 48, 148, 180, 40);
    SetText(id, text, m_boldFont);
    SetStaticColor(id, RGB(50, 50, 50));
}

void CConnectionPage::StartAnimation(int animationId) {
    // The control is subclassed only on the first start; later starts reuse it.
    if (!m_animation.m_hWnd) m_animation.SubclassDlgItem(animationId, m_hWnd);
    m_animation.MoveWindow(234, 197, 534, 6, FALSE);
    // Ends a bar still running from an earlier start, so m_animationThread holds one thread handle
    // at a time.
    StopAnimation();
    CConnectionPage* self = this;
    // The thread captures the page pointer, so StopAnimation must run before the page is
    // destroyed; both derived pages call it on WM_DESTROY.
    m_animationThread = fw::StartThread([self, animationId]() -> DWORD {
        self->EnableButtons(false, false, When::kQueued);
        self->Show(animationId, true);
        if (self->m_animation.Load(kBusyBarGif)) self->m_animation.Draw();
        return 0;
    });
}

void CConnectionPage::StopAnimation() {
    m_animation.Stop();
    EndWorker(m_animationThread);
}

void CConnectionPage::ShowTextMessage(const std::wstring& heading) const {
    CMessageDlg box(heading, L"", kMsgInfo);
    // Owned by the top-level wizard window, so the box stays modal over the whole wizard.
    box.DoModal(::GetAncestor(m_hWnd, GA_ROOT));
}

void CConnectionPage::Show(int id, bool show) {
    if (HWND item = GetDlgItem(id)) ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void CConnectionPage::RepaintArea(int left, int top, int right, int bottom) {
    RECT area{left, top, right, bottom};
    ::InvalidateRect(m_hWnd, &area, FALSE);
}
