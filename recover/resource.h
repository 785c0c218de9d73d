// Resource identifiers of TactivoMirenRecovery.exe. Read by windres and by C++.
#pragma once

#define IDD_V28RTRECOVER_DIALOG 102
#define IDR_MAINFRAME 128
#define IDS_START 129
#define IDS_CLOSE 130
#define IDS_TITLE 131

#define IDC_BUTTON_START 1000
#define IDC_EDIT_STATUS 1001
#define IDC_PROGRESS 1002
#define IDC_EDIT_PERCENT 1003
#define IDC_STATIC_TITLE 1004
