// The common ground of the wizard pages: a modeless child dialog on the main window's page
// frame, with the host interface of the main window (wizard/wizard_host.h), pictures drawn through buffered painting and
// statics drawn transparently in their own colours.
#pragma once
#include <map>

#include "controls/page_painter.h"
#include "framework/dialog.h"
#include "framework/handles.h"
#include "wizard/wizard_host.h"

class CWizardPage : public fw::CDialog {
public:
    explicit CWizardPage(UINT templateId) : fw::CDialog(templateId) {}

    IWizardHost* m_host = nullptr;  // the main window, set when it creates the page

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // A page never ends itself: Enter in a multi-line edit or a control with id 1 or 2 would
    // otherwise destroy the modeless page and leave the frame empty. Only the main window
    // changes pages.
    void OnOK() override {}
    void OnCancel() override {}

    // For a page whose own controls are not in use yet: only the page background with the
    // page's title and description (language keys of its section) are shown.
    BOOL ShowPlaceholder(const wchar_t* section, const wchar_t* titleKey);

    // The pictures of a run's left column: the transport and state bullets and the separator
    // line under them (at lineY).
    void AddRunColumnPictures(int lineY = 262);
    // Draws the static with this id in colour on the page's own background.
    void SetStaticColor(int id, COLORREF color) { m_staticColors[id] = color; }
    // A font owned by the page ("Segoe UI" unless told).
    HFONT MakeFont(int height, int weight, const wchar_t* face = L"Segoe UI");
    // Places a control and gives it a text and font (null font: keep the template's).
    void Place(int id, int x, int y, int w, int h);
    void SetText(int id, const std::wstring& text, HFONT font = nullptr);

    // The requests of a page to the main window (none where no main window holds the page, as
    // when a test creates a page alone); any thread of the page may make them.
    using When = IWizardHost::When;
    void EnableButtons(bool back, bool next, When when) const;
    void ChangePage(int command, bool usbRun, When when) const;
    void EndRun(int reason, When when) const;
    // The owner of the page's boxes: the main window, else the page itself.
    HWND OwnerWindow() const;
    // This PC's system facts as start-up found them (all zero without a main window).
    const SystemInfo& ThisPc() const;

    controls::CPagePainter m_painter;

private:
    std::map<int, COLORREF> m_staticColors;
    std::vector<std::unique_ptr<fw::CGdiObject<HFONT>>> m_fonts;
};
