/*
 * Reads a note from a device path into text, up to MaximumNoteBytes. ReadNoteFile resolves and
 * opens the path, accepts only a regular file, collects its bytes and hands them to
 * DecodeNoteText, which picks the encoding from the bytes themselves. Failures come back as an
 * outcome, and the text is filled only once reading has succeeded.
 */
#include "note_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kernel/device_path.h"
#include "kernel/unicode_text.h"

namespace ppc::notes {

std::u16string DecodeNoteText(std::string_view bytes) {
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        std::u16string text;
        // The low byte comes first and an odd last byte is dropped, so FF FE 41 00 42 gives just
        // "A".
        for (size_t index = 2; index + 1 < bytes.size(); index += 2)
            text.push_back(char16_t(uint8_t(bytes[index]) | (uint8_t(bytes[index + 1]) << 8)));
        return text;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // One invalid sequence anywhere turns the whole text over to Windows-1252.
    if (kernel::IsValidUtf8(bytes)) return kernel::ToUtf16(bytes);
    return kernel::FromWindows1252(bytes);
}

NoteFile ReadNoteFile(std::u16string_view devicePath) {
    NoteFile note;
    const kernel::DeviceEntry entry = kernel::ResolveDevicePath(devicePath);
    if (!entry.Resolved()) {
        note.outcome = entry.error == ENOENT ? NoteFile::Outcome::Missing : NoteFile::Outcome::Refused;
        return note;
    }
    // O_NONBLOCK: a pipe planted under the name does not hold the program.
    const kernel::Descriptor file = entry.Open(O_RDONLY | O_NONBLOCK);
    if (!file.valid()) {
        note.outcome = errno == ENOENT ? NoteFile::Outcome::Missing : NoteFile::Outcome::Refused;
        return note;
    }
    struct stat status {};
    // Asked of the open descriptor, so the answer is about the very file that is read.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        note.outcome = NoteFile::Outcome::Refused;
        return note;
    }
    std::string bytes;
    char block[16384];
    while (bytes.size() < MaximumNoteBytes) {
        const ssize_t count = ::read(file.get(), block, std::min(sizeof block, MaximumNoteBytes - bytes.size()));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            note.outcome = NoteFile::Outcome::Refused;
            return note;
        }
        if (count == 0) break;
        bytes.append(block, size_t(count));
    }
    // A file of exactly the maximum size is not cut; one more readable byte tells a longer one
    // apart.
    if (bytes.size() == MaximumNoteBytes) {
        char extra;
        note.cut = ::read(file.get(), &extra, 1) == 1;
    }
    // UTF-16 text is left out, as a UTF-8 check means nothing for it.
    if (note.cut && !(bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)) {
        // The cut may split a character of UTF-8 text: at most three bytes go.
        for (int dropped = 0; dropped < 3 && !kernel::IsValidUtf8(bytes); ++dropped) bytes.pop_back();
    }
    note.outcome = NoteFile::Outcome::Opened;
    note.text = DecodeNoteText(bytes);
    return note;
}

}  // namespace ppc::notes
