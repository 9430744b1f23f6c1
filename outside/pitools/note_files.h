// Pocket Informant's note files, as the stand-in treats them: opened in the
// device's Notes program, or deleted. Only a file in the device folder,
// never one reached through a symbolic link; what happened goes to the
// trace ("pitools deleted|missing|refused PATH").
#pragma once

#include <windows.h>

namespace pitools {

void OpenNoteFile(const WCHAR* path, HWND window);
void DeleteNoteFile(const WCHAR* path);

}  // namespace pitools
