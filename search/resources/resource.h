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

// The search panel: its buttons, and the scope row's check boxes and radios.
#define IDB_SEARCH_BUTTON 108
#define IDB_CALENDAR_CHECKED 109
#define IDB_CONTACTS_CHECKED 110
#define IDB_TASKS_CHECKED 112
#define IDB_BEGINS_WITH_SELECTED 114
#define IDB_CONTAINS_SELECTED 115
#define IDB_CALENDAR_UNCHECKED 116
#define IDB_CONTACTS_UNCHECKED 117
#define IDB_TASKS_UNCHECKED 119
#define IDB_BEGINS_WITH_NOT_SELECTED 120
#define IDB_CONTAINS_NOT_SELECTED 122
#define IDB_CLEAR_BUTTON 133
#define IDB_OPTIONS_BUTTON 134

// The results list's pictures.
#define IDB_LIST_DOWN 123
#define IDB_LIST_UP 124
#define IDB_LIST_APPOINTMENT 125
#define IDB_LIST_CONTACT 126
#define IDB_LIST_TASK 127
#define IDB_LIST_PROGRESS_1 128
#define IDB_LIST_PROGRESS_2 129
#define IDB_LIST_PROGRESS_3 130
#define IDB_LIST_PROGRESS_4 131

// The search's messages.
#define IDS_QUERY_ERROR_CAPTION 2
#define IDS_QUERY_ERROR 40010
#define IDS_NO_SUBJECT 40011

#define IDS_SEARCH_LABEL 40012
#define IDS_IN_LABEL 40013
#define IDS_DIRECTION_LABEL 40014

// The search options dialog and its check boxes.
#define IDD_SEARCH_OPTIONS 135
#define IDC_SEARCH_FIRST_NAME 1001
#define IDC_SEARCH_LAST_NAME 1002
#define IDC_SEARCH_COMPANY 1003
#define IDC_SEARCH_EMAIL 1004
#define IDC_SEARCH_MOBILE_PHONE 1005
#define IDC_SEARCH_HOME_PHONE 1006

#define IDM_MAIN_TOOLS 40001
#define IDM_HELP_ABOUT 40003

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
