// A note file read from the device: its text, or why there is none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ppc::notes {

// Larger files show their first this many bytes.
inline constexpr size_t MaximumNoteBytes = size_t(1) << 20;

struct NoteFile {
    enum class Outcome {
        Opened,
        Missing,  // no such file: an empty note
        Refused,  // a path that leaves the device folder, a link, a folder or a file that may not be read
    } outcome = Outcome::Missing;
    std::u16string text;
    bool cut = false;  // the file was longer than MaximumNoteBytes
};

// Reads the note at a device path ("\Temp\my note") without following a
// link in its last component. UTF-16 with its byte order mark, UTF-8 (with or
// without one), or else the platform's Windows-1252.
NoteFile ReadNoteFile(std::u16string_view devicePath);

// The text of a note file's bytes, as ReadNoteFile decodes them.
std::u16string DecodeNoteText(std::string_view bytes);

}  // namespace ppc::notes
