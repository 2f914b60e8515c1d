// A small icon button drawn from PNG pictures with alpha over its parent's background, with
// a tooltip that pops up as soon as the pointer rests on it and the hand cursor.
#pragma once
#include <windows.h>

#include <string>

#include "controls/gdiplus_bitmap.h"
#include "framework/wnd.h"

class CGdipButton : public fw::CWnd {
public:
    // Picture positions given to SetImages, and the finished looks.
    enum Look : int { kNormal = 0, kHover = 1, kLatched = 2, kPressed = 3, kFifth = 4, kLookCount = 5 };

    CGdipButton() = default;
    ~CGdipButton() override;

    bool SubclassDlgItem(UINT id, HWND parent);
    bool SubclassWindow(HWND hwnd);

    // Loads the five pictures: normal, hover, latched, pressed, fifth. A missing picture
    // draws nothing over the background.
    void SetImages(UINT normal, UINT hover, UINT latched, UINT pressed, UINT fifth);
    // Sets the tooltip text and turns the tooltip on or off; the tooltip is made on first use.
    void SetToolTipText(const std::wstring& text, bool activate);
    // An optional caption over the picture.
    void SetCaption(const std::wstring& text, HFONT font);
    // Keeps the latched look until cleared.
    void SetLatched(bool latched);
    // Rebuilds the finished looks on the next paint (after the parent's background changed).
    void ResetLooks();

    // Which look is drawn for the present flags and an owner-draw state.
    Look LookFor(UINT itemState) const;
    bool IsHovering() const { return m_hover; }
    bool LooksBuilt() const { return m_looksBuilt; }
    HWND ToolTip() const { return m_toolTip; }

    COLORREF m_colorNormal = 0x696969;
    COLORREF m_colorHover = 0x8A8A8A;
    COLORREF m_colorSelected = 0x8A8A8A;
    COLORREF m_colorDisabled = 0x999999;
    COLORREF m_colorPressed = 0x00399A;
    bool m_stayPressed = false;  // a press would latch the pressed look; off in the wizard

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PreSubclassWindow();
    void BuildLooks();
    void OnDrawItem(const DRAWITEMSTRUCT& dis);
    void OnMouseMove();
    void OnMouseHover();
    void OnMouseLeave();
    void RelayToToolTip(UINT msg, WPARAM wp, LPARAM lp);
    void CreateToolTip();
    void ReleaseLooks();

private:
    CGdiPlusBitmapResource m_images[kLookCount];
    HDC m_lookDC[kLookCount] = {};
    HBITMAP m_lookBitmap[kLookCount] = {};
    HGDIOBJ m_lookOld[kLookCount] = {};
    HDC m_backgroundDC = nullptr;
    HBITMAP m_backgroundBitmap = nullptr;
    HGDIOBJ m_backgroundOld = nullptr;
    bool m_looksBuilt = false;

    bool m_hover = false;
    bool m_tracking = false;
    bool m_pressed = false;
    bool m_selected = false;
    bool m_disabled = false;
    bool m_latched = false;

    std::wstring m_toolTipText;
    HWND m_toolTip = nullptr;
    bool m_toolTipActive = false;

    std::wstring m_caption;
    HFONT m_font = nullptr;
    HCURSOR m_hand = nullptr;
};
