// Ids of the menu tests' resources.
#pragma once

#define IDM_MAIN 10
#define IDR_MAIN_BAR 10
#define IDS_MENU 200
#define IDS_DONE 201
#define IDC_FIRST 101
#define IDC_GRAYED 102
#define IDC_SECOND 103
#define IDC_DONE 110
