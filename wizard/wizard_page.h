// The common ground of the wizard pages: a modeless child dialog on the main window's page
// frame, with a pointer back to the main window, pictures drawn through buffered painting and
// statics drawn transparently in their own colours.
#pragma once
#include <map>

#include "controls/page_painter.h"
#include "framework/dialog.h"
#include "framework/handles.h"

class CTessaroDlg;

class CWizardPage : public fw::CDialog {
public:
    explicit CWizardPage(UINT templateId) : fw::CDialog(templateId) {}

    CTessaroDlg* m_mainDlg = nullptr;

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
    // Posts a message to the main window.
    void PostToMain(UINT msg, WPARAM wp, LPARAM lp) const;
    void SendToMain(UINT msg, WPARAM wp, LPARAM lp) const;

    controls::CPagePainter m_painter;

private:
    std::map<int, COLORREF> m_staticColors;
    std::vector<std::unique_ptr<fw::CGdiObject<HFONT>>> m_fonts;
};
