/*
 * Lets the user pick a role (sending or receiving PC) and a transport (USB or network) with four
 * image buttons in two pairs. Buttons 0 and 1 are partners, as are 2 and 3. Clicking one gives it
 * the chosen look 6 and disables it, restores its partner's earlier look, and then calls Prepare.
 * Prepare lets the wizard's buttons go on only once both pairs have a choice. Whether a button is
 * chosen is read back from its image state rather than kept separately.
 */
#include "pages/start/select_migration_type.h"

#include "services/language.h"
#include "wizard/wizard_codes.h"

namespace {

constexpr int kTitle1 = 1061, kTitle2 = 1062, kDescription = 1063;
constexpr int kSmallPicture1 = 1050, kSmallPicture2 = 1049, kLine = 1092;
// Indexed in the same order as kLooks, m_buttons and the Choice values; OnCommand casts a matched
// index straight to a Choice.
constexpr int kButtonIds[4] = {1066, 1067, 1068, 1069};
constexpr COLORREF kTextColor = 0x323232;

struct ChoiceLook {
    UINT images[6];  // normal, pressed, hover, look 5, disabled, selected
    const wchar_t* section;
    const wchar_t* key;
    UINT format;
    int x, y;
};
// Each row gives a button's images, its caption's language key, its caption format and its
// top-left position.
constexpr ChoiceLook kLooks[4] = {
    {{387, 388, 386, 386, 244, 389}, L"COMMON", L"SENDPC", 4, 71, 195},
    {{407, 408, 406, 406, 405, 409}, L"COMMON", L"RECEIVEPC", 20, 71, 310},
    {{412, 413, 411, 411, 410, 414}, L"SELECTMIGRATIONTYPE", L"USB", 4, 444, 195},
    {{402, 403, 401, 401, 400, 404}, L"SELECTMIGRATIONTYPE", L"NETWORK", 4, 444, 310},
};

// The other button of the same pair.
constexpr int Partner(int choice) { return choice ^ 1; }

}  // namespace

BOOL CSelectMigrationType::OnInitDialog() {
    m_painter.AddImage(381, 0, 0, 790, 469);
    Place(kSmallPicture1, 0, 0, 3, 15);
    Place(kSmallPicture2, 0, 0, 3, 15);
    Place(kLine, 0, 0, 1, 219);

    HFONT titleFont = MakeFont(-16, FW_BOLD);
    HFONT descriptionFont = MakeFont(-12, FW_NORMAL);
    Place(kTitle1, 77, 148, 300, 60);
    SetText(kTitle1, LangText(L"SELECTMIGRATIONTYPE", L"TITLE1"), titleFont);
    Place(kTitle2, 447, 148, 300, 60);
    SetText(kTitle2, LangText(L"SELECTMIGRATIONTYPE", L"TITLE2"), titleFont);

    // Greek and Bulgarian role captions need a smaller font and a wider rectangle.
    const bool smallRoleCaptions = Language().langId == 1032 || Language().langId == 1026;
    for (int i = 0; i < 4; ++i) {
        const ChoiceLook& look = kLooks[i];
        CYBitmapBtn& button = m_buttons[i];
        button.SubclassDlgItem(kButtonIds[i], m_hWnd);
        button.SetImages(look.images[0], look.images[1], look.images[2], look.images[3], look.images[4],
                         look.images[5], true);
        std::wstring caption = LangText(look.section, look.key);
        if (smallRoleCaptions && i == kSendingPc)
            button.SetCaption(caption, FW_NORMAL, 135, 44, 200, 48, -11, 4, false, false);
        else if (smallRoleCaptions && i == kReceivingPc)
            button.SetCaption(caption, FW_NORMAL, 135, 44, 200, 103, -11, 4, false, false);
        else
            button.SetCaption(caption, FW_NORMAL, 135, 44, 145, 103, -14, look.format, false, false);
        // USB and network sit in a column at x 444, beside the role buttons at x 71, and the
        // second row of each pair is at y 310.
        button.PlaceAt(look.x, look.y);
    }

    Place(kDescription, 120, 93, 650, 30);
    SetText(kDescription, LangText(L"SELECTMIGRATIONTYPE", L"PAGEDESC"), descriptionFont);
    for (int id : {kTitle1, kTitle2, kDescription}) SetStaticColor(id, kTextColor);
    return TRUE;
}

bool CSelectMigrationType::IsChosen(Choice choice) const {
    int state = m_buttons[choice].imageState;
    // State 6 is the look OnChoice gives a clicked button; state 3 also counts as chosen.
    return state == 6 || state == 3;
}

void CSelectMigrationType::Prepare() {
    bool roleChosen = IsChosen(kSendingPc) || IsChosen(kReceivingPc);
    bool transportChosen = IsChosen(kUsb) || IsChosen(kNetwork);
    // The second flag is true only when one button of each pair is chosen.
    EnableButtons(false, roleChosen && transportChosen, When::kQueued);
}

void CSelectMigrationType::OnChoice(Choice clicked) {
    CYBitmapBtn& button = m_buttons[clicked];
    CYBitmapBtn& partner = m_buttons[Partner(clicked)];
    // A partner in state 3 is left as it is.
    if (partner.imageState != 3) {
        // The partner gets back the look it had before it was chosen. The remembered look is
        // shared with the wizard's other buttons: a chosen or disabled look remembered there
        // must not make the partner count as chosen.
        int remembered = CYBitmapBtn::RememberedState();
        // For example, a remembered 2 comes back as 2, while 0, 3 or 6 become 1.
        partner.imageState = remembered && remembered != 3 && remembered != 6 ? remembered : 1;
        partner.Redraw();
        partner.EnableWindow(TRUE);
    }
    // The clicked button's look is stored before it becomes 6, so a later click on its partner can
    // give that look back.
    CYBitmapBtn::RememberState(button.imageState);
    button.imageState = 6;
    button.Redraw();
    // Disabled, so the chosen button sends no further clicks until its partner is clicked.
    button.EnableWindow(FALSE);
    Prepare();
}

bool CSelectMigrationType::OnCommand(UINT id, UINT code, HWND control) {
    // Only BN_CLICKED from one of the four choice ids is taken here; everything else goes to the
    // base class.
    if (code == BN_CLICKED) {
        for (int i = 0; i < 4; ++i)
            if (static_cast<int>(id) == kButtonIds[i]) {
                OnChoice(static_cast<Choice>(i));
                return true;
            }
    }
    return CWizardPage::OnCommand(id, code, control);
}
