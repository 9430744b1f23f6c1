// Where the text of a vCard or iCalendar file comes from, a piece at a time:
// bytes in memory, or a file read in pieces so that no reader holds it
// whole. Either way the text is UTF-8: a byte order mark is dropped and a
// UTF-16 file converted.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ppc::pim {

// Text that cannot be read (UTF-16 that does not decode, a file that cannot
// be read or grows past the limit); the reader of its lines tells the line.
struct TextSourceFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TextSource {
public:
    virtual ~TextSource() = default;
    // The next piece of text, valid until the next call; empty at the end.
    // Throws TextSourceFault.
    virtual std::string_view NextPiece() = 0;
    // Back to the beginning, for a second reading.
    virtual void Rewind() = 0;
};

// Bytes in memory, as the fuzz targets and benchmarks hand them: UTF-8 is
// one piece without a copy, UTF-16 is converted whole.
class TextOfBytes final : public TextSource {
public:
    explicit TextOfBytes(std::string_view bytes) : bytes_(bytes) {}
    std::string_view NextPiece() override;
    void Rewind() override { given_ = false; }

private:
    std::string_view bytes_;
    std::string converted_;
    bool decoded_ = false, given_ = false;
    std::string_view text_;
};

// An open regular file, read from its start in pieces of 1 MB through
// pread (the descriptor's offset is left alone); the caller keeps the
// descriptor open. More than `largest` bytes is a fault: the file grew
// after it was measured.
class TextOfFile final : public TextSource {
public:
    TextOfFile(int descriptor, uint64_t largest);
    std::string_view NextPiece() override;
    void Rewind() override;

private:
    enum class Encoding { Unknown, Utf8, Utf16Little, Utf16Big };
    int descriptor_;
    uint64_t largest_;
    uint64_t offset_ = 0;
    Encoding encoding_ = Encoding::Unknown;
    std::vector<char> buffer_;
    std::string held_;       // of UTF-16: the bytes of a unit or pair the last piece cut
    std::string converted_;  // of UTF-16: the piece as UTF-8
};

}  // namespace ppc::pim
