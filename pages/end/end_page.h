// What the two end pages share: the painted result box, the figures of the run (files,
// amount of data, elapsed time) with their labels, the transport and state lines, the fonts,
// the language-dependent placement and the failure sign.
#pragma once
#include "wizard/wizard_page.h"

class CEndPage : public CWizardPage {
public:
    using CWizardPage::CWizardPage;

    int role = 0;
    int transport = 0;

protected:
    // The control ids and keys of one page; positions are those of both pages unless noted.
    struct Layout {
        const wchar_t* section;  // FINISH or COMPLETE: the page description
        int description, title, resultHeading, hiddenLine, stateLine;
        const wchar_t* titleKey;  // COMMON/SENDPC or COMMON/RECEIVEPC
        int resultHeadingHeight;  // 30 on the sending PC, 40 on the receiving PC
        int stateValueX;          // 103 or 113
        int bigHeadingHeight;     // 60 or 50
        int labels[3], separators[3], values[3];
        int rowHeights[3];
        int valueRow2Y;  // 213 or 211
    };
    void SetUpLayout(const Layout& layout);
    // Shows the figures; the transport line says "network" after a network run.
    void ShowFigures(int fileCount, int64_t totalMB, const std::wstring& elapsed);
    // The failure text replaces an explanation line, and the failure sign is painted.
    void ShowFailure(int line, const wchar_t* messageKey);
    // Placement for the interface languages with longer texts.
    static bool UsesWideFigures(LANGID id);

    HFONT m_normalFont = nullptr;
    int m_failed = 0;

private:
    Layout m_layout{};
    int m_failureSign = -1;
};

// The number of whole megabytes as bytes (64-bit), as the size line shows them.
inline uint64_t MegabytesToBytes(int64_t megabytes) { return megabytes > 0 ? static_cast<uint64_t>(megabytes) * 1048576ULL : 0; }
