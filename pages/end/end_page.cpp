/*
 * Shared layout of the end pages. SetUpLayout places the common pictures, headings and three
 * figure rows from a Layout and keeps that Layout; it must run before ShowFigures, which fills the
 * rows and the transport line. ShowFailure turns a result line into an error message beside the
 * failure sign and sets the flag that LoadFailed reads.
 */
#include "pages/end/end_page.h"

#include "services/language.h"
#include "services/services.h"
#include "wizard/wizard_codes.h"

namespace {
constexpr int kTransportLine = 1246, kStateValue = 1247, kBigHeading = 1248;
constexpr int kResultMark = 1241, kHeadingMark = 1170;
constexpr COLORREF kHeadingColor = 0x323232, kLineColor = 0x4F4F4F, kLabelColor = 0x1E1E1E,
                   kValueColor = 0x767676, kBigHeadingColor = 0xFFCA65;
}  // namespace

// These are the language ids whose figure labels need the separator and value columns 60 pixels
// further right.
bool CEndPage::UsesWideFigures(LANGID id) {
    return LanguageIn(id, {1026, 1031, 1032, 1035, 1038, 1045, 1046, 1049, 1050, 1051, 1055, 1058, 1060, 2070, 2074,
                           3082});
}

void CEndPage::SetUpLayout(const Layout& l) {
    // Kept for ShowFigures, which writes into the value controls named in the layout.
    m_layout = l;
    m_painter.AddImage(381, 0, 0, 790, 469);
    m_painter.AddImage(425, 234, 187, 534, 69);
    AddRunColumnPictures();
    for (int y : {200, 220, 240}) m_painter.AddImage(427, 246, y, 3, 3);
    // The failure sign is added hidden; its index lets ShowFailure show it later.
    m_failureSign = m_painter.AddImage(259, 236, 269, 0, 0, false);
    Place(kResultMark, 234, 152, 3, 15);
    Place(kHeadingMark, 42, 152, 3, 15);

    const LANGID lang = Language().langId;
    m_normalFont = MakeFont(-12, FW_NORMAL);
    HFONT medium = MakeFont(-16, FW_NORMAL);
    HFONT title = MakeFont(lang == 1032 ? -12 : -16, FW_BOLD);
    HFONT heading = MakeFont(-24, FW_BOLD);

    Place(l.description, 120, 93, 650, 30);
    SetText(l.description, LangText(l.section, L"PAGEDESC"), m_normalFont);
    Place(l.title, 48, 148, 180, 40);
    SetText(l.title, LangText(L"COMMON", l.titleKey), title);
    // Example: a heading height of 30 puts the heading at x 241, and any other height puts it at
    // 244.
    Place(l.resultHeading, l.resultHeadingHeight == 30 ? 241 : 244, 146, 98, l.resultHeadingHeight);
    SetText(l.resultHeading, LangText(L"COMPLETE", L"TITLE_CONNECTION_RESULT"), medium);
    Place(l.hiddenLine, 62, 198, 98, 40);
    SetText(l.hiddenLine, LangText(L"COMPLETE", L"TITLE_TRANS_METHOD"), m_normalFont);
    ::ShowWindow(GetDlgItem(l.hiddenLine), SW_HIDE);
    Place(kTransportLine, 62, 198, 150, 40);
    SetText(kTransportLine, LangText(L"COMMON", L"TUSB"), m_normalFont);
    Place(l.stateLine, 62, 226, 100, 40);
    SetText(l.stateLine, LangText(L"COMPLETE", L"TITLE_STATE"), m_normalFont);
    Place(kStateValue, l.stateValueX, 226, 150, 40);
    SetText(kStateValue, LangText(L"COMMON", L"COMPLETE"), m_normalFont);
    Place(kBigHeading, 41, 268, 200, l.bigHeadingHeight);
    SetText(kBigHeading, LangText(L"COMMON", L"COMPLETE"), heading);

    // Moves the separators from x 375 to 435 and the values from x 385 to 445.
    const int wide = UsesWideFigures(lang);
    const int ys[3] = {191, l.valueRow2Y, 233};
    const int labelYs[3] = {193, 214, 233};
    for (int r = 0; r < 3; ++r) {
        const std::wstring key = L"TITLE" + std::to_wstring(r + 1);
        Place(l.labels[r], 256, labelYs[r], 200, l.rowHeights[r]);
        SetText(l.labels[r], LangText(l.section, key.c_str()), m_normalFont);
        // The middle separator follows the layout's second value row, so the separator and value
        // stay aligned.
        Place(l.separators[r], wide ? 435 : 375, r == 1 ? l.valueRow2Y : ys[r], 98, l.rowHeights[r]);
        SetText(l.separators[r], L":", m_normalFont);
        Place(l.values[r], wide ? 445 : 385, ys[r], 200, l.rowHeights[r]);
        // Values stay empty until ShowFigures fills them.
        SetText(l.values[r], L"", m_normalFont);
        SetStaticColor(l.labels[r], kLabelColor);
        SetStaticColor(l.separators[r], kLabelColor);
        SetStaticColor(l.values[r], kValueColor);
    }
    if (wide) {
        // Wide languages put the state value under the state line. Four of them bring it back into
        // the row: at x 113 when the layout asks for 113 and the language is 2070, otherwise at x
        // 103.
        Place(kStateValue, 62, 238, 100, 40);
        if (LanguageIn(lang, {1045, 2070, 2074, 3082}))
            Place(kStateValue, l.stateValueX == 113 && lang == 2070 ? 113 : 103, 226, 150, 40);
    }
    for (int id : {l.description, l.title, l.resultHeading}) SetStaticColor(id, kHeadingColor);
    for (int id : {l.hiddenLine, kTransportLine, l.stateLine, kStateValue}) SetStaticColor(id, kLineColor);
    SetStaticColor(kBigHeading, kBigHeadingColor);
}

void CEndPage::ShowFigures(int fileCount, int64_t totalMB, const std::wstring& elapsed) {
    SetText(m_layout.values[0], FormatFileCount(fileCount));
    // The total is kept in megabytes and converted to bytes before formatting.
    SetText(m_layout.values[1], FormatSize(MegabytesToBytes(totalMB)));
    SetText(m_layout.values[2], elapsed);
    // Replaces the TUSB default set in SetUpLayout when the run used the network.
    SetText(kTransportLine, LangText(L"COMMON", transport == kTransportNetwork ? L"TNETWORK" : L"TUSB"));
}

void CEndPage::ShowFailure(int line, const wchar_t* messageKey) {
    // LoadFailed reads this flag; nothing here ever clears it.
    m_failed = 1;
    m_painter.SetVisible(m_failureSign, true);
    // x 280 puts the message to the right of the failure sign at x 236, on row 269, where the sign
    // is drawn.
    Place(line, 280, 269, 480, 30);
    SetText(line, LangText(L"MESSAGE", messageKey));
    ::ShowWindow(GetDlgItem(line), SW_SHOW);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}
