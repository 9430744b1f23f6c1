// Ids of the resource loader tests' module.
#pragma once

#define IDS_HELLO 1
#define IDS_EMPTY 2
#define IDS_SECOND_BLOCK 17
#define IDS_ALPHABET 40

#define IDB_TINY24 1
#define IDB_TINY8 2
#define IDB_TOPDOWN24 3
#define IDB_MISSING 4
#define IDI_TEST 5
#define IDR_ACCELERATORS 7
#define IDD_STANDARD 10
#define IDD_EXTENDED 11
#define IDR_MENUBAR 20
#define IDC_CUSTOM 1000
