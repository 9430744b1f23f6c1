/*
 * Hands out a text as UTF-8 pieces, from bytes in memory or from an open file; an empty piece
 * means the end. Bytes in memory come as a single piece, a file in reads of up to 1 MiB, so that a
 * large one is never held whole. The file's encoding is settled at the first read, and UTF-16 cut
 * between two reads is carried over in `held_`. Failures are thrown as TextSourceFault.
 */
#include "text_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text_encoding.h"

namespace ppc::pim {
namespace {

constexpr size_t kPieceSize = size_t(1) << 20;
constexpr const char* kBadUtf16 = "the file begins as UTF-16 but does not decode as it";

}  // namespace

std::string_view TextOfBytes::NextPiece() {
    if (!decoded_) {
        const auto text = TextOfFileBytes(bytes_, converted_);
        if (!text) throw TextSourceFault(kBadUtf16);
        text_ = *text;
        decoded_ = true;
    }
    if (given_) return {};
    given_ = true;
    return text_;
}

TextOfFile::TextOfFile(int descriptor, uint64_t largest)
    : descriptor_(descriptor), largest_(largest), buffer_(kPieceSize) {}

void TextOfFile::Rewind() {
    offset_ = 0;
    encoding_ = Encoding::Unknown;
    held_.clear();
}

std::string_view TextOfFile::NextPiece() {
    for (;;) {
        ssize_t count;
        do {
            // pread leaves the descriptor's own position alone, so Rewind only has to reset
            // `offset_`.
            count = pread(descriptor_, buffer_.data(), buffer_.size(), off_t(offset_));
        } while (count < 0 && errno == EINTR);
        if (count < 0) throw TextSourceFault(std::string("the file cannot be read: ") + std::strerror(errno));
        offset_ += uint64_t(count);
        if (offset_ > largest_) throw TextSourceFault("the file grew past the limit while it was read");
        std::string_view piece(buffer_.data(), size_t(count));
        if (encoding_ == Encoding::Unknown) {
            // A mark is looked for in the first piece: a file shorter than
            // one has none cut off.
            encoding_ = Encoding::Utf8;
            if (piece.substr(0, 3) == "\xEF\xBB\xBF") {
                piece.remove_prefix(3);
            } else if (piece.substr(0, 2) == "\xFF\xFE" || piece.substr(0, 2) == "\xFE\xFF") {
                encoding_ = piece[0] == '\xFE' ? Encoding::Utf16Big : Encoding::Utf16Little;
                piece.remove_prefix(2);
            }
        }
        if (encoding_ == Encoding::Utf8) {
            // An empty piece would tell the caller that the text is over, so it is returned only
            // when nothing more was read.
            if (count == 0 || !piece.empty()) return piece;
            continue;  // a mark alone in the first piece
        }
        if (count == 0) {
            // A lone byte or a high surrogate still waiting at the end will never be completed.
            if (!held_.empty()) throw TextSourceFault(kBadUtf16);
            return {};
        }
        // UTF-16: whole units and pairs are converted, a cut one waits for
        // the next piece.
        held_ += piece;
        size_t whole = held_.size() & ~size_t(1);
        if (whole >= 2) {
            const bool big = encoding_ == Encoding::Utf16Big;
            // The unit's high byte comes first in big-endian order and last in little-endian. With
            // 7 bytes held, `whole` is 6 and the byte looked at is 4 or 5.
            const auto last = uint8_t(held_[whole - (big ? 2 : 1)]);
            if (last >= 0xD8 && last <= 0xDB) whole -= 2;  // a high surrogate: its low one follows
        }
        auto text = Utf16ToUtf8(std::string_view(held_).substr(0, whole), encoding_ == Encoding::Utf16Big);
        if (!text) throw TextSourceFault(kBadUtf16);
        held_.erase(0, whole);
        converted_ = std::move(*text);
        if (!converted_.empty()) return converted_;
    }
}

}  // namespace ppc::pim
