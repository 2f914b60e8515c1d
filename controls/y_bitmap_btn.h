// The wizard's bitmap button: six looks from bitmap resources, an optional caption drawn
// over them in the colour and font of the look, and mouse handling that switches between
// the normal, hover and pressed looks. A parent sets the other looks (selected, disabled).
#pragma once
#include <windows.h>

#include <string>

#include "framework/wnd.h"

class CYBitmapBtn : public fw::CWnd {
public:
    // Looks (`imageState`).
    enum : int { kNormal = 1, kPressed = 2, kDisabled = 3, kHover = 4, kLook5 = 5, kSelected = 6 };

    CYBitmapBtn() = default;
    ~CYBitmapBtn() override;

    // Takes over a button of a dialog template and makes it owner-drawn.
    bool SubclassDlgItem(UINT id, HWND parent);
    bool SubclassWindow(HWND hwnd);

    // Loads the six looks (normal, pressed, hover, look 5, disabled, selected); the button
    // takes the size of the first. The hand cursor is shown over it when handCursor is set.
    void SetImages(UINT normal, UINT pressed, UINT hover, UINT look5, UINT disabled, UINT selected,
                   bool handCursor);
    // The caption, its rectangle inside the button (x, y, width, height), font height and
    // weight and text-drawing flags. A caption with a line break is drawn on several lines.
    void SetCaption(const std::wstring& text, int weight, int x, int y, int width, int height,
                    int fontHeight, UINT drawFlags, bool underlineOnHover, bool underlineSelected);
    // Moves the button to (x, y) in its parent, keeping its size.
    void PlaceAt(int x, int y);
    // Draws the present look at once.
    void Redraw();
    // Enabled: the selected look when the remembered state is "selected", else normal.
    // Disabled: the present look is remembered, then the disabled look. Then the window.
    void SetEnabled(bool enabled);
    // The caption colours (COLORREF) by look; callers may change them.
    void SetCaptionColors(COLORREF normal, COLORREF hover, COLORREF disabled, COLORREF pressed,
                          COLORREF selected);

    // The one remembered look of the program, shared by every button (0: none yet).
    static int RememberedState();
    static void RememberState(int state);

    // The look on show; parents read it to know which choice is selected.
    int imageState = kNormal;

    SIZE ButtonSize() const { return m_size; }
    const std::wstring& Caption() const { return m_caption; }
    UINT CaptionFlags() const { return m_drawFlags; }
    // The face of the caption fonts for an interface language and a system major version.
    static const wchar_t* CaptionFaceFor(LANGID uiLanguage, DWORD osMajor);

    COLORREF m_colorNormal = 0x1E1E1E;
    COLORREF m_colorHover = 0x000000;
    COLORREF m_colorDisabled = 0x767676;
    COLORREF m_colorPressed = 0x1E1E1E;
    COLORREF m_colorSelected = 0x1E1E1E;
    COLORREF m_colorFrame = 0xFFFFFF;
    COLORREF m_colorFill = 0xFFFFFF;

    // Draws the present look into dc (the button's client coordinates).
    void DrawLook(HDC dc);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PreSubclassWindow();
    void OnMouseMove(LPARAM lp);
    void OnLButtonDown();
    void OnLButtonUp();
    void OnMouseLeave();

private:
    void ReleaseBitmaps();
    void ReleaseFonts();
    HBITMAP BitmapForState() const;

    HBITMAP m_bitmaps[6] = {};  // normal, pressed, hover, look 5, disabled, selected
    SIZE m_size{};
    std::wstring m_caption;
    HFONT m_font = nullptr;
    HFONT m_fontUnderline = nullptr;
    HCURSOR m_cursor = nullptr;
    bool m_bitmapsLoaded = false;
    bool m_captionSet = false;
    bool m_underlineOnHover = false;
    bool m_underlineSelected = false;
    RECT m_captionRect{};  // left, top, right, bottom inside the button
    UINT m_drawFlags = 0;
    int m_radio = 0;  // a radio-like button would select itself on press; unused here
};
