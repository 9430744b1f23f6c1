// The device's Notes program: "-opendoc PATH" shows the note file at that
// device path. The rest of the command line after "-opendoc " is the path,
// blanks and all.
#include <string>

#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/unicode_text.h"
#include "note_file.h"
#include "notes_window.h"
#include "windows.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand) {
    using namespace ppc;
    const std::u16string_view line = commandLine ? commandLine : u"";
    constexpr std::u16string_view openDocument = u"-opendoc ";
    std::u16string path;
    notes::NoteFile note;
    if (line.starts_with(openDocument)) {
        path = std::u16string(line.substr(openDocument.size()));
        kernel::Trace("notes open " + kernel::TraceQuote(path));
        note = notes::ReadNoteFile(path);
        if (note.outcome == notes::NoteFile::Outcome::Missing) kernel::Trace("notes missing " + kernel::TraceQuote(path));
        if (note.outcome == notes::NoteFile::Outcome::Refused) kernel::Trace("notes refused " + kernel::TraceQuote(path));
    } else if (!line.empty()) {
        kernel::Warn("Notes takes \"-opendoc PATH\"; it shows an empty note for \"" + kernel::ToUtf8(line) + "\"");
    }
    return notes::RunNoteWindow(instance, path, std::move(note));
}
