#include "shell_open_file.h"

// FIXME: the platform cannot start another program yet (ShellExecuteEx);
// until it can, no program is started and the note does not open.
BOOL ShellOpenFile(const WCHAR* program, const WCHAR* parameters, HWND window) { return FALSE; }
