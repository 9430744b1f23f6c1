// Opening a note file in the platform's Notes program.
#include "outlook_actions.h"

#include "../text/helper_string.h"
#include "shell_open_file.h"

static const WCHAR NOTES_PROGRAM[] = TEXT("\\Windows\\Notes.exe");
static const WCHAR OPEN_DOCUMENT_PREFIX[] = TEXT("-opendoc ");

BOOL OutlookOpenNote(HWND window, const WCHAR* path) {
    // The path follows unquoted: the Notes program takes the rest of its
    // command line as the path.
    HelperString parameters;
    Assign(&parameters, OPEN_DOCUMENT_PREFIX);
    Append(&parameters, path);
    return ShellOpenFile(NOTES_PROGRAM, Text(&parameters), window);
}
