// Ids of the library tests' modules: the test program's own and the test library's.
#pragma once

// In both modules, with different texts.
#define IDS_SHARED 7
// Only in the library.
#define IDS_LIBRARY_ONLY 8

#define IDR_LIBRARY_ACCELERATORS 20
#define IDR_LIBRARY_MENU 21
#define IDI_LIBRARY 22
