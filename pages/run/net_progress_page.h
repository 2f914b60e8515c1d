// What the two progress pages of a network run share: the painted layout, the step line, the
// percent (and on the sending PC the remaining time) fields, and the busy animation. The pages
// do no work of their own; the controllers and the main window drive them with messages.
#pragma once
#include <string>

#include "controls/picture_ex.h"
#include "wizard/wizard_page.h"

class CNetProgressPage : public CWizardPage {
public:
    // Runs on its own short-lived thread: loads and starts the busy animation.
    void StartAnimation();
    // Starts that thread; the thread of an earlier start (a session that was dropped before
    // its run ended) is waited for and its handle closed first.
    void StartAnimationThread();
    // Stops and hides the animation and lets go of the thread that started it.
    void StopAnimation();
    void HideAnimation();

    HANDLE animationThread = nullptr;

protected:
    CNetProgressPage(UINT templateId, bool sending) : CWizardPage(templateId), m_sending(sending) {}

    BOOL OnInitDialog() override;
    bool PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // The step line: "RUN"/key.
    void ShowStepText(const wchar_t* key);
    void Repaint(int left, int top, int right, int bottom);
    void RepaintAll() { Invalidate(FALSE); }

    bool m_sending;

private:
    LRESULT OnPercent(WPARAM percent, int bottom);
    LRESULT OnTransferProgress(WPARAM percent, LPARAM seconds);
    LRESULT OnShowProgressFields(WPARAM percentPair, LPARAM timePair);

    CPictureEx m_animation;
};

// The percent text of the progress fields ("%d%%").
std::wstring PercentText(int percent);
