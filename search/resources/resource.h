// Ids of vesperon's resources, shared by its resource script and its code.
#pragma once

#define IDS_APP_TITLE 1
#define IDS_APP_CLASS 3
#define IDS_TOOLS 104

#define IDI_VESPERON 101
#define IDR_MAINMENU 102
#define IDR_ACCELERATORS 3
#define IDD_ABOUTBOX 103
#define IDB_SEARCH_TAB 107

#define IDM_MAIN_TOOLS 40001
#define IDM_HELP_ABOUT 40003

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
