// A static control that shows a picture from the resources and plays an animated GIF:
// every frame becomes its own picture through the system's picture loader, and a frame
// thread composes them into a memory context with the GIF's delays and disposal methods.
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <vector>

#include "controls/gif_reader.h"
#include "framework/wnd.h"

class CPictureEx : public fw::CWnd {
public:
    CPictureEx();
    ~CPictureEx() override;

    // Loads the resource of type "GIF" (or the type given). A GIF of several frames becomes
    // an animation; anything else is loaded as one picture. False when nothing could be loaded.
    bool Load(UINT id, const wchar_t* type = L"GIF");
    bool Load(const wchar_t* name, const wchar_t* type = L"GIF");
    bool LoadFromMemory(const void* data, size_t size);
    // Shows the first image, or starts the animation of a GIF with several frames.
    bool Draw();
    // Ends the animation (waits at most 5 seconds for the frame thread).
    void Stop();
    // Releases the picture and the frames (stops first).
    void UnLoad();

    SIZE GetSize() const { return m_size; }
    bool IsGif() const { return m_isGif; }
    bool IsPlaying() const { return m_thread != nullptr; }
    size_t FrameCount() const { return m_frames.size(); }
    COLORREF BackgroundColour() const { return m_background; }
    // The composed image, for drawing elsewhere (and for tests).
    HDC ComposedDC() const { return m_memDC; }

    struct FrameInfo {
        IPicture* picture = nullptr;
        int left = 0, top = 0, width = 0, height = 0;
        int delay = 0;
        int disposal = 0;
    };
    const std::vector<FrameInfo>& Frames() const { return m_frames; }

    // One step of the animation, as the frame thread runs it: save the area (disposal 3),
    // render the frame and repaint; and after the frame's time, dispose of it.
    void ShowFrame(size_t index);
    void DisposeFrame(size_t index);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnPaint();

private:
    static DWORD WINAPI ThreadProc(LPVOID self);
    void Animate();
    bool PrepareDC(int width, int height);
    void ReleaseDC();
    static IPicture* LoadPicture(const void* data, size_t size);
    void Render(IPicture* picture, HDC dc, int x, int y, int w, int h);
    void Repaint();

    IPicture* m_picture = nullptr;  // a single picture
    std::vector<FrameInfo> m_frames;
    SIZE m_size{};
    COLORREF m_background = RGB(255, 255, 255);
    HDC m_memDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HDC m_previousDC = nullptr;  // the area a restore-to-previous frame covered
    HBITMAP m_previousBitmap = nullptr;
    HGDIOBJ m_oldPreviousBitmap = nullptr;
    HANDLE m_thread = nullptr;
    HANDLE m_stopEvent = nullptr;
    std::atomic<bool> m_stop{false};
    bool m_isGif = false;
    // The frame thread composes while the window paints from the same memory context.
    CRITICAL_SECTION m_dcLock;
};
