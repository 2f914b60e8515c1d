// The program's message and question box: information (OK), question (YES/NO), battery
// warning with a check box, waiting box (Cancel) and the new account name box. A small
// skinned window with PNG pictures drawn off-screen and image buttons.
#pragma once
#include <string>

#include "controls/page_painter.h"
#include "controls/picture_ex.h"
#include "controls/y_bitmap_btn.h"
#include "framework/dialog.h"
#include "framework/handles.h"

// Draws the box's border line along the left, bottom and right edges of its window region
// (the top is the coloured band).
void DrawBoxFrame(HWND box, HDC dc);

class CMessageDlg : public fw::CDialog {
public:
    CMessageDlg();
    CMessageDlg(std::wstring heading, std::wstring body, int style, std::wstring extra = L"");

    std::wstring headingText;
    std::wstring bodyText;
    int style = 201;
    int checkState = 0;        // style 202: 1 when the box was ticked on OK
    std::wstring accountName;  // style 334: the name typed
    std::wstring extraText;    // style 334: the proposed name

    // The longest name a new account may have.
    static constexpr size_t kMaxAccountName = 20;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnFirstButton();
    void OnSecondButton();

private:
    void PlaceItem(int id, int x, int y, int w, int h);
    void ShowItem(int id, bool show);
    void SetupButton(CYBitmapBtn& button, int id, const wchar_t* key, int x);
    void SetButtonCaption(CYBitmapBtn& button, const wchar_t* key);
    LRESULT OnCtlColorStatic(HDC dc, HWND control);

    controls::CPagePainter m_painter;
    fw::CGdiObject<HFONT> m_textFont;
    fw::CGdiObject<HFONT> m_headingFont;
    fw::CGdiObject<HBRUSH> m_whiteBrush;
    fw::CGdiObject<HBITMAP> m_markBitmap;
    fw::CGdiObject<HBITMAP> m_lineBitmap;
    CYBitmapBtn m_first;
    CYBitmapBtn m_second;
    CPictureEx m_animation;
};
