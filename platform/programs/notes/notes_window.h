// The Notes program's window: one note's text over the screen below the
// navigation bar, scrolled with the stylus or the keys, closed by "ok".
#pragma once

#include <string>

#include "note_file.h"
#include "windows.h"

namespace ppc::notes {

inline constexpr char16_t NotesClassName[] = u"Notes";

// Shows the note in a window until "ok" closes it; the exit code (1 when the
// window cannot be made).
int RunNoteWindow(HINSTANCE instance, const std::u16string& devicePath, NoteFile note);

}  // namespace ppc::notes
