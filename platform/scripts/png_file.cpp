// Screenshots: the screen as a 24-bit PNG, and back for comparing. libpng's
// simplified interface keeps longjmp out of this C++ code.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "scripts/png_file.h"

namespace ppc::scripts {
namespace {

// Larger images are not screenshots of this device; refusing them keeps a
// damaged or hostile file from asking for gigabytes.
constexpr png_uint_32 LargestSide = 4096;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// png_image owns libpng's state once a read or write begins.
struct Image {
    png_image image{};
    // The simplified calls refuse an image whose version does not match, and they expect its other
    // fields to be zero, which the braces on the member see to.
    Image() { image.version = PNG_IMAGE_VERSION; }
    // png_image_free does nothing when libpng holds no state, so this suits every return, before a
    // read or write begins as well as after one fails.
    ~Image() { png_image_free(&image); }
    // A copy would share libpng's state pointer, and both destructors would then free it.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Returns false in every case, so that a caller can report and leave in one statement. A null
// `error` drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

bool WritePng(const gdi::Surface& surface, const std::string& path, std::string* error) {
    // The pixel count must match the sides, because libpng is given no length for the buffer and
    // reads width x height x 3 bytes from it: 240 x 320 needs 76800 pixels, which make 230400
    // bytes.
    if (surface.width <= 0 || surface.height <= 0 || size_t(surface.width) > LargestSide ||
        size_t(surface.height) > LargestSide || surface.pixels.size() != size_t(surface.width) * size_t(surface.height)) {
        return Fail(error, "cannot write " + Quoted(path) + ": the surface is " + std::to_string(surface.width) + " x " +
                               std::to_string(surface.height) + " with " + std::to_string(surface.pixels.size()) + " pixels");
    }
    std::vector<png_byte> rows;
    rows.reserve(surface.pixels.size() * 3);
    for (const uint32_t colour : surface.pixels) {  // COLORREF is 0x00BBGGRR
        // Each cast keeps the low eight bits, so 0x00112233 becomes the bytes 33, 22, 11 in PNG's
        // order of red, green, blue.
        rows.push_back(png_byte(colour));
        rows.push_back(png_byte(colour >> 8));
        rows.push_back(png_byte(colour >> 16));
    }

    // Written beside the target and renamed over it, so a failure never leaves half a file.
    const std::string partial = path + ".partial";
    {
        File file(std::fopen(partial.c_str(), "wb"), std::fclose);
        if (!file) return Fail(error, "cannot write " + Quoted(path) + ": " + std::strerror(errno));
        Image png;
        png.image.width = png_uint_32(surface.width);
        png.image.height = png_uint_32(surface.height);
        png.image.format = PNG_FORMAT_RGB;
        // A row stride of 0 tells libpng that the rows are packed without padding, as the loop
        // above builds them.
        const bool written = png_image_write_to_stdio(&png.image, file.get(), 0, rows.data(), 0, nullptr) != 0;
        // Closed by hand because flushing the last bytes can fail here, on a full disk for
        // example, and the deleter would hide that. release() keeps the deleter from closing the
        // file a second time.
        const int closed = std::fclose(file.release());
        if (!written || closed != 0) {
            // The reason is copied before std::remove, which may change errno.
            const std::string reason = written ? std::strerror(errno) : png.image.message;
            std::remove(partial.c_str());
            return Fail(error, "cannot write " + Quoted(path) + ": " + reason);
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(partial.c_str());
        return Fail(error, "cannot write " + Quoted(path) + ": " + reason);
    }
    return true;
}

std::optional<gdi::Surface> ReadPng(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<gdi::Surface> {
        Fail(error, "cannot read " + Quoted(path) + ": " + reason);
        return std::nullopt;
    };
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return fail(std::strerror(errno));
    png_byte signature[8] = {};
    const size_t signatureLength = std::fread(signature, 1, sizeof signature, file.get());
    if (std::ferror(file.get())) return fail(std::strerror(errno));
    // An empty or very short file ends here too: it is no read error, but it has fewer than eight
    // bytes.
    if (signatureLength < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return fail("not a PNG file");
    }
    // libpng reads the signature itself, so the eight bytes taken above must be given back.
    std::rewind(file.get());

    Image png;
    if (!png_image_begin_read_from_stdio(&png.image, file.get())) return fail(png.image.message);
    // Only the header has been read so far, so the limit holds before any memory is asked for: at
    // most 4096 x 4096 x 3 bytes, about 50 MB.
    if (png.image.width > LargestSide || png.image.height > LargestSide) {
        return fail(std::to_string(png.image.width) + " x " + std::to_string(png.image.height) + " is too large");
    }
    // Makes libpng convert whatever the file holds, palette, grey or alpha, to three bytes a
    // pixel. It must come before PNG_IMAGE_SIZE, which reckons with the format.
    png.image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rows(PNG_IMAGE_SIZE(png.image));
    const png_color black{0, 0, 0};  // what a transparent pixel becomes
    if (!png_image_finish_read(&png.image, &black, rows.data(), 0, nullptr)) return fail(png.image.message);

    gdi::Surface surface(int(png.image.width), int(png.image.height));
    for (size_t i = 0; i < surface.pixels.size(); ++i) {
        // The reverse of WritePng: 33, 22, 11 become 0x00112233. The top byte comes back as zero,
        // whatever it was when written.
        surface.pixels[i] = uint32_t(rows[3 * i]) | uint32_t(rows[3 * i + 1]) << 8 | uint32_t(rows[3 * i + 2]) << 16;
    }
    return surface;
}

}  // namespace ppc::scripts
