// Fixed resource ids of the main program: templates, images, icons, strings and controls.
#pragma once
#include "image_ids.h"
#include "page_ids.h"

// Dialog templates
#define IDD_ABOUTBOX          100
#define IDD_TESSARO_DIALOG    102
#define IDD_MESSAGE           119

// Strings
#define IDS_ABOUTBOX          101

// Icons
#define IDR_MAINFRAME         428

// Window-menu command of the about box
#define IDM_ABOUTBOX          0x0010

// Main window controls
#define IDC_PAGEFRAME         1001
#define IDC_NEXT              1002
#define IDC_BACK              1003
#define IDC_CLOSEBTN          1045
#define IDC_HELPBTN           1046
#define IDC_INSTALLBTN        1047
#define IDC_BATTERYNOTICE     1065
#define IDC_TITLEPICTURE      1111

// Message box controls
#define IDC_MSG_NAME          1018
#define IDC_MSG_HEADING       1111
#define IDC_MSG_BODY          1115
#define IDC_MSG_FIRST         1116
#define IDC_MSG_SECOND        1117
#define IDC_MSG_LOGO          1118
#define IDC_MSG_LINE          1132
#define IDC_MSG_CHECKLABEL    1133
#define IDC_MSG_CHECK         1134
#define IDC_MSG_NAMELABEL     1222
#define IDC_MSG_ANIMATION     1226

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
