// What the two network connection pages share: the page's pictures and fonts, the transport
// and state lines of the left column, and the thin moving bar that runs while the page waits
// or searches, started on a thread of its own.
#pragma once
#include <string>

#include "controls/picture_ex.h"
#include "wizard/wizard_page.h"

class CConnectionPage : public CWizardPage {
public:
    using CWizardPage::CWizardPage;

    // Stops the moving bar, waits for the thread that started it and closes its handle.
    void StopAnimation();

protected:
    // Pictures, fonts and the left column's texts; the fonts stay with the page.
    void SetupLook();
    // Starts the moving bar in the animated picture control on a new thread, which first
    // disables the wizard's Back and Next.
    void StartAnimation(int animationId);
    // The message box with a text given directly (not a message key) as its heading.
    void ShowTextMessage(const std::wstring& heading) const;
    void Show(int id, bool show);
    // The heading of the left column (this PC's or the other PC's address).
    void SetupHeading(int id, const std::wstring& text);
    // Repaints a part of the page (page pixels).
    void RepaintArea(int left, int top, int right, int bottom);

    HFONT m_boldFont = nullptr;
    HFONT m_textFont = nullptr;
    CPictureEx m_animation;
    HANDLE m_animationThread = nullptr;
};
