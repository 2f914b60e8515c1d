// The dialog that shows the applications that were installed on the sending PC, read from
// the program folder's Applist.ini. The list can be saved anywhere; closing the dialog leaves
// a copy in the common application-data folder.
#pragma once
#include <string>
#include <vector>

#include "controls/page_painter.h"
#include "controls/y_bitmap_btn.h"
#include "framework/dialog.h"
#include "framework/handles.h"

// The lines of an application list: UTF-16LE text that starts with its byte-order mark, one
// name per line (CR LF or LF; a last line without line end counts; empty lines are left out).
// False when the bytes are not such a text; the list is then empty.
bool ParseAppList(const std::string& bytes, std::vector<std::wstring>& names);

class CSWList : public fw::CDialog {
public:
    CSWList() : fw::CDialog(312) {}

    std::wstring listPath;  // program folder + "\Applist.ini"

    // The folder of the copy left on closing: %ALLUSERSPROFILE%\VelkorTessaro\ expanded.
    static std::wstring CommonCopyFolder();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void OnSave();
    void OnClose();

    controls::CPagePainter m_painter;
    fw::CGdiObject<HFONT> m_font;
    CYBitmapBtn m_save;
    CYBitmapBtn m_close;
};
